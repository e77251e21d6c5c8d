/*
 * Sends the dispute requests as authenticated POSTs with JSON bodies and offers each one in two
 * layers. The lower calls build the body and address, go through the shared post() and give back
 * the decoded reply map. The upper calls wrap those and turn the map, or the error raised on the
 * way, into an ApiResult. A blank dispute id is answered locally with an error map shaped like a
 * backend reply, so the upper layer needs no case of its own for it.
 */
#include "api/DisputesApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <stdexcept>

namespace {

const ReplyPolicy &policy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("disputes"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

// The id is passed through pathSegment() but the tail is appended as it stands, so the tail must
// bring its own slash: id "7" with "/escalate" ends in "/disputes/7/escalate".
QString dispute(const QString &id, const char *tail)
{
    return AppConfig::apiUrl() + QStringLiteral("/disputes/") + ApiClient::pathSegment(id) + QLatin1String(tail);
}

// Both parameters are taken by value because the callers return this task without awaiting it:
// their local body is gone by the time the request completes, while the copies live in the
// coroutine's frame.
QCoro::Task<QVariantMap> post(QString url, OrderedJson body)
{
    const ApiResponse response = co_await ApiClient::post(std::move(url), true, JsonBody(body));
    co_return ReplyDecoder::map(policy(), response);
}

// No id names no dispute: nothing to ask the backend.
QCoro::Task<QVariantMap> noDispute()
{
    co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("error")},
                          {QStringLiteral("message"), QStringLiteral("Dispute not found")}};
}

} // namespace

OrderedJson DisputeEvidence::toWire() const
{
    OrderedJson item;
    item.add(QStringLiteral("type"), type);
    if (isText()) {
        item.add(QStringLiteral("content"), content);
    } else {
        // A local path must never reach the backend in place of an address.
        if (!url || url->isEmpty())
            throw std::logic_error("evidence file sent before its upload");
        // The check above covers both an absent and an empty url, so the dereference here has a
        // value.
        item.add(QStringLiteral("url"), *url);
    }
    return item;
}

QString DisputeEvidence::fileTypeOf(const QString &path)
{
    // The directories are cut off first, so that a dot in a folder name is not taken for an
    // extension: "/a.pdf/clip" leaves "clip", which has no dot and gives "video". A path without a
    // slash is kept whole, since lastIndexOf() gives -1 and the cut starts at 0.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    return extension.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? QStringLiteral("pdf")
                                                                               : QStringLiteral("video");
}

QCoro::Task<QVariantMap> DisputesApi::initiateDispute(QList<OrderedJson> evidence, QString subOrderId)
{
    OrderedJson body;
    body.add(QStringLiteral("sub_order_id"), subOrderId).add(QStringLiteral("evidence"), evidence);
    return post(AppConfig::apiUrl() + QStringLiteral("/disputes/initiate"), body);
}

QCoro::Task<QVariantMap> DisputesApi::submitEvidence(QString disputeId, QList<OrderedJson> evidence)
{
    OrderedJson body;
    body.add(QStringLiteral("evidence"), evidence);
    // The trimming serves this test alone; an id that passes goes into the path as it was given.
    if (disputeId.trimmed().isEmpty())
        return noDispute();
    return post(dispute(disputeId, "/evidence"), body);
}

QCoro::Task<QVariantMap> DisputesApi::escalateDispute(QString disputeId)
{
    if (disputeId.trimmed().isEmpty())
        return noDispute();
    return post(dispute(disputeId, "/escalate"), OrderedJson{});
}

QCoro::Task<ApiResult<QVariant>> DisputesApi::initiate(QList<OrderedJson> evidence, QString subOrderId)
{
    return ApiReplies::settle(initiateDispute(std::move(evidence), std::move(subOrderId)));
}

QCoro::Task<ApiResult<QVariant>> DisputesApi::addEvidence(QString disputeId, QList<OrderedJson> evidence)
{
    return ApiReplies::settle(submitEvidence(std::move(disputeId), std::move(evidence)));
}

QCoro::Task<ApiResult<bool>> DisputesApi::escalate(QString disputeId)
{
    // The whole reply map is fetched first, because the type of "message" has to be checked before
    // read() judges the reply.
    const ApiResult<QVariantMap> reply = co_await ApiReplies::fetched(escalateDispute(std::move(disputeId)));
    if (!reply.ok())
        co_return ApiResult<bool>::sameAs(reply);
    const QVariant message = reply.value().value(QStringLiteral("message"));
    // An absent or null message passes. A reply such as {"status": "success", "message": 5} ends
    // here as a failure, although its status says success.
    if (message.isValid() && !message.isNull() && message.typeId() != QMetaType::QString)
        co_return ApiResult<bool>::failure(QStringLiteral("unreadable reply"));
    const ApiResult<QVariant> answer = ApiReplies::read(reply.value());
    if (!answer.ok())
        co_return ApiResult<bool>::sameAs(answer);
    // The value carries nothing beyond the success itself; whatever data the reply held is
    // dropped.
    co_return ApiResult<bool>::success(true);
}
