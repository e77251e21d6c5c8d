#pragma once

#include "net/Http.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// The one reply decoder of the backend's API families.
//
// Each family (account, identity check, geography, version document, and the
// later ones: sync, sales, marketplace, business, customer, chat) declares a
// ReplyPolicy once and decodes every reply through it; what differs between
// families is only what the policy says:
// - which HTTP statuses are decoded at all, and the fixed text raised for the others;
// - what a body that is not JSON gives: the family's error map, or an error raised;
// - what JSON that is not an object gives: the same as an undecodable body,
//   a success map holding it as "data", or the value handed on unchanged;
// - whether "statusCode" is added to the map;
// - what counts as a success ("status" == "success", a boolean "success", either).
// Fields of a decoded map are then read through ReplyReader, which raises
// ReplyFormatError on a value of the wrong type instead of reading a default.
//
// Writing a new API family:
// 1. A class of static coroutines, one per operation, named as the family's
//    interface names them; each sends one request through ApiClient (or
//    Http for the few plain requests) and returns ReplyDecoder::decode(policy,
//    reply) or what its interface promises, read with ReplyReader.
// 2. Its policy as one static ReplyPolicy in its .cpp, with a comment when it
//    departs from the usual {every status decoded, error map, statusCode added}.
// 3. One table test on the fake backend: per operation the request's method,
//    path, query and exact body; replies: success, refusal with a message,
//    undecodable body, request not sent (NetworkError); and a row per family
//    in the hostile-reply table of tests/net.

// A reply whose shape is not what its family promises: a field of the wrong
// type, a required field missing, a token that cannot be decoded.
class ReplyFormatError : public std::runtime_error
{
public:
    explicit ReplyFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct ReplyPolicy
{
    enum class Undecodable {
        ErrorMap, // {"status": "error", "message": undecodableText (+ "statusCode")}
        Raise,    // throws `raise(undecodableText)`
    };
    enum class NonObject {
        AsUndecodable, // a list, text, number or null is treated as an undecodable body
        WrapAsData,    // {"status": "success", "data": value}
        PassThrough,   // DecodedReply::value holds it; the map stays empty
    };
    enum class Success {
        CallerDecides, // the family's callers test "statusCode" and "status" themselves
        StatusText,    // "status" == "success"
        SuccessFlag,   // "success" == true
        Either,        // either of the two
    };

    // Named in the log line of an undecodable reply (never the body: it may hold tokens).
    QString family;
    // Statuses whose body is decoded; empty: every status.
    QList<int> decodedStatuses;
    // Raised for a status outside decodedStatuses.
    QString unexpectedStatusText;
    Undecodable undecodable = Undecodable::ErrorMap;
    QString undecodableText;
    NonObject nonObject = NonObject::AsUndecodable;
    bool addStatusCode = true;
    Success success = Success::CallerDecides;
    // How this family raises its own errors (default: ReplyFormatError).
    void (*raise)(const QString &message) = nullptr;
    // Whether an undecodable body leaves a debug line (the parser's verdict,
    // never the body). Families whose failures are silent by design say no.
    bool logsUndecodable = true;
    // Whether an undecodable body's error map carries the parser's verdict
    // after undecodableText ("Failed to parse response: " + the verdict).
    bool appendsParseError = false;
    // Whether a decoded object is handed on as the JSON object itself
    // (DecodedReply::object) instead of a map: a family that passes replies
    // on as JSON need not convert every one there and back.
    bool keepsJsonObject = false;
};

struct DecodedReply
{
    int statusCode = 0;
    // The reply map the family hands on (the error map for an undecodable body).
    QVariantMap map;
    // A decoded object under keepsJsonObject (the map then stays empty).
    QJsonObject object;
    // A non-object body under NonObject::PassThrough.
    QVariant value;
    // False when the body could not be decoded (the map is the error map).
    bool decoded = false;
    // The policy's success test on the decoded map (false when undecoded).
    bool success = false;
};

class ReplyDecoder
{
public:
    static DecodedReply decode(const ReplyPolicy &policy, const HttpReply &reply);
    // The map alone: what most operations return.
    static QVariantMap map(const ReplyPolicy &policy, const HttpReply &reply) { return decode(policy, reply).map; }
    // The error map this policy gives for an undecodable body.
    static QVariantMap errorMap(const ReplyPolicy &policy, int statusCode, const QString &parseError = {});
    static bool isErrorMap(const ReplyPolicy &policy, const QVariantMap &map);
    [[noreturn]] static void raise(const ReplyPolicy &policy, const QString &message);
};

// Typed reads of a decoded map. Absent and null read the same; a value of
// another type raises ReplyFormatError naming the key, so a reply of the wrong
// shape ends as a failure with a clear message rather than as a default.
class ReplyReader
{
public:
    explicit ReplyReader(QVariantMap map, QString where = {});

    bool has(const QString &key) const; // present and not null

    QString text(const QString &key) const; // required
    std::optional<QString> optionalText(const QString &key) const;
    QString textOr(const QString &key, const QString &fallback) const;

    bool boolean(const QString &key) const;
    bool booleanOr(const QString &key, bool fallback) const;

    double number(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;
    double numberOr(const QString &key, double fallback) const;
    qint64 integerOr(const QString &key, qint64 fallback) const;

    ReplyReader object(const QString &key) const; // required object
    std::optional<ReplyReader> optionalObject(const QString &key) const;
    QVariantList list(const QString &key) const; // required list
    // A required list whose every entry is an object.
    QList<QVariantMap> objects(const QString &key) const;

    const QVariantMap &map() const { return m_map; }

private:
    [[noreturn]] void wrongType(const QString &key, const char *expected) const;
    [[noreturn]] void missing(const QString &key) const;
    QString name(const QString &key) const;

    QVariantMap m_map;
    QString m_where;
};
