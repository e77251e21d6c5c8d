/*
 * Turns decoded reply maps into ApiResult values and then narrows those values to the shape a
 * caller wants. The status check sits in read(), which readValue() and acknowledgement() both go
 * through. The narrowing functions take its result: they hand a refusal or failure on unchanged
 * and look at the value's type only after success. They differ in how strict they are about a
 * value of the wrong shape. Nothing is kept between calls.
 */
#include "api/ApiReplies.h"

#include "net/ReplyDecoder.h"

namespace {

const QString kStatus = QStringLiteral("status");
const QString kData = QStringLiteral("data");
const QString kMessage = QStringLiteral("message");
const QString kInvalid = QStringLiteral("Invalid response format");

} // namespace

namespace ApiReplies {

ApiResult<QVariant> read(const QVariantMap &reply, const ReplyPolicy *policy)
{
    // Success is settled first, so a "message" sent along with it is not looked at here. Absent
    // "data" gives an invalid QVariant, which is still a success.
    if (reply.value(kStatus).toString() == QLatin1String("success"))
        return ApiResult<QVariant>::success(reply.value(kData));
    const QVariant message = reply.value(kMessage);
    const QString text = message.typeId() == QMetaType::QString ? message.toString() : QString();
    // Without a policy this branch cannot be taken, and every reply that is not a success becomes
    // a refusal.
    if (policy && ReplyDecoder::isErrorMap(*policy, reply))
        return ApiResult<QVariant>::failure(text);
    const QVariant code = reply.value(QStringLiteral("code"));
    // toInt() gives 0 for an absent "statusCode".
    return ApiResult<QVariant>::refusal(reply.value(QStringLiteral("statusCode")).toInt(), text,
                                        code.typeId() == QMetaType::QString ? code.toString() : QString());
}

ApiResult<QVariant> readValue(const QVariant &reply, const ReplyPolicy *policy)
{
    if (reply.typeId() != QMetaType::QVariantMap)
        return ApiResult<QVariant>::failure(kInvalid);
    return read(reply.toMap(), policy);
}

ApiResult<QVariantList> objects(const ApiResult<QVariant> &result)
{
    // sameAs() knows only refusals and failures: given a value it would make a failure with empty
    // text, so ok() has to be tested first.
    if (!result.ok())
        return ApiResult<QVariantList>::sameAs(result);
    if (result.value().typeId() != QMetaType::QVariantList)
        return ApiResult<QVariantList>::failure(kInvalid);
    const QVariantList list = result.value().toList();
    // One wrong entry fails the whole list: [{}, 3] is a failure here, while records() keeps the
    // {}. An empty list passes.
    for (const QVariant &entry : list) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return ApiResult<QVariantList>::failure(kInvalid);
    }
    return ApiResult<QVariantList>::success(list);
}

ApiResult<QVariantList> list(const ApiResult<QVariant> &result)
{
    if (!result.ok())
        return ApiResult<QVariantList>::sameAs(result);
    // No type check: absent or null "data" ends as an empty list and still counts as success.
    return ApiResult<QVariantList>::success(result.value().toList());
}

ApiResult<QVariantList> records(const ApiResult<QVariant> &result)
{
    if (!result.ok())
        return ApiResult<QVariantList>::sameAs(result);
    if (result.value().typeId() != QMetaType::QVariantList)
        return ApiResult<QVariantList>::failure(kInvalid);
    QVariantList list;
    for (const QVariant &entry : result.value().toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            list.append(entry);
    }
    return ApiResult<QVariantList>::success(list);
}

ApiResult<QVariantMap> object(const ApiResult<QVariant> &result)
{
    if (!result.ok())
        return ApiResult<QVariantMap>::sameAs(result);
    // Absent "data" fails too, since an invalid QVariant is not a map.
    if (result.value().typeId() != QMetaType::QVariantMap)
        return ApiResult<QVariantMap>::failure(kInvalid);
    return ApiResult<QVariantMap>::success(result.value().toMap());
}

ApiResult<QString> acknowledgement(const QVariantMap &reply, const ReplyPolicy *policy)
{
    const ApiResult<QVariant> result = read(reply, policy);
    if (!result.ok())
        return ApiResult<QString>::sameAs(result);
    // The result holds "data", so the message has to come from the reply itself.
    const QVariant message = reply.value(kMessage);
    return ApiResult<QString>::success(message.typeId() == QMetaType::QString ? message.toString() : QString());
}

} // namespace ApiReplies
