#include "business/IdentityCheckController.h"

#include "account/KycApi.h"
#include "business/BusinessNotices.h"
#include "core/Observable.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"

#include <QUrl>
#include <QVariantMap>

void IdentityCheckController::init() { launch(fetchKycStatus(), QStringLiteral("Loading the verification status")); }

void IdentityCheckController::setKycStatus(const QString &status)
{
    assignAndNotify(this, m_kycStatus, status, &IdentityCheckController::kycStatusChanged);
}

QString IdentityCheckController::kycLabel() const
{
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return QStringLiteral("Verified");
    if (m_kycStatus == QLatin1String("FAILED"))
        return QStringLiteral("Verification Failed");
    return QStringLiteral("Unverified");
}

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
    try {
        const QVariantMap reply = co_await guarded(KycApi::getKycStatus());
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
            co_return;
        const QVariant status = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("kyc_status"));
        setKycStatus(status.isValid() && !status.isNull() ? status.toString() : QStringLiteral("UNVERIFIED"));
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error fetching kyc status:" << error.what();
    }
}

void IdentityCheckController::startVerification()
{
    // The verification takes a fee: one request per press.
    runOnce(QStringLiteral("startVerification"), [this] { return initiateKyc(); });
}

QCoro::Task<> IdentityCheckController::initiateKyc()
{
    try {
        const QVariantMap reply = co_await guarded(KycApi::initiateVerification());
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
            showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                               messageOr(reply, QStringLiteral("Failed to initiate KYC")));
            co_return;
        }
        const QVariant address = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("url"));
        if (!address.isValid() || address.isNull())
            co_return;
        const QUrl url(address.toString());
        // Only a web page is handed on: a file or script address from the
        // backend must not reach the system's handlers.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
            || url.host().isEmpty()) {
            qCInfo(lcBusinessSettings) << "The verification address is not a web address; not opened";
            co_return;
        }
        auto *launcher = Platform::find<UrlLauncher>();
        if (launcher && co_await guarded(launcher->canLaunch(url)))
            co_await guarded(launcher->launch(url));
    } catch (const std::exception &) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                           QStringLiteral("An error occurred while initiating KYC"));
    }
}
