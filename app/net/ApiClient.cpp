#include "net/ApiClient.h"

#include "core/JsonWriter.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <memory>

#include <QCoroFuture>


namespace {

QUrl parseUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.isRelative())
        throw NetworkError(QStringLiteral("Invalid URL: %1").arg(url).toStdString());
    return parsed;
}

// A file name as the multipart header may carry it: a quote or a line break
// in the name must not end the header or add one.
QByteArray dispositionFileName(const QString &filePath)
{
    QByteArray name = filePath.section(u'/', -1).toUtf8();
    name.replace("\r\n", "%0D%0A").replace('\r', "%0D%0A").replace('\n', "%0D%0A").replace('"', "%22");
    return name;
}

} // namespace

JsonBody::JsonBody(const QVariantMap &map)
    : JsonBody(QJsonObject::fromVariantMap(map))
{
}

JsonBody::JsonBody(const QJsonObject &object)
    : m_bytes(QJsonDocument(object).toJson(QJsonDocument::Compact))
{
}

JsonBody::JsonBody(const OrderedJson &object)
    : m_bytes(object.toJson())
{
}

ApiResponse ApiClient::sessionExpiredResponse()
{
    return ApiResponse{401, QByteArrayLiteral(R"({"status":"error","message":"Session expired"})"), std::nullopt};
}

QString ApiClient::formQuery(const QList<std::pair<QString, QString>> &items)
{
    const auto encode = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
    };
    QStringList parts;
    parts.reserve(items.size());
    for (const auto &[key, value] : items)
        parts << encode(key) + u'=' + encode(value);
    return parts.join(u'&');
}

