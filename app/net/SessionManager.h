#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

// Tells the parts that follow the session (the live socket) how it changes.
// The session store itself knows nothing of them.
class SessionNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A new access token was stored: a sign-in, a renewal, a switch of business.
    void accessTokenChanged(const QString &token);
    // The session was cleared: nobody is signed in any more.
    void sessionCleared();
    // The backend refused the session (a 401, a refused renewal, an expired
    // refresh token) and it has been cleared: the shell takes the user to the
    // marketplace home. Emitted one event-loop turn later, once however many
    // requests report it together.
    void sessionExpired();
};

// The signed-in session and the small pieces of user state that outlive a
// launch. The two tokens live in the platform's secure store; every other value
// in the preferences store, under fixed keys. A class of static operations.
//
// Token reads are synchronous (request headers are built while screens are
// being built): initSharedPrefrence() loads a copy of both tokens, and every
// change is made to the copy at once and then written through to the secure
// store in the background, in order.
//
// Until initSharedPrefrence() has opened the stores, getters give their empty
// value and setters do nothing. No operation reports an error to its caller.
class SessionManager
{
public:
    static SessionNotifier &notifier();

    // Opens both stores and loads the tokens. Tokens that an earlier version
    // kept in the preferences are moved into the secure store.
    static QCoro::Task<> initSharedPrefrence();

    // What a successful sign-in stores: the previous session is cleared first,
    // so nothing of an earlier identity survives into the new one.
    static void startSession(const QString &accessToken, const QString &refreshToken);

    // Stores the access token and copies the identity claims of its payload
    // (a claim missing from the token keeps its stored copy). A token without
    // "business_id" is a personal one: it clears the stored business id, name
    // and role first.
    static void setAuth(const QString &token);
    static QString getAuth();
    static void setRefreshToken(const QString &token);
    static QString getRefreshToken();

    // A token is expired when it cannot be decoded, has no numeric "exp", or
    // "exp" (seconds) lies before now; at the instant itself it is still valid.
    static bool isAccessTokenExpired();
    static bool isRefreshTokenExpired();
    // Signed in while the refresh token is alive, whatever the access token.
    static bool isLoggedIn();
    // True when the token's payload can be read (three segments, a base64url
    // JSON object); says nothing about its expiry.
    static bool isTokenDecodable(const QString &token);

    // Which session this is: changes with every sign-in and with every
    // sign-out of a stored session, never with a renewal. A reply is judged
    // against the session that sent its request, not the one current when it
    // arrives.
    static quint64 sessionId();

    // Sign-out: forgets the tokens, the identity and the profile copies. The
    // theme, the onboarding flag and the referral attributions stay.
    static void clearSession();

    static QString getUserId();
    static QString getBusinessId();
    static QString getBusinessName();
    static QString getUserRole();
    static QString getUserName();
    static QString getUserEmail();
    static QString getUserFirstName();
    static QString getUserLastName();
    static QString getUserPhone();
    static QString getUserPhoneCountryCode();
    static QString getUserCurrency();
    static QString getUserAvatarUrl();
    static bool getIsEmailVerified();

    static void setUserName(const QString &value);
    static void setUserEmail(const QString &value);
    static void setUserFirstName(const QString &value);
    static void setUserLastName(const QString &value);
    static void setUserPhone(const QString &value);
    static void setUserPhoneCountryCode(const QString &value);
    static void setUserCurrency(const QString &value);
    static void setUserAvatarUrl(const QString &value);
    static void setIsEmailVerified(bool value);

    // "dark" or "light"; completes once the choice is on disk.
    static QCoro::Task<> saveThemeMode(const QString &mode);
    // None when never chosen: the root view then follows the system.
    static std::optional<QString> getSavedThemeMode();

    static void setOnboardingCompleted();
    static bool isOnboardingCompleted();

private:
    // The referral attributions keep their text in the session's store.
    friend class AttributionStore;

    static bool isOpen();
    static QString text(const QString &key);
    static void setText(const QString &key, const QString &value);
    static void copyClaims(const QString &token);
    static void storeToken(const QString &key, const std::optional<QString> &value);
};
