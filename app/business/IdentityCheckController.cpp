/*
 * Holds one status text, read from the KYC service, and turns it into the label and tone the page
 * shows. init loads the status once; a later start asks the service for a session address and
 * hands it to the system's launcher. Starting a verification does not change the status:
 * setKycStatus is reached from fetchKycStatus alone.
 */
#include "business/IdentityCheckController.h"

#include "api/KycApi.h"
#include "business/BusinessNotices.h"
#include "core/Observable.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"

#include <QUrl>

void IdentityCheckController::init() { launch(fetchKycStatus(), QStringLiteral("Loading the verification status")); }

void IdentityCheckController::setKycStatus(const QString &status)
{
    assignAndNotify(this, m_kycStatus, status, &IdentityCheckController::kycStatusChanged);
}

// The comparison is exact and case-sensitive, and whatever is neither of the two known values
// falls through to "Unverified", including the initial "UNVERIFIED".
QString IdentityCheckController::kycLabel() const
{
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return QStringLiteral("Verified");
    if (m_kycStatus == QLatin1String("FAILED"))
        return QStringLiteral("Verification Failed");
    return QStringLiteral("Unverified");
}

// Tests the same values as kycLabel, so a status added to one needs its case in the other.
QString IdentityCheckController::kycTone() const
{
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return QStringLiteral("success");
    if (m_kycStatus == QLatin1String("FAILED"))
        return QStringLiteral("error");
    return QStringLiteral("warning");
}

QCoro::Task<> IdentityCheckController::fetchKycStatus()
{
    const ApiResult<KycStatus> result = co_await guarded(KycApi::status());
    // A result that is neither ok nor failed leaves the shown status as it was, without a log
    // line.
    if (result.ok())
        setKycStatus(result.value().kycStatus);
    else if (result.failed())
        qCDebug(lcBusinessSettings).noquote() << "Error fetching kyc status:" << result.message();
}

void IdentityCheckController::startVerification()
{
    // The verification takes a fee: one request per press.
    runOnce(QStringLiteral("startVerification"), [this] { return initiateKyc(); });
}

QCoro::Task<> IdentityCheckController::initiateKyc()
{
    const QString failed = QStringLiteral("An error occurred while initiating KYC");
    const ApiResult<QString> session = co_await guarded(KycApi::start());
    // A refusal shows the backend's own message when it has one; other failures show the general
    // text.
    if (!session.ok()) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                           session.refused() ? session.messageOr(QStringLiteral("Failed to initiate KYC")) : failed);
        co_return;
    }
    if (session.value().isEmpty())
        co_return;
    try {
        const QUrl url(session.value());
        // Only a web page is handed on: a file or script address from the
        // backend must not reach the system's handlers.
        const QString scheme = url.scheme().toLower();
        // The parts catch different things: a mailto address can be valid yet has the wrong
        // scheme, and an https address can lack a host.
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
            || url.host().isEmpty()) {
            qCInfo(lcBusinessSettings) << "The verification address is not a web address; not opened";
            co_return;
        }
        auto *launcher = Platform::find<UrlLauncher>();
        if (launcher && co_await guarded(launcher->canLaunch(url)))
            co_await guarded(launcher->launch(url));
    } catch (const std::exception &) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), failed);
    }
}
