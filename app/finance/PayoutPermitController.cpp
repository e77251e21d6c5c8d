/*
 * Shows a commission balance read live from the tab, and fetches a permit PIN that expires by a
 * countdown. generatePin() checks the state and launches generatePermitCode(), which stores the
 * PIN, sets the seconds left and starts a countdown run. The coroutines share the PIN, the seconds
 * and m_permitRun; a run goes on while its number is still the current one.
 */
#include "finance/PayoutPermitController.h"

#include "api/StaffApi.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "finance/PaymentsController.h"
#include "finance/RevenueRules.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "ui/ToastHelper.h"

#include <chrono>

PayoutPermitController::PayoutPermitController(PaymentsController *tab)
    : Controller(tab)
    , m_tab(tab)
{
    // Nothing is cached here: both commission properties are read from the tab, so its signals are
    // passed on to make the bindings read again.
    connect(tab, &PaymentsController::walletChanged, this, &PayoutPermitController::commissionChanged);
    connect(tab, &PaymentsController::contextChanged, this, &PayoutPermitController::commissionChanged);
}

void PayoutPermitController::close()
{
    // Stops the PIN countdown.
    ++m_permitRun;
}

QString PayoutPermitController::commissionText() const
{
    // A representative is paid in the business's currency, whichever wallet
    // the balance was read from.
    return m_tab->balance().in(m_tab->businessCurrency()).grouped();
}

QString PayoutPermitController::affiliateCode() const { return m_tab->affiliateCode(); }

QString PayoutPermitController::permitExpiry() const
{
    return QStringLiteral("Expires in ") + RevenueRules::countdownText(m_permitSecondsLeft);
}

void PayoutPermitController::setGeneratingPin(bool on)
{
    if (m_isGeneratingPin == on)
        return;
    m_isGeneratingPin = on;
    Q_EMIT permitChanged();
}

void PayoutPermitController::generatePin()
{
    if (m_isGeneratingPin)
        return;
    if (m_tab->balanceCents() <= 0) {
        ToastHelper::showError(QStringLiteral("No unpaid commission balance to claim"));
        return;
    }
    launch(generatePermitCode(), QStringLiteral("Permit PIN"));
}

QCoro::Task<> PayoutPermitController::generatePermitCode()
{
    const QString staffId = m_tab->staffId();
    if (staffId.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Staff record not found"));
        co_return;
    }
    // Taken after the staff check, so that early exit never raises the busy flag.
    const BusyScope busy = holdBusy(&PayoutPermitController::setGeneratingPin);
    const ApiResult<QString> permit = co_await guarded(StaffApi::permitCode(staffId));
    if (permit.ok()) {
        m_permitPin = permit.value();
        // Set before the countdown starts, as the run counts down from what it finds here. A
        // failed request touches neither the earlier PIN nor its countdown.
        m_permitSecondsLeft = permitLifetimeSeconds;
        Q_EMIT permitChanged();
        startPermitCountdown();
        ToastHelper::showSuccess(QStringLiteral("Payout Permit PIN generated successfully"));
    } else if (permit.refused()) {
        ToastHelper::showError(permit.messageOr(QStringLiteral("Failed to generate PIN")));
    } else {
        ToastHelper::showError(QStringLiteral("Error generating PIN: ") + permit.message());
    }
}

void PayoutPermitController::startPermitCountdown()
{
    // Raising the number first retires the run before it: if run 3 is asleep, 4 becomes current
    // and 3 ends when it wakes.
    launch(permitCountdown(++m_permitRun), QStringLiteral("Permit countdown"));
}

QCoro::Task<> PayoutPermitController::permitCountdown(quint64 run)
{
    // One tick a second on the process clock; a newer PIN or the
    // controller's close ends this run.
    while (run == m_permitRun && !isClosed()) {
        co_await guarded(Clock::instance().sleep(std::chrono::seconds(1)));
        // A newer run may have begun during the sleep; without this second check both would take a
        // second off the same counter.
        if (run != m_permitRun)
            co_return;
        // Counting from 900, the 900th tick leaves 0 and the next one clears the PIN.
        if (m_permitSecondsLeft < 1) {
            m_permitPin.clear();
            Q_EMIT permitChanged();
            co_return;
        }
        --m_permitSecondsLeft;
        Q_EMIT permitChanged();
    }
}

void PayoutPermitController::copyPin()
{
    if (m_permitPin.isEmpty())
        return;
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(m_permitPin);
    ToastHelper::showSuccess(QStringLiteral("PIN copied to clipboard"));
}
