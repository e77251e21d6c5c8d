#include "net/ApiClient.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/JsonWriter.h"
#include "net/Network.h"
#include "net/AppConfig.h"
#include "ui/Navigator.h"
#include "net/SessionManager.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <QCoroNetworkReply>

#include <memory>

using namespace std::chrono_literals;

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

QCoro::Task<> abortWhenLate(QPointer<QNetworkReply> reply, std::chrono::milliseconds limit,
                            std::shared_ptr<bool> timedOut)
{
    co_await Clock::instance().sleep(limit);
    if (reply && reply->isRunning()) {
        *timedOut = true;
        reply->abort();
    }
}

// Waits for the reply and takes it over. A reply without an HTTP status never
// reached the backend (or never came back): that is a request not sent.
QCoro::Task<ApiResponse> awaitReply(QNetworkReply *sent,
                                    std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(sent);
    const auto timedOut = std::make_shared<bool>(false);
    if (timeout)
        runDetached(abortWhenLate(sent, *timeout, timedOut), QStringLiteral("Request time-out"));
    co_await sent;
    if (*timedOut) {
        throw NetworkError(QStringLiteral("no reply within %1 s").arg(timeout->count() / 1000).toStdString());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw NetworkError(reply->errorString().toStdString());
    co_return ApiResponse{status.toInt(), reply->readAll()};
}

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
    return ApiResponse{401, QByteArrayLiteral(R"({"status":"error","message":"Session expired"})")};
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

QCoro::Task<ApiResponse> ApiClient::sendJson(QString url, bool requiresAuth, QByteArray verb,
                                             std::optional<QByteArray> body)
{
    return _handleRequestWithRefresh(std::move(url), requiresAuth, ContentType::Json,
                                     [verb, body](QNetworkRequest &request) {
                                         if (verb == "GET" && !body)
                                             return network().get(request);
                                         return network().sendCustomRequest(request, verb,
                                                                            body.value_or(QByteArray()));
                                     });
}

QCoro::Task<ApiResponse> ApiClient::multipartPost(QString url, QString filePath)
{
    return _handleRequestWithRefresh(
        std::move(url), true, ContentType::SetBySender, [filePath](QNetworkRequest &request) {
            auto file = std::make_unique<QFile>(filePath);
            if (!file->open(QIODevice::ReadOnly)) {
                throw NetworkError(
                    QStringLiteral("Cannot read %1: %2").arg(filePath, file->errorString()).toStdString());
            }
            auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
            part.setRawHeader("Content-Disposition",
                              "form-data; name=\"file\"; filename=\"" + dispositionFileName(filePath) + '"');
            // Streamed from disk: the form reads the file's size first and its
            // bytes while sending.
            part.setBodyDevice(file.get());
            file.release()->setParent(form);
            form->append(part);
            QNetworkReply *reply = network().post(request, form);
            form->setParent(reply);
            return reply;
        });
}

QCoro::Task<ApiResponse> ApiClient::_handleRequestWithRefresh(QString url, bool requiresAuth,
                                                              ContentType contentType, Send send)
{
    const QUrl target = parseUrl(url);
    if (requiresAuth && !co_await ensureValidToken())
        co_return sessionExpiredResponse();

    // Built only now, so that a token renewed just above is the one sent.
    QNetworkRequest request(target);
    if (contentType == ContentType::Json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QString token = SessionManager::getAuth();
    if (requiresAuth && !token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    const ApiResponse response = co_await awaitReply(send(request));
    if (response.statusCode == 401 && requiresAuth)
        _logout();
    co_return response;
}

QCoro::Task<bool> ApiClient::ensureValidToken()
{
    if (!SessionManager::isAccessTokenExpired())
        co_return true;
    if (SessionManager::isRefreshTokenExpired()) {
        _logout();
        co_return false;
    }
    if (_isRefreshing) {
        // Another request is renewing: use its result, but do not wait on a
        // slow renewal for more than 4 s.
        for (int poll = 0; poll < 20; ++poll) {
            co_await Clock::instance().sleep(200ms);
            if (!_isRefreshing)
                co_return !SessionManager::isAccessTokenExpired();
        }
        co_return false;
    }

    _isRefreshing = true;
    const QString refreshToken = SessionManager::getRefreshToken();
    const bool renewed = co_await renewAccessToken();
    _isRefreshing = false;
    if (SessionManager::getRefreshToken() != refreshToken) {
        // The user signed out or in while the renewal ran: its outcome belongs
        // to a session that is gone and must not touch the current one.
        co_return !SessionManager::isAccessTokenExpired();
    }
    if (!renewed)
        _logout();
    co_return renewed;
}

QCoro::Task<bool> ApiClient::renewAccessToken()
{
    const QString refreshToken = SessionManager::getRefreshToken();
    try {
        QNetworkRequest request(parseUrl(AppConfig::apiUrl() + QStringLiteral("/auth/token/refresh")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray body = OrderedJson().add(QStringLiteral("refresh_token"), refreshToken).toJson();
        const ApiResponse reply = co_await awaitReply(network().post(request, body), renewalTimeout);
        if (reply.statusCode != 200)
            co_return false;

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(error.errorString().toStdString());
        const QJsonObject object = document.object();
        const QJsonValue accessToken = object.value(QLatin1String("access_token"));
        if (!document.isObject() || object.value(QLatin1String("status")) != QLatin1String("success")
            || accessToken.isUndefined() || accessToken.isNull())
            co_return false;
        if (!accessToken.isString())
            throw std::runtime_error("access_token is not text");
        if (SessionManager::getRefreshToken() != refreshToken)
            co_return false; // another session by now; see ensureValidToken()

        SessionManager::setAuth(accessToken.toString());
        // A backend that rotates refresh tokens has just retired the old one.
        const QJsonValue rotated = object.value(QLatin1String("refresh_token"));
        if (rotated.isString() && !rotated.toString().isEmpty())
            SessionManager::setRefreshToken(rotated.toString());
        co_return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Automatic token refresh failed: ") + QString::fromUtf8(e.what());
    }
    co_return false;
}

void ApiClient::_logout()
{
    SessionManager::clearSession();
    // The way home waits for the event loop: the failed request may come from
    // a page being built at this moment (a screen's init step), which must not
    // be torn down under its own feet; and requests failing together go home
    // once.
    static bool homeBound = false;
    if (std::exchange(homeBound, true))
        return;
    QMetaObject::invokeMethod(
        &Navigator::instance(),
        [] {
            homeBound = false;
            Navigator::instance().replaceAll(QStringLiteral("/marketplace-home"));
        },
        Qt::QueuedConnection);
}
