/*
 * Turns the loosely typed status document into a KycStatus without letting a reader's error out.
 * The three states are read first and fall back on their own, so a bad field among the wallet, fee
 * and currency values cannot disturb them.
 */
#include "api/KycStatus.h"

#include "net/ReplyDecoder.h"

#include <QVariantMap>

#include <exception>

namespace {

QString stateOf(const QVariantMap &document, const QString &key)
{
    const QVariant value = document.value(key);
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty() ? value.toString() : QString();
}

} // namespace

KycStatus KycStatus::from(const QVariant &data)
{
    KycStatus status;
    status.hasDocument = data.isValid() && !data.isNull();
    // Anything but an object becomes an empty map, so the code below runs unchanged and finds no
    // fields.
    const QVariantMap document = data.typeId() == QMetaType::QVariantMap ? data.toMap() : QVariantMap();

    const QString kyc = stateOf(document, QStringLiteral("kyc_status"));
    const QString user = stateOf(document, QStringLiteral("user_kyc_status"));
    const QString business = stateOf(document, QStringLiteral("business_kyc_status"));
    status.kycStatus = kyc.isEmpty() ? kUnverified : kyc;
    // This must follow the line above, whose result it falls back on. With {"kyc_status":
    // "VERIFIED"} alone, the user's state is VERIFIED while the business state stays UNVERIFIED.
    status.userKycStatus = !user.isEmpty() ? user : status.kycStatus;
    status.businessKycStatus = business.isEmpty() ? kUnverified : business;

    const ReplyReader reader(document, QStringLiteral("data"));
    try {
        status.userHasWallet = reader.booleanOr(QStringLiteral("user_has_wallet"), false);
        status.userCanVerify = reader.booleanOr(QStringLiteral("user_can_verify"), false);
        const qint64 fee = reader.integerOr(QStringLiteral("user_verification_fee_cents"), 150);
        const QString currency = reader.textOr(QStringLiteral("user_currency"), QString());
        // The fee is stored only once its currency has been read too. With a fee of 300 and a
        // currency of the wrong type, the default of 150 stays.
        status.userVerificationFee = Money(fee, currency);
        status.userCurrency = currency;
    } catch (const std::exception &error) {
        status.fault = QString::fromUtf8(error.what());
    }
    return status;
}
