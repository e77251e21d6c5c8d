/*
 * Turns an HTTP reply into a map, a JSON object or a bare value as a policy directs, then reads
 * the fields of such a map by strict type. Decoding checks the status first, parses the body,
 * takes the first form that both body and policy allow, and only then adds the status code and
 * judges success. A body that fits no form ends in the error map or in an exception. On the
 * reading side, absent and null are settled before the stored type is tested, and the type is
 * tested before any conversion. Failed reads throw with the field's path.
 */
#include "net/ReplyDecoder.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QJsonParseError>

#include <cmath>

namespace {

// Shared by the code that builds the error map and the code that recognises it, so the two must
// keep using the same keys.
const QString kStatus = QStringLiteral("status");
const QString kMessage = QStringLiteral("message");
const QString kStatusCode = QStringLiteral("statusCode");
const QString kData = QStringLiteral("data");

// Tests the stored type, not whether it converts: the text "42" would convert to a number but is
// refused here, as is a boolean. Int has to be accepted because decode() adds the status code as
// one.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Holds the rule for both overloads below, which differ only in how they find the two facts in a
// map or in a JSON object.
bool successOf(ReplyPolicy::Success test, bool byText, bool byFlag)
{
    switch (test) {
    case ReplyPolicy::Success::CallerDecides:
        return true;
    case ReplyPolicy::Success::StatusText:
        return byText;
    case ReplyPolicy::Success::SuccessFlag:
        return byFlag;
    case ReplyPolicy::Success::Either:
        return byText || byFlag;
    }
    // Reached only by a value outside the enumerators, which then counts as no success.
    return false;
}

bool successOf(ReplyPolicy::Success test, const QVariantMap &map)
{
    const QVariant status = map.value(kStatus);
    const QVariant flag = map.value(QStringLiteral("success"));
    // The type checks come before the conversions because QVariant converts freely: a "success"
    // field holding the text "true" would otherwise pass as the boolean.
    return successOf(test, status.typeId() == QMetaType::QString && status.toString() == QLatin1String("success"),
                     flag.typeId() == QMetaType::Bool && flag.toBool());
}

bool successOf(ReplyPolicy::Success test, const QJsonObject &object)
{
    // An absent key gives an undefined value, for which isBool() is false, so a missing flag reads
    // as not set.
    const QJsonValue flag = object.value(QStringLiteral("success"));
    return successOf(test, object.value(kStatus) == QLatin1String("success"), flag.isBool() && flag.toBool());
}

} // namespace

void ReplyDecoder::raise(const ReplyPolicy &policy, const QString &message)
{
    if (policy.raise)
        policy.raise(message);
    // Also reached when the policy's own function returns without throwing, which keeps the
    // promise that raise() never returns.
    throw ReplyFormatError(message);
}

QVariantMap ReplyDecoder::errorMap(const ReplyPolicy &policy, int statusCode, const QString &parseError)
{
    const QString message = policy.appendsParseError ? policy.undecodableText + parseError : policy.undecodableText;
    QVariantMap map{{kStatus, QStringLiteral("error")}, {kMessage, message}};
    if (policy.addStatusCode)
        map.insert(kStatusCode, statusCode);
    return map;
}

bool ReplyDecoder::isErrorMap(const ReplyPolicy &policy, const QVariantMap &map)
{
    const QString message = map.value(kMessage).toString();
    // With the parser's verdict appended the tail varies from reply to reply, so only the fixed
    // start can be compared.
    const bool ownMessage = policy.appendsParseError ? message.startsWith(policy.undecodableText)
                                                     : message == policy.undecodableText;
    // The exact size keeps out a server's error reply that carries further fields: with the status
    // code added, a map of four entries is not a match.
    return map.size() == (policy.addStatusCode ? 3 : 2) && map.value(kStatus) == QLatin1String("error")
        && ownMessage && (!policy.addStatusCode || map.contains(kStatusCode));
}

DecodedReply ReplyDecoder::decode(const ReplyPolicy &policy, const HttpReply &reply)
{
    DecodedReply decoded;
    decoded.statusCode = reply.statusCode;
    // Runs before any parsing, so the body of an unexpected status has no influence on what is
    // raised.
    if (!policy.decodedStatuses.isEmpty() && !policy.decodedStatuses.contains(reply.statusCode))
        raise(policy, policy.unexpectedStatusText);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    bool parsed = error.error == QJsonParseError::NoError && !document.isNull();
    const bool isObject = parsed && document.isObject();
    QJsonValue other;
    if (parsed && document.isArray()) {
        other = document.array();
    } else if (!parsed && !reply.body.trimmed().isEmpty()) {
        // A bare text, number or literal is JSON too, only not an object.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + reply.body + ']');
        // The size test rejects a body such as 1,2, which is valid only once wrapped, as a list of
        // two. A body of 42 becomes [42] and yields 42.
        if (wrapped.isArray() && wrapped.array().size() == 1) {
            parsed = true;
            other = wrapped.array().first();
        }
    }
    const bool isOtherJson = parsed && !isObject;

    // These two tell the steps after the branches which container was filled. Under PassThrough
    // both end up false, so the status code is added to neither.
    bool keepsMap = true;
    bool keepsObject = false;
    if (isObject && policy.keepsJsonObject) {
        decoded.object = document.object();
        keepsMap = false;
        keepsObject = true;
    } else if (isObject) {
        decoded.map = document.object().toVariantMap();
    } else if (isOtherJson && policy.nonObject == ReplyPolicy::NonObject::WrapAsData) {
        decoded.map = {{kStatus, QStringLiteral("success")}, {kData, other.toVariant()}};
    } else if (isOtherJson && policy.nonObject == ReplyPolicy::NonObject::PassThrough) {
        decoded.value = other.toVariant();
        keepsMap = false;
    } else {
        // Only the parser's verdict is logged, never the body.
        const QString verdict = parsed ? QStringLiteral("not a JSON object")
                                       : reply.body.isEmpty() ? QStringLiteral("empty body")
                                                              : error.errorString();
        if (policy.logsUndecodable)
            qDebug().noquote() << QStringLiteral("Failed to parse %1 reply: %2").arg(policy.family, verdict);
        if (policy.undecodable == ReplyPolicy::Undecodable::Raise)
            raise(policy, policy.appendsParseError ? policy.undecodableText + verdict : policy.undecodableText);
        // Returning here leaves both "decoded" and "success" false, even under CallerDecides,
        // which would otherwise report true.
        decoded.map = errorMap(policy, reply.statusCode, verdict);
        return decoded;
    }
    decoded.decoded = true;
    // Inserting replaces a "statusCode" the server sent itself, so the field holds the real HTTP
    // status.
    if (policy.addStatusCode && keepsMap)
        decoded.map.insert(kStatusCode, reply.statusCode);
    if (policy.addStatusCode && keepsObject)
        decoded.object.insert(kStatusCode, reply.statusCode);
    // A passed-through value is judged on its empty map: true under CallerDecides, false under the
    // other tests. A wrapped one passes StatusText through the "status" that was put in above.
    decoded.success = keepsObject ? successOf(policy.success, decoded.object) : successOf(policy.success, decoded.map);
    return decoded;
}

