#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class OrderedJson;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

// One HTTP reply as the backend gave it, or as made up by the client for an
// expired session. Each API wrapper decodes the body its own way.
struct ApiResponse
{
    int statusCode = 0;
    QByteArray body;
};

// A request that could not be sent: no connection, a name that does not
// resolve, a malformed URL, an unreadable file to upload. The controller that
// started the request catches it and shows its own text.
class NetworkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A JSON request body: a map, an object, or an ordered object when the key
// order of the sent text matters.
class JsonBody
{
public:
    JsonBody(const QVariantMap &map);
    JsonBody(const QJsonObject &object);
    JsonBody(const OrderedJson &object);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The one way to the backend's REST interface. It adds the JSON content type
// and the bearer token, renews an expired access token before sending (one
// renewal at a time for the whole process), answers for an expired session
// without sending anything, and signs the user out when the backend refuses an
// authenticated request with 401. Replies are otherwise passed on untouched.
//
// Every operation takes a full URL; ids and texts placed in its path must go
// through pathSegment(). An operation throws NetworkError when its request
// cannot be sent.
class ApiClient
{
public:
    static QCoro::Task<ApiResponse> get(QString url, bool requiresAuth = true);
    // Without a body nothing is sent after the headers (an empty map sends "{}").
    static QCoro::Task<ApiResponse> post(QString url, bool requiresAuth,
                                         std::optional<JsonBody> body = std::nullopt);
    static QCoro::Task<ApiResponse> put(QString url, JsonBody body);
    static QCoro::Task<ApiResponse> patch(QString url, JsonBody body);
    static QCoro::Task<ApiResponse> del(QString url, std::optional<JsonBody> body = std::nullopt);
    // One part named "file" holding the file's bytes, streamed from disk.
    static QCoro::Task<ApiResponse> multipartPost(QString url, QString filePath);

    // True when the access token is valid, after renewing it if need be; false
    // (and signed out, unless another renewal is merely slow) otherwise.
    static QCoro::Task<bool> ensureValidToken();

    // One segment of a URL path, percent-encoded so that an id or a text can
    // neither end the segment ("/", "?", "#") nor climb out of it ("..").
    static QString pathSegment(const QString &value);

    // What an expired session is answered with, nothing having been sent.
    static ApiResponse sessionExpiredResponse();

    // How long a token renewal may take before it counts as failed: a hung
    // renewal must not keep every request of the session waiting.
    static constexpr std::chrono::seconds renewalTimeout{30};

private:
    using Send = std::function<QNetworkReply *(QNetworkRequest &)>;
    enum class ContentType { Json, SetBySender };

    static QCoro::Task<ApiResponse> _handleRequestWithRefresh(QString url, bool requiresAuth,
                                                              ContentType contentType, Send send);
    static QCoro::Task<ApiResponse> sendJson(QString url, bool requiresAuth, QByteArray verb,
                                             std::optional<QByteArray> body);
    static QCoro::Task<bool> renewAccessToken();
    static void _logout();

    // True while a token renewal is under way.
    static inline bool _isRefreshing = false;
};