QString ApiClient::pathSegment(const QString &value)
{
    // QUrl decodes "%2E" back to ".", so a dot-only segment cannot be written
    // encoded; it is written as "%252E" instead, which no server resolves
    // as a step up the path.
    if (!value.isEmpty() && value.count(u'.') == value.size())
        return QString(value).replace(u'.', QStringLiteral("%252E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QCoro::Task<ApiResponse> ApiClient::get(QString url, bool requiresAuth)
{
    return sendJson(std::move(url), requiresAuth, "GET", std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::post(QString url, bool requiresAuth, std::optional<JsonBody> body)
{
    return sendJson(std::move(url), requiresAuth, "POST", body ? std::optional(body->bytes()) : std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::put(QString url, JsonBody body)
{
    return sendJson(std::move(url), true, "PUT", body.bytes());
}

QCoro::Task<ApiResponse> ApiClient::patch(QString url, JsonBody body)
{
    return sendJson(std::move(url), true, "PATCH", body.bytes());
}

QCoro::Task<ApiResponse> ApiClient::del(QString url, std::optional<JsonBody> body)
{
    return sendJson(std::move(url), true, "DELETE", body ? std::optional(body->bytes()) : std::nullopt);
}

HttpOptions ApiClient::uploadOptions(qint64 bytes)
{
    // Two minutes, and one second more for every 32 KiB: a link slower than
    // that is not going to finish, and a server that drips its reply must not
    // hold the queue of uploads behind it for ever.
    HttpOptions options;
    options.totalTimeout = std::chrono::seconds(120) + std::chrono::seconds(std::max<qint64>(0, bytes) / (32 * 1024));
    return options;
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray verb, QString url, bool requiresAuth,
                                         std::optional<JsonBody> body, HttpOptions options)
{
    return sendJson(std::move(url), requiresAuth, std::move(verb),
                    body ? std::optional(body->bytes()) : std::nullopt, options);
}

QCoro::Task<ApiResponse> ApiClient::sendJson(QString url, bool requiresAuth, QByteArray verb,
                                             std::optional<QByteArray> body, HttpOptions options)
{
    return _handleRequestWithRefresh(std::move(url), requiresAuth, ContentType::Json,
                                     [verb, body, options](QNetworkRequest request) {
                                         return Http::send(std::move(request), verb, body, options);
                                     });
}

QCoro::Task<ApiResponse> ApiClient::multipartPost(QString url, QString filePath)
{
    return _handleRequestWithRefresh(
        std::move(url), true, ContentType::SetBySender, [filePath](QNetworkRequest request) {
            auto file = std::make_unique<QFile>(filePath);
            if (!file->open(QIODevice::ReadOnly)) {
                throw NetworkError(
                    QStringLiteral("Cannot read %1: %2").arg(filePath, file->errorString()).toStdString());
            }
            // Streamed from disk: its size is read first, its bytes while sending.
            const qint64 size = file->size();
            const QByteArray headers = "Content-Type: application/octet-stream\r\n"
                                       "Content-Disposition: form-data; name=\"file\"; filename=\""
                + dispositionFileName(filePath) + "\"\r\n";
            return Http::sendFormPart(std::move(request), headers, std::move(file), uploadOptions(size));
        });
}

QCoro::Task<ApiResponse> ApiClient::_handleRequestWithRefresh(QString url, bool requiresAuth,
                                                              ContentType contentType, Send send)
{
    const QUrl target = parseUrl(url);
    // The session that sends this request; a 401 answers for it alone.
    const quint64 session = SessionManager::sessionId();
    // A valid token, the usual case, is known without waiting on anything.
    if (requiresAuth && SessionManager::isAccessTokenExpired() && !co_await ensureValidToken())
        co_return sessionExpiredResponse();

    // Built only now, so that a token renewed just above is the one sent.
    QNetworkRequest request(target);
    if (contentType == ContentType::Json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QString token = SessionManager::getAuth();
    if (requiresAuth && !token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    const ApiResponse response = co_await send(std::move(request));
    if (response.statusCode == 401 && requiresAuth)
        _logout(session);
    co_return response;
}

QCoro::Task<bool> ApiClient::ensureValidToken()
{
    if (!SessionManager::isAccessTokenExpired())
        co_return true;
    const quint64 session = SessionManager::sessionId();
    if (SessionManager::isRefreshTokenExpired()) {
        _logout(session);
        co_return false;
    }
    if (_renewal) {
        // Another request is renewing: wait for its outcome, however long it
        // takes (its own time limits end it), and go on from what happened.
        const QFuture<void> renewal = *_renewal;
        co_await renewal;
        if (!SessionManager::isAccessTokenExpired())
            co_return true;
        if (_lastRenewal == Renewal::Incomplete && SessionManager::sessionId() == session)
            throw NetworkError(QStringLiteral("the session could not be renewed"));
        co_return false;
    }

    QPromise<void> done;
    done.start();
    _renewal = done.future();
    Renewal outcome = Renewal::Incomplete;
    try {
        outcome = co_await renewAccessToken();
    } catch (...) {
        _lastRenewal = Renewal::Incomplete;
        _renewal.reset();
        done.finish();
        throw;
    }
    _lastRenewal = outcome;
    _renewal.reset();
    done.finish();
    if (SessionManager::sessionId() != session) {
        // The user signed out or in while the renewal ran: its outcome belongs
        // to a session that is gone and must not touch the current one.
        co_return !SessionManager::isAccessTokenExpired();
    }
    switch (outcome) {
    case Renewal::Renewed:
        co_return true;
    case Renewal::Refused:
        _logout(session);
        co_return false;
    case Renewal::Incomplete:
        // Offline or a backend in trouble: the session stays (an offline shop
        // keeps its counter) and the request fails like any unsent request.
        throw NetworkError(QStringLiteral("the session could not be renewed"));
    }
    co_return false;
}

QCoro::Task<ApiClient::Renewal> ApiClient::renewAccessToken()
{
    const quint64 session = SessionManager::sessionId();
    const auto failed = [](const QString &why) {
        qDebug().noquote() << QStringLiteral("Automatic token refresh failed: ") + why;
    };
    HttpReply reply;
    try {
        QNetworkRequest request(parseUrl(AppConfig::apiUrl() + QStringLiteral("/auth/token/refresh")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray body =
            OrderedJson().add(QStringLiteral("refresh_token"), SessionManager::getRefreshToken()).toJson();
        reply = co_await Http::send(request, QByteArrayLiteral("POST"), body, jsonOptions());
    } catch (const std::exception &e) {
        failed(QString::fromUtf8(e.what()));
        co_return Renewal::Incomplete;
    }
    if (reply.statusCode >= 500) {
        failed(QStringLiteral("status %1").arg(reply.statusCode));
        co_return Renewal::Incomplete;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (!document.isObject()) {
        // A 200 that is not the backend's JSON (a captive portal's or a
        // proxy's page) never reached the backend; any other status did.
        failed(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object"));
        co_return reply.statusCode == 200 ? Renewal::Incomplete : Renewal::Refused;
    }
    if (reply.statusCode != 200)
        co_return Renewal::Refused;
    const QJsonObject object = document.object();
    const QJsonValue accessToken = object.value(QLatin1String("access_token"));
    if (object.value(QLatin1String("status")) != QLatin1String("success") || accessToken.isUndefined()
        || accessToken.isNull())
        co_return Renewal::Refused;
    if (!accessToken.isString() || !SessionManager::isTokenDecodable(accessToken.toString())) {
        failed(QStringLiteral("access_token is not a token"));
        co_return Renewal::Refused;
    }
    if (SessionManager::sessionId() != session)
        co_return Renewal::Refused; // another session by now; see ensureValidToken()

    SessionManager::setAuth(accessToken.toString());
    // A backend that rotates refresh tokens has just retired the old one.
    const QJsonValue rotated = object.value(QLatin1String("refresh_token"));
    if (rotated.isString() && !rotated.toString().isEmpty())
        SessionManager::setRefreshToken(rotated.toString());
    co_return Renewal::Renewed;
}

void ApiClient::_logout(quint64 session)
{
    // A reply for a session that has ended meanwhile (signed out, or another
    // user signed in) says nothing about the current one.
    if (session != SessionManager::sessionId())
        return;
    // Clearing is what signs out; with nothing stored there is nobody to sign
    // out (the session's followers are not told twice), but the way home holds.
    if (!SessionManager::getAuth().isEmpty() || !SessionManager::getRefreshToken().isEmpty())
        SessionManager::clearSession();
    // The way home waits for the event loop: the failed request may come from
    // a page being built at this moment (a screen's init step), which must not
    // be torn down under its own feet; and requests failing together go home
    // once.
    static bool homeBound = false;
    if (std::exchange(homeBound, true))
        return;
    QMetaObject::invokeMethod(
        &SessionManager::notifier(),
        [] {
            homeBound = false;
            Q_EMIT SessionManager::notifier().sessionExpired();
        },
        Qt::QueuedConnection);
}
