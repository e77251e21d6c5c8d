/*
 * Lists a business's sales representatives with their unpaid commission and runs a payout for one
 * of them. start() settles a currency and loads the list, which repRows() turns into display rows.
 * pay() remembers the chosen person and opens the method choice; the wallet path first requests a
 * code, the cash path goes straight to the code dialog. Both meet in askForCode(), whose callback
 * runs confirmFlow() with the entered code and the method. A successful payout reloads the list
 * before payoutFinished is sent.
 */
#include "pos/SalesRepsController.h"

#include "account/OtpVerificationDialog.h"
#include "api/StaffApi.h"
#include "business/BusinessSettingsSource.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "ui/BusinessContext.h"
#include "ui/ToastHelper.h"

#include <QDebug>

// The dialog is a child of this controller, which therefore owns it and deletes it.
SalesRepsController::SalesRepsController(QObject *parent)
    : Controller(parent), m_codeDialog(new OtpVerificationDialog(this))
{
}

void SalesRepsController::start()
{
    if (m_started)
        return;
    m_started = true;
    init();
}

void SalesRepsController::init()
{
    // Set before the list is requested, so that amounts have a currency to fall back on and a
    // currency in the reply can still override it.
    initCurrency();
    launch(fetchSalesReps(), QStringLiteral("Loading sales reps failed"));
}

void SalesRepsController::initCurrency()
{
    // The open business's currency, else the settings' default; a reply's own
    // "currency" replaces it later.
    QString currency;
    if (auto *context = Services::find<BusinessContext>())
        currency = context->businessCurrency();
    if (currency.isEmpty()) {
        if (auto *settings = BusinessSettingsSource::obtain())
            currency = settings->defaultCurrency();
    }
    if (currency != m_currency) {
        m_currency = currency;
        // The currency properties notify through repsChanged, and rows without a currency of their
        // own depend on it too.
        Q_EMIT repsChanged();
    }
}

QCoro::Task<> SalesRepsController::fetchSalesReps()
{
    // Held in a local so that it lives until the coroutine ends, whichever branch is taken.
    auto busy = holdBusy(&SalesRepsController::setLoading);
    const ApiResult<SalesReps> listed = co_await guarded(StaffApi::salesReps());
    if (listed.ok()) {
        // Replaced only by a good reply; after a refusal or an error the previous list stays on
        // screen.
        m_reps = listed.value().reps;
        if (!listed.value().currency.isEmpty())
            m_currency = listed.value().currency;
        Q_EMIT repsChanged();
    } else if (listed.refused()) {
        // A refusal carries a message meant for the user, whereas the detail of any other failure
        // goes to the log and the user gets a general text.
        ToastHelper::showError(listed.messageOr(QStringLiteral("Failed to load sales reps")));
    } else {
        qDebug().noquote() << "Loading sales reps failed:" << listed.message();
        ToastHelper::showError(QStringLiteral("An error occurred while loading sales reps"));
    }
}

QVariantList SalesRepsController::repRows() const
{
    QVariantList rows;
    for (const QVariant &entry : m_reps) {
        const QVariantMap rep = entry.toMap();
        // "Unknown" applies only when the key is absent. A name that is present but empty stays
        // empty and gets "?" as its initial.
        const QString name = rep.value(QStringLiteral("user_name"), QStringLiteral("Unknown")).toString();
        const QString code = rep.value(QStringLiteral("affiliate_code")).toString();
        // In minor units; a missing or unreadable value becomes 0, which also switches off payment
        // for that row.
        const qint64 unpaid = rep.value(QStringLiteral("unpaid_commission")).toLongLong();
        QString currency = rep.value(QStringLiteral("currency")).toString();
        if (currency.isEmpty())
            currency = m_currency;
        // The two flags are independent: an unpaid amount of 50 can be paid but is muted, 100 can
        // be paid and is not muted, and 0 is muted and cannot be paid.
        rows.append(QVariantMap{
            {QStringLiteral("id"), rep.value(QStringLiteral("id")).toString()},
            {QStringLiteral("name"), name},
            {QStringLiteral("initial"), name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()},
            {QStringLiteral("email"), rep.value(QStringLiteral("user_email")).toString()},
            {QStringLiteral("code"), code.isEmpty() ? QStringLiteral("No Code") : code},
            {QStringLiteral("active"), rep.value(QStringLiteral("is_active")).toBool()},
            {QStringLiteral("canPay"), unpaid > 0},
            {QStringLiteral("amount"), Money(unpaid, currency).grouped()},
            {QStringLiteral("icon"), Money::iconFor(currency)},
            // Below one whole unit the amount is shown muted.
            {QStringLiteral("amountMuted"), unpaid < 100},
        });
    }
    return rows;
}

