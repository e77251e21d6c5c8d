#pragma once

#include "api/ApiResult.h"
#include "core/JsonWriter.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

// One piece of evidence gathered by a dispute screen before it is sent.
struct DisputeEvidence
{
    QString type;    // "text", "image", "video" or "pdf"
    QString content; // the text (trimmed), or the local file's full path
    std::optional<QString> url; // set once the file is uploaded; never for text

    bool isText() const { return type == QLatin1String("text"); }
    // {"type": "text", "content"} or {"type", "url"}: never a local path.
    // A file item must have its url.
    OrderedJson toWire() const;
    // "pdf" when the name after its last "." is pdf in any letter case, else "video".
    static QString fileTypeOf(const QString &path);
};

// Opening a dispute, adding evidence to one, escalating one. Each sends one
// authenticated POST; a body that is not a JSON object gives {"status":
// "error", "message": "Invalid response format"}; a request that cannot be
// sent raises NetworkError.
class DisputesApi
{
public:
    static QCoro::Task<QVariantMap> initiateDispute(QList<OrderedJson> evidence, QString subOrderId);
    static QCoro::Task<QVariantMap> submitEvidence(QString disputeId, QList<OrderedJson> evidence);
    // Sends {} (an empty object, not an empty body).
    static QCoro::Task<QVariantMap> escalateDispute(QString disputeId);

    // The same operations as their callers read them (see ApiResult).
    static QCoro::Task<ApiResult<QVariant>> initiate(QList<OrderedJson> evidence, QString subOrderId);
    static QCoro::Task<ApiResult<QVariant>> addEvidence(QString disputeId, QList<OrderedJson> evidence);
    // Hands the dispute to a person at the backend. A reply whose "message"
    // is neither text nor null is unreadable: a failure, as an unsent request.
    static QCoro::Task<ApiResult<bool>> escalate(QString disputeId);
};
