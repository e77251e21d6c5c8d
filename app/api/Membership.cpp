/*
 * Reads the memberships reply and its entries. listOf checks the outer shape and hands on raw
 * entries, and from turns one such entry into a Membership, tolerating missing fields.
 */
#include "api/Membership.h"

#include "api/ApiReplies.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariantMap>

namespace {

QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

Membership Membership::from(const QVariant &record)
{
    const QVariantMap map = record.typeId() == QMetaType::QVariantMap ? record.toMap() : QVariantMap();
    Membership membership;
    membership.businessId = map.value(QStringLiteral("business_id")).toString();
    const QVariant name = map.value(QStringLiteral("name"));
    // Guarded so that a null name stays unset instead of becoming an empty text.
    if (name.isValid() && !name.isNull())
        membership.name = name.toString();
    membership.role = textOf(map, QStringLiteral("role"));
    const QVariant active = map.value(QStringLiteral("is_active"));
    // The type is tested as well as the value, so a 0 or the text "false" still counts as active.
    membership.active = !(active.typeId() == QMetaType::Bool && !active.toBool());
    return membership;
}

ApiResult<QVariantList> Membership::listOf(const QJsonValue &reply)
{
    if (reply.isArray())
        return ApiResult<QVariantList>::success(reply.toArray().toVariantList());
    // Neither list nor object: there is no status or message to report, hence 0 and an empty text.
    if (!reply.isObject())
        return ApiResult<QVariantList>::refusal(0, {});
    const ApiResult<QVariant> read = ApiReplies::read(reply.toObject().toVariantMap());
    // A success without a usable "data" joins the refusals here, keeping the status and message
    // that were read.
    if (!read.ok() || !read.value().isValid() || read.value().isNull())
        return ApiResult<QVariantList>::refusal(read.status(), read.message());
    if (read.value().typeId() != QMetaType::QVariantList)
        return ApiResult<QVariantList>::failure(QStringLiteral("\"data\" is not a list"));
    return ApiResult<QVariantList>::success(read.value().toList());
}
