#pragma once

#include "api/ApiResult.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

#include <exception>
#include <type_traits>

struct ReplyPolicy;

// How the families of this floor turn a decoded reply into an ApiResult: the
// one place, with net's decoder, that reads a reply's "status", "data" and
// "message".
namespace ApiReplies {

// A decoded reply map. "status" == "success" gives its "data" (invalid when
// absent); the family's own error map for a body it could not decode is a
// failure with that text; anything else is a refusal with the map's
// "statusCode" (0 when the family adds none), its "message" when that is a
// non-empty text and its "code" when that is a text.
ApiResult<QVariant> read(const QVariantMap &reply, const ReplyPolicy *policy = nullptr);
// A reply a family hands on as any JSON value: a map is read as above, any
// other value is a failure ("Invalid response format").
ApiResult<QVariant> readValue(const QVariant &reply, const ReplyPolicy *policy = nullptr);

// The value as a list whose every entry is an object; anything else is a failure.
ApiResult<QVariantList> objects(const ApiResult<QVariant> &result);
// The value as an object; anything else is a failure.
ApiResult<QVariantMap> object(const ApiResult<QVariant> &result);

// The value as a list as it is; any other value is an empty list.
ApiResult<QVariantList> list(const ApiResult<QVariant> &result);
// The value as a list, keeping only its entries that are objects; a value
// that is not a list is a failure.
ApiResult<QVariantList> records(const ApiResult<QVariant> &result);

// An action's answer: on success its value is the reply's "message" when
// that is text (empty otherwise), for the screen's notice; else as read().
ApiResult<QString> acknowledgement(const QVariantMap &reply, const ReplyPolicy *policy = nullptr);

// Awaits a call of a family; what it raises (a request not sent, a reply of
// the wrong shape) becomes a failure with the error's text.
template<class Reply>
QCoro::Task<ApiResult<QVariant>> settle(QCoro::Task<Reply> call, const ReplyPolicy *policy = nullptr)
{
    try {
        const Reply reply = co_await std::move(call);
        if constexpr (std::is_same_v<Reply, QVariantMap>)
            co_return read(reply, policy);
        else if constexpr (std::is_same_v<Reply, QJsonObject>)
            co_return read(reply.toVariantMap(), policy);
        else
            co_return readValue(reply, policy);
    } catch (const std::exception &error) {
        co_return ApiResult<QVariant>::failure(QString::fromUtf8(error.what()));
    }
}

// Awaits a call of a family and hands on its reply as it came; what it
// raises becomes a failure with the error's text.
template<class Reply>
QCoro::Task<ApiResult<Reply>> fetched(QCoro::Task<Reply> call)
{
    try {
        co_return ApiResult<Reply>::success(co_await std::move(call));
    } catch (const std::exception &error) {
        co_return ApiResult<Reply>::failure(QString::fromUtf8(error.what()));
    }
}

// Awaits an action of a family and reads its answer as acknowledgement()
// does; what it raises becomes a failure with the error's text.
inline QCoro::Task<ApiResult<QString>> acknowledged(QCoro::Task<QVariantMap> call, const ReplyPolicy *policy = nullptr)
{
    const ApiResult<QVariantMap> reply = co_await fetched(std::move(call));
    if (!reply.ok())
        co_return ApiResult<QString>::sameAs(reply);
    co_return acknowledgement(reply.value(), policy);
}

} // namespace ApiReplies