ReplyReader::ReplyReader(QVariantMap map, QString where) : m_map(std::move(map)), m_where(std::move(where)) {}

QString ReplyReader::name(const QString &key) const
{
    // With m_where "data" and key "id" this gives "data.id" in quotes, and "id" alone at the top
    // level.
    return m_where.isEmpty() ? u'"' + key + u'"' : u'"' + m_where + u'.' + key + u'"';
}

void ReplyReader::wrongType(const QString &key, const char *expected) const
{
    throw ReplyFormatError(QStringLiteral("reply field %1 is not %2").arg(name(key), QLatin1String(expected)));
}

void ReplyReader::missing(const QString &key) const
{
    throw ReplyFormatError(QStringLiteral("reply field %1 is missing").arg(name(key)));
}

bool ReplyReader::has(const QString &key) const
{
    const QVariant value = m_map.value(key);
    return value.isValid() && !value.isNull();
}

std::optional<QString> ReplyReader::optionalText(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QVariant value = m_map.value(key);
    if (value.typeId() != QMetaType::QString)
        wrongType(key, "text");
    return value.toString();
}

QString ReplyReader::text(const QString &key) const
{
    const auto value = optionalText(key);
    if (!value)
        missing(key);
    return *value;
}

QString ReplyReader::textOr(const QString &key, const QString &fallback) const
{
    // The fallback stands in for an absent or null field only; a value of another type still
    // throws.
    return optionalText(key).value_or(fallback);
}

bool ReplyReader::booleanOr(const QString &key, bool fallback) const
{
    if (!has(key))
        return fallback;
    const QVariant value = m_map.value(key);
    if (value.typeId() != QMetaType::Bool)
        wrongType(key, "true or false");
    return value.toBool();
}

bool ReplyReader::boolean(const QString &key) const
{
    if (!has(key))
        missing(key);
    // The false is never used as a fallback, since has() has just confirmed a value.
    return booleanOr(key, false);
}

std::optional<double> ReplyReader::optionalNumber(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QVariant value = m_map.value(key);
    if (!isNumber(value))
        wrongType(key, "a number");
    return value.toDouble();
}

double ReplyReader::number(const QString &key) const
{
    const auto value = optionalNumber(key);
    if (!value)
        missing(key);
    return *value;
}

double ReplyReader::numberOr(const QString &key, double fallback) const
{
    return optionalNumber(key).value_or(fallback);
}

qint64 ReplyReader::integerOr(const QString &key, qint64 fallback) const
{
    const auto value = optionalNumber(key);
    if (!value)
        return fallback;
    // Beyond 2^53 a double no longer holds whole numbers exactly.
    if (std::trunc(*value) != *value || std::abs(*value) > 9007199254740992.0)
        wrongType(key, "a whole number");
    // The range check above must come first: converting a double that qint64 cannot hold is
    // undefined. So 3.0 gives 3, while 3.5 has already thrown.
    return qint64(*value);
}

std::optional<ReplyReader> ReplyReader::optionalObject(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QVariant value = m_map.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        wrongType(key, "an object");
    // The nested reader carries the path down, so an error two levels deep names the whole way to
    // the field.
    return ReplyReader(value.toMap(), m_where.isEmpty() ? key : m_where + u'.' + key);
}

ReplyReader ReplyReader::object(const QString &key) const
{
    auto value = optionalObject(key);
    if (!value)
        missing(key);
    return *value;
}

QVariantList ReplyReader::list(const QString &key) const
{
    // An empty list passes; only an absent or null one is missing.
    if (!has(key))
        missing(key);
    const QVariant value = m_map.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        wrongType(key, "a list");
    return value.toList();
}

QList<QVariantMap> ReplyReader::objects(const QString &key) const
{
    QList<QVariantMap> entries;
    for (const QVariant &entry : list(key)) {
        // One entry of another type fails the whole read, and the error names the list, not the
        // entry's position.
        if (entry.typeId() != QMetaType::QVariantMap)
            wrongType(key, "a list of objects");
        entries.append(entry.toMap());
    }
    return entries;
}
