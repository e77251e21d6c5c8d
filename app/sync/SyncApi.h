#pragma once

#include "sync/Payload.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "net/ApiClient.h"

// The REST requests of the sync engine: one queued record, the ledger push,
// the delta of one entity and one media upload. Every request is
// authenticated. The record requests and the delta raise NetworkError when
// they cannot be sent.
class SyncApi
{
public:
    static QCoro::Task<QJsonObject> postRecord(QString endpoint, OrderedJson body);
    static QCoro::Task<QJsonObject> putRecord(QString endpoint, QString id, OrderedJson body);
    static QCoro::Task<QJsonObject> deleteRecord(QString endpoint, QString id);
    // The same, with the transport status beside the reply map: a delete
    // answered 404 has nothing left to delete.
    static QCoro::Task<std::pair<int, QJsonObject>> deleteRecordWithStatus(QString endpoint, QString id);
    static QCoro::Task<QJsonObject> pushLedger(QList<Payload> entries);
    // The same request, the reply as the backend gave it.
    static QCoro::Task<ApiResponse> sendLedger(QList<Payload> entries);
    // serverDate, when given, receives the server's clock at its answer.
    static QCoro::Task<QJsonObject> getDelta(QString endpoint, std::optional<QString> cursor,
                                             std::optional<QDateTime> *serverDate = nullptr);
    // The address of the stored file, or nothing: a refusal, an unreadable file
    // and an unsent request all give nothing.
    static QCoro::Task<std::optional<QString>> uploadMedia(QString filePath);

    // The sync family's reply map: an object as the backend wrote it whatever
    // the status; any other JSON value wrapped as a success with "statusCode";
    // an undecodable body an error with "statusCode".
    static QJsonObject _processResponse(const ApiResponse &response);

    // The address of an endpoint path (which may hold "/", as "staff/resend").
    static QString endpointUrl(const QString &endpoint);
    // Sync requests give up after 60 s without progress, or 5 min in all (a
    // failed send: the row or the cursor stays, and the next pass runs).
    static HttpOptions requestOptions();
    // A JSON request of the sync family, with its limits.
    static QCoro::Task<ApiResponse> send(QByteArray verb, QString url, std::optional<JsonBody> body = std::nullopt);
};
