/*
 * Sends the chat requests and offers their replies both as maps and as typed results. The map
 * functions decode under a policy that raises on anything but a JSON object, and the typed
 * functions pass those calls to ApiReplies, which turns them into results. Starting a conversation
 * takes one more step, in which the new conversation's id is taken out of the reply. That id is
 * what reading and sending messages need; the policy is the only state kept here.
 */
#include "api/ChatApi.h"

#include "api/ApiReplies.h"
#include "core/JsonWriter.h"
#include "core/PayloadLog.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QDebug>

namespace {

// No error map of its own: anything but an object raises.
const ReplyPolicy &policy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("chat"),
        .undecodable = ReplyPolicy::Undecodable::Raise,
        .undecodableText = QStringLiteral("Invalid chat reply: not a JSON object"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

QString api(const QString &path)
{
    return AppConfig::apiUrl() + path;
}

// Shaped like a backend error reply, so callers handle a blank id the same way as a refused
// request.
QVariantMap noConversation()
{
    return QVariantMap{{QStringLiteral("status"), QStringLiteral("error")},
                       {QStringLiteral("message"), QStringLiteral("Conversation not found")}};
}

QString messagesOf(const QString &conversationId)
{
    return api(QStringLiteral("/chat/conversations/") + ApiClient::pathSegment(conversationId)
               + QStringLiteral("/messages"));
}

} // namespace

QCoro::Task<QVariantMap> ChatApi::initiateConversation(std::optional<QString> businessId, std::optional<QString> userId)
{
    OrderedJson body;
    // An id that is not given leaves its key out of the body; with neither given, the body has no
    // keys.
    if (businessId)
        body.add(QStringLiteral("business_id"), *businessId);
    if (userId)
        body.add(QStringLiteral("user_id"), *userId);
    const ApiResponse response = co_await ApiClient::post(api(QStringLiteral("/chat/initiate")), true, JsonBody(body));
    // Logged before decoding, so that a reply the decoder raises on can still be seen. At most the
    // first 2000 bytes are written, which may cut a character in the log but leaves the reply
    // itself whole.
    qCDebug(lcPayload).noquote() << "Chat initiate reply:" << response.statusCode
                                 << QString::fromUtf8(response.body.left(2000));
    co_return ReplyDecoder::map(policy(), response);
}

// Raises on an empty id instead of returning it, because getConversationMessages and sendMessage
// would answer such an id with "Conversation not found" and hide the real cause.
QString ChatApi::conversationIdOf(const QVariantMap &reply)
{
    const QString id = ReplyReader(reply).object(QStringLiteral("data")).text(QStringLiteral("id"));
    if (id.isEmpty())
        throw ReplyFormatError(QStringLiteral("reply field data.id is empty"));
    return id;
}

QCoro::Task<QVariantMap> ChatApi::getUserConversations()
{
    const ApiResponse response = co_await ApiClient::get(api(QStringLiteral("/chat/user/conversations")), true);
    co_return ReplyDecoder::map(policy(), response);
}

QCoro::Task<QVariantMap> ChatApi::getBusinessConversations()
{
    const ApiResponse response = co_await ApiClient::get(api(QStringLiteral("/chat/business/conversations")), true);
    co_return ReplyDecoder::map(policy(), response);
}

QCoro::Task<QVariantMap> ChatApi::getConversationMessages(QString conversationId)
{
    // No id names no conversation: nothing to ask the backend.
    if (conversationId.trimmed().isEmpty())
        co_return noConversation();
    const ApiResponse response = co_await ApiClient::get(messagesOf(conversationId), true);
    co_return ReplyDecoder::map(policy(), response);
}

QCoro::Task<QVariantMap> ChatApi::sendMessage(QString conversationId, QString content)
{
    // The same guard as for reading: a blank id, such as one of spaces alone, is answered here and
    // no message is sent.
    if (conversationId.trimmed().isEmpty())
        co_return noConversation();
    const ApiResponse response = co_await ApiClient::post(messagesOf(conversationId), true,
                                                          JsonBody(QVariantMap{{QStringLiteral("content"), content}}));
    co_return ReplyDecoder::map(policy(), response);
}

QCoro::Task<ApiResult<QVariantList>> ChatApi::conversations(bool business)
{
    // Just the chosen branch of the conditional is evaluated, so one request is sent, for the
    // business or for the user.
    co_return ApiReplies::list(
        co_await ApiReplies::settle(business ? getBusinessConversations() : getUserConversations()));
}

QCoro::Task<ApiResult<QVariantList>> ChatApi::messages(QString conversationId)
{
    // A blank id takes this path too: the local error map is settled and read like a reply from
    // the backend.
    co_return ApiReplies::list(co_await ApiReplies::settle(getConversationMessages(std::move(conversationId))));
}

QCoro::Task<ApiResult<QVariantMap>> ChatApi::send(QString conversationId, QString content)
{
    co_return ApiReplies::object(
        co_await ApiReplies::settle(sendMessage(std::move(conversationId), std::move(content))));
}

// Kept apart from start so that a reply already at hand can be read without sending a request.
ApiResult<QString> ChatApi::conversationOf(const QVariantMap &reply)
{
    // The status is read before the id, since an error reply without data.id would otherwise be
    // reported as a missing field and lose the backend's message.
    const ApiResult<QVariant> answer = ApiReplies::read(reply);
    if (!answer.ok())
        return ApiResult<QString>::sameAs(answer);
    try {
        // conversationIdOf raises when it finds no usable id; the catch turns that into a failure
        // with the exception's text, so this function's callers get a result.
        return ApiResult<QString>::success(conversationIdOf(reply));
    } catch (const std::exception &error) {
        return ApiResult<QString>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<QString>> ChatApi::start(std::optional<QString> businessId, std::optional<QString> userId)
{
    // The reply is fetched as a whole map because conversationOf needs both its status and its
    // data.
    const ApiResult<QVariantMap> reply =
        co_await ApiReplies::fetched(initiateConversation(std::move(businessId), std::move(userId)));
    if (!reply.ok())
        co_return ApiResult<QString>::sameAs(reply);
    co_return conversationOf(reply.value());
}
