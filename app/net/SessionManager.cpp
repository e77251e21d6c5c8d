#include "net/SessionManager.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "platform/Platform.h"
#include "platform/PreferencesStore.h"
#include "platform/SecureStore.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QUtf8StringView>

#include <cmath>
#include <exception>

namespace {

const QString kAuth = QStringLiteral("auth");
const QString kRefreshToken = QStringLiteral("refreshToken");
const QString kUserId = QStringLiteral("userId");
const QString kBusinessName = QStringLiteral("businessName");
const QString kUserRole = QStringLiteral("userRole");
const QString kUserName = QStringLiteral("userName");
const QString kUserEmail = QStringLiteral("userEmail");
const QString kUserFirstName = QStringLiteral("userFirstName");
const QString kUserLastName = QStringLiteral("userLastName");
const QString kUserPhone = QStringLiteral("userPhone");
const QString kUserPhoneCountryCode = QStringLiteral("userPhoneCountryCode");
const QString kBusinessId = QStringLiteral("businessId");
const QString kUserCurrency = QStringLiteral("userCurrency");
const QString kUserAvatarUrl = QStringLiteral("userAvatarUrl");
const QString kIsEmailVerified = QStringLiteral("isEmailVerified");
const QString kIsLoggedIn = QStringLiteral("isLoggedIn");
const QString kThemeMode = QStringLiteral("themeMode");
const QString kOnboardingCompleted = QStringLiteral("onboardingCompleted");

// The identity claims of an access token and the keys their copies live under,
// in the order they are copied.
const std::pair<QString, QString> kClaimCopies[] = {
    {QStringLiteral("sub"), kUserId},
    {QStringLiteral("business_name"), kBusinessName},
    {QStringLiteral("role"), kUserRole},
    {QStringLiteral("user_name"), kUserName},
    {QStringLiteral("user_email"), kUserEmail},
    {QStringLiteral("first_name"), kUserFirstName},
    {QStringLiteral("last_name"), kUserLastName},
    {QStringLiteral("phone"), kUserPhone},
    {QStringLiteral("phone_country_code"), kUserPhoneCountryCode},
    {QStringLiteral("business_id"), kBusinessId},
};

// What sign-out removes, in this order. "userId" goes too: a later sign-in
// whose token lacks "sub" must not act under the previous user's id.
const QString *const kSessionKeys[] = {
    &kAuth, &kRefreshToken, &kIsLoggedIn, &kBusinessName, &kUserRole, &kUserName,
    &kUserEmail, &kUserFirstName, &kUserLastName, &kUserPhone, &kUserPhoneCountryCode,
    &kBusinessId, &kUserCurrency, &kUserAvatarUrl, &kIsEmailVerified, &kUserId,
};

struct Stores
{
    QPointer<PreferencesStore> preferences;
    QPointer<SecureStore> secure;
    QString auth;
    QString refreshToken;

    // Token changes not yet written to the secure store: the latest value per
    // key (none = remove), written one at a time so the store always ends up
    // with the last value set.
    QHash<QString, std::optional<QString>> pendingSecureWrites;
    bool writing = false;
    // Bumped when the stores are opened again; a writer of an earlier opening
    // stops.
    quint64 opening = 0;
    quint64 session = 1;

    QString &token(const QString &key) { return key == kAuth ? auth : refreshToken; }

