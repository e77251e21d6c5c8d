/*
 * Turns each account operation into one HTTP request and the reply into a map. An operation builds
 * its JSON body, awaits ApiClient and passes the reply through _processResponse, which applies the
 * policy shared by the whole family. The outcome is left to the caller, who asks isSuccess first
 * and then reads the fields, with readSignIn for the tokens and messageOr for a text to show.
 * Nothing is remembered between calls; only logout takes a value from the session itself.
 */
#include "account/AuthApi.h"

#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"


namespace {

// The account family: every status is decoded and "statusCode" added; a body
// that is not a JSON object becomes the three-key error map. Callers judge
// success by "statusCode" and "status" themselves.
const ReplyPolicy &policy()
{
    // One policy object serves both the decoding and isUndecodable, so the error map made by the
    // one is recognised by the other. Changing a text here changes both together.
    static const ReplyPolicy accountPolicy{
        .family = QStringLiteral("account"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Failed to parse response"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = true,
        .success = ReplyPolicy::Success::CallerDecides,
    };
    return accountPolicy;
}

const QString kStatusCode = QStringLiteral("statusCode");

// Sign-in, registration and password reset share this, so an address typed with capitals or stray
// spaces reaches the backend in one form from all three.
QString normalisedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

QString apiPath(QLatin1String path)
{
    return AppConfig::apiUrl() + path;
}

// Reads a field that must hold a token. The decoding test makes a damaged sign-in reply fail here,
// with the field's name in the error, and not later when the token is first used.
QString token(const ReplyReader &reply, const QString &key)
{
    const QString value = reply.text(key);
    if (!SessionManager::isTokenDecodable(value))
        throw ReplyFormatError(QStringLiteral("reply field \"%1\" is not a token").arg(key));
    return value;
}

} // namespace

QVariantMap AuthApi::_processResponse(const ApiResponse &reply)
{
    return ReplyDecoder::map(policy(), reply);
}

bool AuthApi::isUndecodable(const QVariantMap &reply)
{
    return ReplyDecoder::isErrorMap(policy(), reply);
}

// Both tests are needed. An HTML page served with status 200 becomes an error map whose
// "statusCode" is still 200, and only the second test turns it down. A map without "statusCode"
// reads as 0, which matches no HTTP status.
bool AuthApi::isSuccess(const QVariantMap &reply, int status)
{
    return reply.value(kStatusCode).toInt() == status && !isUndecodable(reply);
}

QString AuthApi::messageOr(const QVariantMap &reply, const QString &fallback)
{
    const QVariant message = reply.value(QStringLiteral("message"));
    // The type is tested before the conversion because QVariant would turn a number into text too:
    // for "message": 42 the fallback is returned, not "42".
    if (message.typeId() == QMetaType::QString && !message.toString().isEmpty())
        return message.toString();
    return fallback;
}

// Call this only after isSuccess. An exception from either token leaves the caller with no SignIn
// at all, so one token cannot be stored without the other.
AuthApi::SignIn AuthApi::readSignIn(const QVariantMap &reply)
{
    const ReplyReader reader(reply);
    SignIn signIn;
    signIn.accessToken = token(reader, QStringLiteral("access_token"));
    signIn.refreshToken = token(reader, QStringLiteral("refresh_token"));
    signIn.defaultCurrency = reader.optionalText(QStringLiteral("default_currency"));
    return signIn;
}

// The parameters are taken by value, as in the other operations: the coroutine keeps its own
// copies, so the caller's strings may go away while the request is under way.
QCoro::Task<QVariantMap> AuthApi::login(QString email, QString password)
{
    // Only the address is normalised. The password goes out exactly as typed, since spaces and
    // capitals are part of it.
    const OrderedJson body = OrderedJson()
                                 .add(QStringLiteral("email"), normalisedEmail(email))
                                 .add(QStringLiteral("password"), password);
    co_return _processResponse(co_await ApiClient::post(AppConfig::loginEndpoint(), false, body));
}

QCoro::Task<QVariantMap> AuthApi::verify2faLogin(QString tempToken, QString otp)
{
    // No bearer token is sent at this stage, so the temporary token in the body has to tell the
    // backend which sign-in the code belongs to.
    const OrderedJson body = OrderedJson()
                                 .add(QStringLiteral("temp_token"), tempToken)
                                 .add(QStringLiteral("otp"), otp);
    co_return _processResponse(co_await ApiClient::post(apiPath(QLatin1String("/auth/2fa/login-verify")), false, body));
}

QCoro::Task<QVariantMap> AuthApi::registerUser(QString firstName, QString lastName, QString email, QString phone,
                                               QString phoneCountryCode, QString password)
{
    // Names, e-mail address and phone number are trimmed here; the country code and the password
    // are sent as given.
    const OrderedJson body = OrderedJson()
                                 .add(QStringLiteral("first_name"), firstName.trimmed())
                                 .add(QStringLiteral("last_name"), lastName.trimmed())
                                 .add(QStringLiteral("email"), normalisedEmail(email))
                                 .add(QStringLiteral("phone"), phone.trimmed())
                                 .add(QStringLiteral("phone_country_code"), phoneCountryCode)
                                 .add(QStringLiteral("password"), password);
    co_return _processResponse(co_await ApiClient::post(AppConfig::registerEndpoint(), false, body));
}

QCoro::Task<QVariantMap> AuthApi::requestPasswordReset(QString email)
{
    const OrderedJson body = OrderedJson().add(QStringLiteral("email"), normalisedEmail(email));
    co_return _processResponse(co_await ApiClient::post(AppConfig::passwordResetEndpoint(), false, body));
}

QCoro::Task<QVariantMap> AuthApi::getProfile()
{
    co_return _processResponse(co_await ApiClient::get(apiPath(QLatin1String("/auth/profile"))));
}

QCoro::Task<QVariantMap> AuthApi::updateProfile(QString firstName, QString lastName, QString phone,
                                                QString phoneCountryCode)
{
    // The four values are sent as given, unlike in registerUser, so any trimming is up to the
    // caller.
    const OrderedJson body = OrderedJson()
                                 .add(QStringLiteral("first_name"), firstName)
                                 .add(QStringLiteral("last_name"), lastName)
                                 .add(QStringLiteral("phone"), phone)
                                 .add(QStringLiteral("phone_country_code"), phoneCountryCode);
    co_return _processResponse(co_await ApiClient::put(apiPath(QLatin1String("/auth/profile")), body));
}

// Writes to the same path as updateProfile, with only the two switches in the body. Both are sent
// each time, so a caller changing one must pass the current value of the other.
QCoro::Task<QVariantMap> AuthApi::updateNotificationSettings(bool email, bool push)
{
    const OrderedJson body = OrderedJson()
                                 .add(QStringLiteral("email_notifications"), email)
                                 .add(QStringLiteral("push_notifications"), push);
    co_return _processResponse(co_await ApiClient::put(apiPath(QLatin1String("/auth/profile")), body));
}

QCoro::Task<QVariantMap> AuthApi::deleteAccount(QString password, std::optional<QString> otpCode)
{
    OrderedJson body = OrderedJson().add(QStringLiteral("password"), password);
    // Without a code, or with an empty one, the field is left out altogether, so the backend sees
    // a missing "otp_code" and not an empty text.
    if (otpCode && !otpCode->isEmpty())
        body.add(QStringLiteral("otp_code"), *otpCode);
    co_return _processResponse(co_await ApiClient::del(AppConfig::profileEndpoint(), body));
}

QCoro::Task<QVariantMap> AuthApi::changePassword(QString oldPassword, QString newPassword)
{
    const OrderedJson body = OrderedJson()
                                 .add(QStringLiteral("old_password"), oldPassword)
                                 .add(QStringLiteral("new_password"), newPassword);
    co_return _processResponse(co_await ApiClient::post(AppConfig::changePasswordEndpoint(), true, body));
}

QCoro::Task<QVariantMap> AuthApi::logout()
{
    // The refresh token is fetched from the session at this point, so logout has to be called
    // before the caller clears the session.
    const OrderedJson body = OrderedJson().add(QStringLiteral("refresh_token"), SessionManager::getRefreshToken());
    co_return _processResponse(co_await ApiClient::post(AppConfig::logoutEndpoint(), true, body));
}

QCoro::Task<QVariantMap> AuthApi::setup2fa()
{
    // There is no body: the bearer token alone tells whose two-factor set-up is meant.
    co_return _processResponse(co_await ApiClient::post(AppConfig::setup2faEndpoint(), true));
}

QCoro::Task<QVariantMap> AuthApi::verify2fa(QString otp)
{
    // Unlike verify2faLogin, this runs inside a session. The bearer token names the account, so
    // the code is all the body needs.
    const OrderedJson body = OrderedJson().add(QStringLiteral("otp"), otp);
    co_return _processResponse(co_await ApiClient::post(AppConfig::verify2faEndpoint(), true, body));
}

QCoro::Task<QVariantMap> AuthApi::disable2fa(QString otp)
{
    const OrderedJson body = OrderedJson().add(QStringLiteral("otp"), otp);
    co_return _processResponse(co_await ApiClient::post(AppConfig::disable2faEndpoint(), true, body));
}

QCoro::Task<QVariantMap> AuthApi::resendEmailVerification()
{
    co_return _processResponse(
        co_await ApiClient::post(apiPath(QLatin1String("/auth/email/resend-verification")), true));
}

QCoro::Task<QVariantMap> AuthApi::uploadAvatar(QString filePath)
{
    // Only the path is handed on, so the file must stay in place until the task has finished;
    // AvatarUpload keeps its temporary copy alive for that long.
    co_return _processResponse(co_await ApiClient::multipartPost(AppConfig::avatarUploadEndpoint(), filePath));
}
