#include "account/IdentityCheckFlow.h"

#include "account/KycApi.h"
#include "account/ProfileNotices.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"
#include "ui/Controller.h"

#include <QUrl>

#include <stdexcept>

namespace {

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Typed reads of the status document: an absent or null key gives the
// default, a value of another type raises (and abandons the reading).
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return {};
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
    return value.toString();
}

bool flagOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return false;
    if (value.typeId() != QMetaType::Bool)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a boolean").arg(key).toStdString());
    return value.toBool();
}

qint64 wholeNumberOf(const QVariantMap &map, const QString &key, qint64 fallback)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    const bool numeric = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
        || value.typeId() == QMetaType::Double;
    if (!numeric || !ok || number != double(qint64(number)))
        throw std::runtime_error(QStringLiteral("\"%1\" is not a whole number").arg(key).toStdString());
    return qint64(number);
}

bool isSuccessStatus(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

// Only web addresses from the backend are handed to the system's opener: any
// other scheme could start a local program or read a local file.
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

IdentityCheckFlow::IdentityCheckFlow(Controller *page, QObject *parent) : QObject(parent), m_page(page) {}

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
    auto colors = [](QRgb background, QRgb border, QRgb text) {
        return BadgeColors{QColor::fromRgba(background), QColor::fromRgba(border), QColor::fromRgba(text)};
    };
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return colors(0xFFE8F5E9, 0xFFA5D6A7, 0xFF388E3C);
    if (m_kycStatus == QLatin1String("PENDING"))
        return colors(0xFFE3F2FD, 0xFF90CAF9, 0xFF1976D2);
    return colors(0xFFFFF3E0, 0xFFFFCC80, 0xFFF57C00);
}

void IdentityCheckFlow::initiateUserKyc()
{
    if (m_isKycLoading)
        return;
    m_page->launch(run(), QStringLiteral("Identity verification failed"));
}

QCoro::Task<> IdentityCheckFlow::run()
{
    BusyScope busy([this, page = QPointer<Controller>(m_page)](bool on) {
        if (page && !page->isClosed())
            setKycLoading(on);
    });
    bool hasWallet = false;
    bool canVerify = false;
    QString fee = feeText({}, 0);
    try {
        const QVariantMap status = co_await m_page->guarded(KycApi::getKycStatus());
        const QVariant data = status.value(QStringLiteral("data"));
        if (data.typeId() == QMetaType::QVariantMap && isSuccessStatus(status)) {
            const QVariantMap document = data.toMap();
            hasWallet = flagOf(document, QStringLiteral("user_has_wallet"));
            canVerify = flagOf(document, QStringLiteral("user_can_verify"));
            const qint64 cents = wholeNumberOf(document, QStringLiteral("user_verification_fee_cents"), 150);
            fee = feeText(textOf(document, QStringLiteral("user_currency")), cents);
        }
    } catch (const std::exception &) {
        // A status that cannot be read ends as "no wallet" below.
    }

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
        if (confirmed)
            co_await executeUserKyc();
    }
}

QCoro::Task<> IdentityCheckFlow::executeUserKyc()
{
    try {
        const QVariantMap reply = co_await m_page->guarded(KycApi::initiateVerification());
        const QVariant data = reply.value(QStringLiteral("data"));
        if (!isSuccessStatus(reply) || data.typeId() != QMetaType::QVariantMap) {
            ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                    Controller::messageOr(reply, QStringLiteral("Failed to initiate verification session.")));
        } else if (const QString address = data.toMap().value(QStringLiteral("url")).toString(); !address.isEmpty()) {
            const QUrl url(address);
            auto *launcher = Platform::find<UrlLauncher>();
            if (!isWebAddress(url)) {
                ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                        QStringLiteral("Failed to initiate verification session."));
            } else if (launcher && co_await m_page->guarded(launcher->canLaunch(url))) {
                co_await m_page->guarded(launcher->launch(url));
            } else {
                ProfileNotices::plain(QStringLiteral("Verification Link"),
                                      QStringLiteral("Open URL to complete verification: ") + address);
            }
        }
    } catch (const std::exception &error) {
        ProfileNotices::failure(QStringLiteral("Error"), QStringLiteral("An error occurred initiating verification: ")
                                                             + QString::fromUtf8(error.what()));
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
