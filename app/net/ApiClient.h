#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include "net/Http.h"

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class OrderedJson;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

// One HTTP reply as the backend gave it, or as made up by the client for an
// expired session. Each API wrapper decodes the body through its family's
// policy (net/ReplyDecoder.h).
using ApiResponse = HttpReply;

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
// does not end in a complete reply (see Http: no connection, a stall of 30 s,
// a reply cut short or too large, a redirect to another origin), and when a
// needed token renewal could not be completed: the session is kept then, and
// the next request tries the renewal again.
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

    // Any of the JSON operations above with limits of its own (a family whose
    // requests may take longer, such as a sync pull, passes its time-outs).
    static QCoro::Task<ApiResponse> send(QByteArray verb, QString url, bool requiresAuth,
                                         std::optional<JsonBody> body, HttpOptions options);

    // True when the access token is valid, after renewing it if need be; false
    // (and signed out) when the session is over. A request that finds another
    // renewal under way waits for it, slow or not. Throws NetworkError when the renewal could not be completed.
    static QCoro::Task<bool> ensureValidToken();

    // One segment of a URL path, percent-encoded so that an id or a text can
    // neither end the segment ("/", "?", "#") nor climb out of it ("..").
    static QString pathSegment(const QString &value);

    // A query in form encoding, keys in the given order: a blank becomes "+",
    // and "+", "&", "=" and everything outside the unreserved set are
    // percent-encoded, so a value can never start another parameter.
    static QString formQuery(const QList<std::pair<QString, QString>> &items);

    // What an expired session is answered with, nothing having been sent.
    static ApiResponse sessionExpiredResponse();

    // The limits of every request unless it passes its own: those of Http
    // (30 s without progress, 2 min in all, JSON bodies up to
    // Http::jsonBodyLimit). An upload's overall limit grows with its size.
    static HttpOptions jsonOptions() { return HttpOptions{}; }
    static HttpOptions uploadOptions(qint64 bytes);

private:
    using Send = std::function<QCoro::Task<HttpReply>(QNetworkRequest)>;
    enum class ContentType { Json, SetBySender };
    // How a renewal ended: the backend's documented success, its refusal (the
    // session is over), or no complete answer at all (the session stays).
    enum class Renewal { Renewed, Refused, Incomplete };

    static QCoro::Task<ApiResponse> _handleRequestWithRefresh(QString url, bool requiresAuth,
                                                              ContentType contentType, Send send);
    static QCoro::Task<ApiResponse> sendJson(QString url, bool requiresAuth, QByteArray verb,
                                             std::optional<QByteArray> body, HttpOptions options = jsonOptions());
    static QCoro::Task<Renewal> renewAccessToken();
    // Signs out the given session, if it is still the current one.
    static void _logout(quint64 session);

    // Set while a token renewal is under way; finished when it has ended.
    static inline std::optional<QFuture<void>> _renewal;
    static inline Renewal _lastRenewal = Renewal::Renewed;
};