// Returns true only when the code was sent; the messages are shown here, so the caller need not
// report a failure. The id is taken by value because a coroutine can outlive its caller's
// arguments.
QCoro::Task<bool> SalesRepsController::requestPayoutOtp(QString staffId)
{
    ToastHelper::showSuccess(QStringLiteral("Requesting OTP..."));
    const ApiResult<QString> sent = co_await guarded(StaffApi::askPayoutCode(staffId));
    if (sent.ok()) {
        ToastHelper::showSuccess(sent.value().isEmpty() ? QStringLiteral("OTP sent successfully") : sent.value());
        co_return true;
    }
    if (sent.refused()) {
        ToastHelper::showError(sent.messageOr(QStringLiteral("Failed to send OTP")));
    } else {
        qDebug().noquote() << "Requesting the payout code failed:" << sent.message();
        ToastHelper::showError(QStringLiteral("An error occurred while requesting OTP"));
    }
    co_return false;
}

QCoro::Task<bool> SalesRepsController::confirmPayout(QString staffId, QString code, QString method)
{
    ToastHelper::showSuccess(QStringLiteral("Processing Payout..."));
    const ApiResult<QString> paid = co_await guarded(StaffApi::payOut(staffId, code, method));
    if (paid.ok()) {
        ToastHelper::showSuccess(paid.value().isEmpty() ? QStringLiteral("Payout successful") : paid.value());
        // Reloaded before returning, so the unpaid amounts are requested anew before the caller
        // announces the payout. An error reply to this reload shows its own message and does not
        // turn the payout into a failure.
        co_await fetchSalesReps();
        co_return true;
    }
    if (paid.refused())
        ToastHelper::showError(paid.messageOr(QStringLiteral("Failed to process payout")));
    else
        ToastHelper::showError(QStringLiteral("An error occurred during payout confirmation: ") + paid.message());
    co_return false;
}

void SalesRepsController::pay(const QString &staffId)
{
    // Stored before the choice opens, because both payment methods take the person from here.
    // Dismissing the choice leaves it set, and the next pay() overwrites it.
    m_payingStaffId = staffId;
    setMethodDialogOpen(true);
}

void SalesRepsController::dismissMethodDialog()
{
    setMethodDialogOpen(false);
}

void SalesRepsController::payViaWallet()
{
    setMethodDialogOpen(false);
    // walletPayout() keeps its own copy of the id, so choosing another person while the code is
    // being requested does not redirect this payout.
    runOnce(QStringLiteral("payout"), [&] { return walletPayout(m_payingStaffId); });
}

QCoro::Task<> SalesRepsController::walletPayout(QString staffId)
{
    if (!co_await requestPayoutOtp(staffId)) {
        // The flow ends here without opening the code dialog. On success nothing is signalled yet;
        // that is left to confirmFlow().
        Q_EMIT payoutFinished(false);
        co_return;
    }
    askForCode(staffId, QStringLiteral("Confirm Payout"),
               QStringLiteral("An OTP has been sent to your admin email. Enter it to authorize the payout."),
               QStringLiteral("wallet"));
}

void SalesRepsController::payInCash()
{
    setMethodDialogOpen(false);
    // No code is requested first, as the representative generates it. The last argument travels
    // unchanged through confirmPayout() to the staff service and tells it which kind of payout is
    // meant.
    askForCode(m_payingStaffId, QStringLiteral("Manual Payout Permit"),
               QStringLiteral("Ask the sales rep to generate a 6-digit permit code from their portal and enter it "
                              "below to confirm you have paid them in cash."),
               QStringLiteral("manual"));
}

void SalesRepsController::askForCode(const QString &staffId, const QString &title, const QString &subtitle,
                                     const QString &method)
{
    // The callback runs after this method has returned, so it copies the id and method; references
    // would dangle. The copies also tie the entered code to the person the dialog was opened for,
    // not to a later choice.
    m_codeDialog->show(title, subtitle, [this, staffId, method](const QString &code) {
        runOnce(QStringLiteral("confirmPayout"), [&] { return confirmFlow(staffId, code, method); });
    });
}

QCoro::Task<> SalesRepsController::confirmFlow(QString staffId, QString code, QString method)
{
    const bool paid = co_await confirmPayout(staffId, code, method);
    // Sent for success and failure alike, after confirmPayout() has shown its message.
    Q_EMIT payoutFinished(paid);
}

void SalesRepsController::setLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &SalesRepsController::isLoadingChanged);
}

void SalesRepsController::setMethodDialogOpen(bool open)
{
    assignAndNotify(this, m_methodDialogOpen, open, &SalesRepsController::methodDialogOpenChanged);
}