    // The expiry last read from each token, by the token it was read from:
    // every request and every queued row asks, and the tokens rarely change.
    struct Expiry
    {
        QString token;
        std::optional<double> ms; // none: no expiry that can be read
    };
    Expiry authExpiry;
    Expiry refreshExpiry;
};

Stores &stores()
{
    static Stores instance;
    return instance;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<> writeTokensThrough(quint64 opening)
{
    Stores &s = stores();
    while (s.opening == opening && !s.pendingSecureWrites.isEmpty()) {
        const auto next = s.pendingSecureWrites.begin();
        const QString key = next.key();
        const std::optional<QString> value = next.value();
        s.pendingSecureWrites.erase(next);
        const QPointer<SecureStore> secure = s.secure;
        if (!secure)
            break;
        std::exception_ptr failure;
        try {
            if (value)
                co_await secure->write(key, *value);
            else
                co_await secure->remove(key);
        } catch (...) {
            failure = std::current_exception();
        }
        // The message names the key only: the value is a secret.
        if (failure)
            qDebug().noquote() << QStringLiteral("Failed to store %1: %2").arg(key, errorText(failure));
    }
    if (s.opening == opening)
        s.writing = false;
}

// The payload of a JSON Web Token: its second segment, base64url with the
// padding restored, as a UTF-8 JSON object.
std::optional<QJsonObject> decodePayload(const QString &token)
{
    const QStringList segments = token.split(u'.');
    if (segments.size() != 3)
        return std::nullopt;
    QByteArray payload = segments[1].toLatin1();
    switch (payload.size() % 4) {
    case 1:
        return std::nullopt;
    case 2:
        payload += "==";
        break;
    case 3:
        payload += '=';
        break;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !QUtf8StringView(*decoded).isValidUtf8())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isTokenExpired(const QString &token, Stores::Expiry &known)
{
    if (token.isEmpty())
        return true;
    if (known.token != token) {
        known.token = token;
        known.ms.reset();
        const auto payload = decodePayload(token);
        const QJsonValue exp = payload ? payload->value(QLatin1String("exp")) : QJsonValue();
        // Kept as a double: an absurd "exp" must not overflow an integer.
        if (exp.isDouble())
            known.ms = std::trunc(exp.toDouble()) * 1000.0;
    }
    return !known.ms || double(Clock::instance().nowMs()) > *known.ms;
}

// A numeric claim as the text it was written as: 42 gives "42", not "42.0".
QString numberText(double value)
{
    constexpr double exactIntegerLimit = 9007199254740992.0; // 2^53
    if (std::trunc(value) == value && std::abs(value) < exactIntegerLimit)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

SessionNotifier &SessionManager::notifier()
{
    // Never deleted: it outlives every receiver, also at exit.
    static auto *instance = new SessionNotifier;
    return *instance;
}

QCoro::Task<> SessionManager::initSharedPrefrence()
{
    Stores &s = stores();
    ++s.opening;
    s.writing = false;
    s.pendingSecureWrites.clear();
    s.preferences = nullptr;
    s.secure = nullptr;

    const QPointer<PreferencesStore> preferences = &Platform::get<PreferencesStore>();
    const QPointer<SecureStore> secure = &Platform::get<SecureStore>();
    QString tokens[2];
    const QString *keys[2] = {&kAuth, &kRefreshToken};
    for (int i = 0; i < 2; ++i) {
        const QString &key = *keys[i];
        std::exception_ptr failure;
        try {
            if (preferences->contains(key)) {
                // An earlier version kept the tokens with the preferences. They
                // are taken only from a file that nobody else could have
                // written: a planted session must not be adopted.
                if (preferences->isPrivate()) {
                    tokens[i] = preferences->value(key).toString();
                    co_await secure->write(key, tokens[i]);
                } else {
                    tokens[i] = (co_await secure->read(key)).value_or(QString());
                }
                if (preferences)
                    preferences->remove(key);
            } else {
                tokens[i] = (co_await secure->read(key)).value_or(QString());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qDebug().noquote() << QStringLiteral("Failed to read %1: %2").arg(key, errorText(failure));
        if (!preferences || !secure)
            co_return;
    }
    s.auth = tokens[0];
    s.refreshToken = tokens[1];
    s.preferences = preferences;
    s.secure = secure;
}

bool SessionManager::isOpen()
{
    return stores().preferences && stores().secure;
}

QString SessionManager::text(const QString &key)
{
    return isOpen() ? stores().preferences->value(key).toString() : QString();
}

void SessionManager::setText(const QString &key, const QString &value)
{
    if (isOpen())
        stores().preferences->setValue(key, value);
}

void SessionManager::storeToken(const QString &key, const std::optional<QString> &value)
{
    Stores &s = stores();
    s.token(key) = value.value_or(QString());
    s.pendingSecureWrites.insert(key, value);
    if (!s.writing) {
        s.writing = true;
        runDetached(writeTokensThrough(s.opening), QStringLiteral("Failed to store the session"));
    }
}

quint64 SessionManager::sessionId()
{
    return stores().session;
}

bool SessionManager::isTokenDecodable(const QString &token)
{
    return decodePayload(token).has_value();
}

void SessionManager::startSession(const QString &accessToken, const QString &refreshToken)
{
    clearSession();
    ++stores().session;
    setAuth(accessToken);
    setRefreshToken(refreshToken);
}

void SessionManager::setAuth(const QString &token)
{
    if (!isOpen())
        return;
    storeToken(kAuth, token);
    copyClaims(token);
    emit notifier().accessTokenChanged(token);
}

void SessionManager::copyClaims(const QString &token)
{
    const auto payload = decodePayload(token);
    if (!payload)
        return;
    // A token that names no business is the personal session (a switch to the
    // marketplace): the copies of the last business's id, name and role must
    // not outlive it, or work done now would be filed under that business.
    // Whatever such a token does carry is copied below as usual.
    const QJsonValue businessId = payload->value(QLatin1String("business_id"));
    if (businessId.isUndefined() || businessId.isNull()) {
        for (const QString *key : {&kBusinessId, &kBusinessName, &kUserRole})
            stores().preferences->remove(*key);
    }
    for (const auto &[claim, key] : kClaimCopies) {
        const QJsonValue value = payload->value(claim);
        if (value.isUndefined() || value.isNull())
            continue; // the copy of an earlier token stays
        if (value.isString())
            setText(key, value.toString());
        else if (value.isDouble())
            setText(key, numberText(value.toDouble()));
        else
            return; // not a value the identity can be made of: the rest is left alone
    }
}

QString SessionManager::getAuth()
{
    return isOpen() ? stores().auth : QString();
}

void SessionManager::setRefreshToken(const QString &token)
{
    if (isOpen())
        storeToken(kRefreshToken, token);
}

QString SessionManager::getRefreshToken()
{
    return isOpen() ? stores().refreshToken : QString();
}

bool SessionManager::isAccessTokenExpired()
{
    return isTokenExpired(getAuth(), stores().authExpiry);
}

bool SessionManager::isRefreshTokenExpired()
{
    return isTokenExpired(getRefreshToken(), stores().refreshExpiry);
}

bool SessionManager::isLoggedIn()
{
    return !isRefreshTokenExpired();
}

void SessionManager::clearSession()
{
    if (!isOpen())
        return;
    if (!stores().auth.isEmpty() || !stores().refreshToken.isEmpty())
        ++stores().session;
    for (const QString *key : kSessionKeys) {
        if (*key == kAuth || *key == kRefreshToken)
            storeToken(*key, std::nullopt);
        stores().preferences->remove(*key);
    }
    emit notifier().sessionCleared();
}

QString SessionManager::getUserId() { return text(kUserId); }
QString SessionManager::getBusinessId() { return text(kBusinessId); }
QString SessionManager::getBusinessName() { return text(kBusinessName); }
QString SessionManager::getUserRole() { return text(kUserRole); }
QString SessionManager::getUserName() { return text(kUserName); }
QString SessionManager::getUserEmail() { return text(kUserEmail); }
QString SessionManager::getUserFirstName() { return text(kUserFirstName); }
QString SessionManager::getUserLastName() { return text(kUserLastName); }
QString SessionManager::getUserPhone() { return text(kUserPhone); }
QString SessionManager::getUserPhoneCountryCode() { return text(kUserPhoneCountryCode); }
QString SessionManager::getUserCurrency() { return text(kUserCurrency); }
QString SessionManager::getUserAvatarUrl() { return text(kUserAvatarUrl); }

void SessionManager::setUserName(const QString &value) { setText(kUserName, value); }
void SessionManager::setUserEmail(const QString &value) { setText(kUserEmail, value); }
void SessionManager::setUserFirstName(const QString &value) { setText(kUserFirstName, value); }
void SessionManager::setUserLastName(const QString &value) { setText(kUserLastName, value); }
void SessionManager::setUserPhone(const QString &value) { setText(kUserPhone, value); }
void SessionManager::setUserPhoneCountryCode(const QString &value) { setText(kUserPhoneCountryCode, value); }
void SessionManager::setUserCurrency(const QString &value) { setText(kUserCurrency, value); }
void SessionManager::setUserAvatarUrl(const QString &value) { setText(kUserAvatarUrl, value); }

bool SessionManager::getIsEmailVerified()
{
    return isOpen() && stores().preferences->value(kIsEmailVerified).toBool();
}

void SessionManager::setIsEmailVerified(bool value)
{
    if (isOpen())
        stores().preferences->setValue(kIsEmailVerified, value);
}

QCoro::Task<> SessionManager::saveThemeMode(const QString &mode)
{
    if (!isOpen())
        co_return;
    const QPointer<PreferencesStore> preferences = stores().preferences;
    preferences->setValue(kThemeMode, mode);
    co_await preferences->flush();
}

std::optional<QString> SessionManager::getSavedThemeMode()
{
    if (!isOpen() || !stores().preferences->contains(kThemeMode))
        return std::nullopt;
    return stores().preferences->value(kThemeMode).toString();
}

void SessionManager::setOnboardingCompleted()
{
    if (isOpen())
        stores().preferences->setValue(kOnboardingCompleted, true);
}

bool SessionManager::isOnboardingCompleted()
{
    return isOpen() && stores().preferences->value(kOnboardingCompleted).toBool();
}
