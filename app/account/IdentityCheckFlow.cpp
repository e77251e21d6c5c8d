/*
 * Runs the paid identity check and holds the status and busy flag that the profile screen shows.
 * initiateUserKyc launches run, which fetches the user's status, stops with a notice when the
 * wallet or the balance does not allow the check, and otherwise asks the user to agree to the fee.
 * Only then does executeUserKyc request a session and open its address. The flow does not change
 * the status itself; that comes in through setKycStatus.
 */
#include "account/IdentityCheckFlow.h"

#include "account/ProfileNotices.h"
#include "api/KycApi.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"
#include "ui/AppColor.h"
#include "ui/Controller.h"

#include <QUrl>

#include <exception>

namespace {

// Only web addresses from the backend are handed to the system's opener: any
// other scheme could start a local program or read a local file.
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

IdentityCheckFlow::IdentityCheckFlow(Controller *page, QObject *parent) : QObject(parent), m_page(page) {}

// The dollar price is a fixed text, and feeCents appears only in the part before it. An empty
// currency gives "$1.50 USD" alone, "USD" gives the coded amount alone, and another currency gives
// its coded amount followed by " ($1.50 USD)".
QString IdentityCheckFlow::feeText(const QString &currency, qint64 feeCents)
{
    const QString usd = QStringLiteral("$1.50 USD");
    if (currency.isEmpty())
        return usd;
    QString text = Money(feeCents, currency).coded();
    if (currency != QLatin1String("USD"))
        text += QStringLiteral(" (") + usd + u')';
    return text;
}

// Exact comparison: a lower-case "pending" is shown like any unknown status.
IdentityCheckFlow::BadgeColors IdentityCheckFlow::badge() const
{
    // The colours are worked out from the status on each call and not stored, so they cannot fall
    // out of step with it.
    const AppColor::Tone tone = AppColor::identityTone(m_kycStatus);
    return BadgeColors{tone.tint, tone.border, tone.ink};
}

void IdentityCheckFlow::initiateUserKyc()
{
    // The flag is raised at the start of run and lowered at its end, so it covers the requests and
    // the time the dialog is open.
    if (m_isKycLoading)
        return;
    m_page->launch(run(), QStringLiteral("Identity verification failed"));
}

QCoro::Task<> IdentityCheckFlow::run()
{
    // The callback also runs when the coroutine ends, and by then the page may be closed or
    // deleted. The QPointer reads null for a deleted page, and the flow, which belongs to that
    // page, is then left alone.
    BusyScope busy([this, page = QPointer<Controller>(m_page)](bool on) {
        if (page && !page->isClosed())
            setKycLoading(on);
    });
    // A status that cannot be had reads as the empty document: "no wallet" below.
    const ApiResult<KycStatus> result = co_await m_page->guarded(KycApi::status());
    const KycStatus status = result.ok() ? result.value() : KycStatus();
    const bool hasWallet = status.userHasWallet;
    const bool canVerify = status.userCanVerify;
    // Worked out before the cases because both the balance notice and the dialog quote it.
    const QString fee = feeText(status.userCurrency, status.userVerificationFee.minor());

    // Tested before the balance, so a user without a wallet is told to set one up and not to top
    // one up.
    if (!hasWallet) {
        ProfileNotices::failure(QStringLiteral("Wallet Required"),
                                QStringLiteral("You do not have an active wallet. You must set up and fund a wallet "
                                               "before verifying your identity."));
    } else if (!canVerify) {
        ProfileNotices::failure(QStringLiteral("Insufficient Balance"),
                                QStringLiteral("Your wallet balance is insufficient to cover the verification fee (")
                                    + fee + QStringLiteral("). Please top up your wallet first."));
    } else {
        const bool confirmed = co_await m_page->guarded(m_dialog.exec(
            QStringLiteral("Smile ID identity verification costs ") + fee
                + QStringLiteral(". This fee will be deducted directly from your personal wallet balance."),
            QStringLiteral("Proceed & Pay ") + fee));
        // Without the user's agreement the flow ends here, before a start request is sent.
        if (confirmed)
            co_await executeUserKyc();
    }
}

QCoro::Task<> IdentityCheckFlow::executeUserKyc()
{
    const QString errorText = QStringLiteral("An error occurred initiating verification: ");
    const ApiResult<QString> session = co_await m_page->guarded(KycApi::start());
    if (session.failed()) {
        ProfileNotices::failure(QStringLiteral("Error"), errorText + session.message());
        co_return;
    }
    // A failed request and a refusal are reported differently: the first puts its message after
    // the general error text, the second shows the backend's own message when there is one. The
    // value is read only once both are ruled out.
    if (session.refused()) {
        ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                session.messageOr(QStringLiteral("Failed to initiate verification session.")));
        co_return;
    }
    const QString address = session.value();
    // A session without an address leaves nothing to open, and the flow ends without a notice.
    if (address.isEmpty())
        co_return;
    try {
        const QUrl url(address);
        auto *launcher = Platform::find<UrlLauncher>();
        // Tested before the launcher is asked, so an address with another scheme is neither opened
        // nor shown to the user as a link.
        if (!isWebAddress(url)) {
            ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                    QStringLiteral("Failed to initiate verification session."));
        } else if (launcher && co_await m_page->guarded(launcher->canLaunch(url))) {
            co_await m_page->guarded(launcher->launch(url));
        } else {
            // With no launcher on this platform, or one that cannot open the address, the user
            // gets the address to open by hand.
            ProfileNotices::plain(QStringLiteral("Verification Link"),
                                  QStringLiteral("Open URL to complete verification: ") + address);
        }
    } catch (const std::exception &error) {
        ProfileNotices::failure(QStringLiteral("Error"), errorText + QString::fromUtf8(error.what()));
    }
}

void IdentityCheckFlow::setKycStatus(const QString &status)
{
    assignAndNotify(this, m_kycStatus, status, &IdentityCheckFlow::kycStatusChanged);
}

void IdentityCheckFlow::setKycLoading(bool loading)
{
    assignAndNotify(this, m_isKycLoading, loading, &IdentityCheckFlow::isKycLoadingChanged);
}
