#pragma once

#include "api/ApiResult.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

// The REST side of chat. Every request carries the token; the reply object
// is handed on whatever the HTTP status (callers test "status"). A body that
// is not a JSON object raises ReplyFormatError, and a request that cannot be
// sent raises NetworkError.
class ChatApi
{
public:
    // The conversation between the signed-in user and a business (buyer
    // side) or a user (business side); "data"."id" is its id. Sends only the
    // keys given ({} when neither is).
    static QCoro::Task<QVariantMap> initiateConversation(std::optional<QString> businessId = std::nullopt,
                                                         std::optional<QString> userId = std::nullopt);
    // The conversation id of an initiateConversation reply ("data"."id").
    // Raises ReplyFormatError when it has none: a conversation screen never
    // opens without its conversation.
    static QString conversationIdOf(const QVariantMap &reply);
    static QCoro::Task<QVariantMap> getUserConversations();
    static QCoro::Task<QVariantMap> getBusinessConversations();
    static QCoro::Task<QVariantMap> getConversationMessages(QString conversationId);
    static QCoro::Task<QVariantMap> sendMessage(QString conversationId, QString content);

    // The same operations as their callers read them (see ApiResult).
    // The id of the conversation the backend opened; a reply that names none
    // is a failure.
    static QCoro::Task<ApiResult<QString>> start(std::optional<QString> businessId = std::nullopt,
                                                 std::optional<QString> userId = std::nullopt);
    // The same reading of an initiateConversation reply already in hand.
    static ApiResult<QString> conversationOf(const QVariantMap &reply);
    // The conversations of the business (business side) or of the user.
    static QCoro::Task<ApiResult<QVariantList>> conversations(bool business);
    static QCoro::Task<ApiResult<QVariantList>> messages(QString conversationId);
    // The message as the backend stored it.
    static QCoro::Task<ApiResult<QVariantMap>> send(QString conversationId, QString content);
};
