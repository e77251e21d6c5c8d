#pragma once

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

struct HttpReply;
using ApiResponse = HttpReply;

// The client side of the backend's account interface. A class of static
// operations: each sends one request through ApiClient and hands back the
// reply body's JSON object with "statusCode" (the HTTP status) added. The
// operations decide nothing about a reply; the screens do.
//
// A body that is not a JSON object becomes the three-key error map
// {"status": "error", "message": "Failed to parse response", "statusCode": N}.
// Callers must not take such a reply for a success whatever N is (see
// isSuccess): a proxy's HTML page with status 200 is not a sign-in.
//
// A request that cannot be sent throws NetworkError out of the operation.
// Reply bodies are never logged: the sign-in replies carry tokens.
class AuthApi
{
public:
    AuthApi() = delete;

    // Signed-out requests (no bearer token).
    static QCoro::Task<QVariantMap> login(QString email, QString password);
    static QCoro::Task<QVariantMap> verify2faLogin(QString tempToken, QString otp);
    static QCoro::Task<QVariantMap> registerUser(QString firstName, QString lastName, QString email,
                                                 QString phone, QString phoneCountryCode, QString password);
    static QCoro::Task<QVariantMap> requestPasswordReset(QString email);

    // The signed-in user's account.
    static QCoro::Task<QVariantMap> getProfile();
    static QCoro::Task<QVariantMap> updateProfile(QString firstName, QString lastName, QString phone,
                                                  QString phoneCountryCode);
    static QCoro::Task<QVariantMap> updateNotificationSettings(bool email, bool push);
    static QCoro::Task<QVariantMap> deleteAccount(QString password, std::optional<QString> otpCode = std::nullopt);
    static QCoro::Task<QVariantMap> changePassword(QString oldPassword, QString newPassword);
    static QCoro::Task<QVariantMap> logout();
    static QCoro::Task<QVariantMap> setup2fa();
    static QCoro::Task<QVariantMap> verify2fa(QString otp);
    static QCoro::Task<QVariantMap> disable2fa(QString otp);
    static QCoro::Task<QVariantMap> resendEmailVerification();
    static QCoro::Task<QVariantMap> uploadAvatar(QString filePath);

    // True for the error map of an undecodable body.
    static bool isUndecodable(const QVariantMap &reply);
    // The reply carries `status` and a body that could be read.
    static bool isSuccess(const QVariantMap &reply, int status);
    // The reply's "message" when it is a non-empty text, else the fallback.
    static QString messageOr(const QVariantMap &reply, const QString &fallback);

    // What a successful sign-in (or two-factor sign-in) reply hands over,
    // read whole before anything is stored.
    struct SignIn
    {
        QString accessToken;
        QString refreshToken;
        std::optional<QString> defaultCurrency; // none when absent or null
    };
    // Throws ReplyFormatError when a token is missing, not text or not a
    // decodable JSON Web Token, or "default_currency" is not text.
    static SignIn readSignIn(const QVariantMap &reply);

private:
    static QVariantMap _processResponse(const ApiResponse &reply);
};
