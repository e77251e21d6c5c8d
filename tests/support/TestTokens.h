#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A JSON Web Token with the given payload, as the backend issues them (the
// signature is not checked by the client, so any will do).
inline QString makeJwt(const QJsonObject &payload)
{
    const QByteArray encoded = QJsonDocument(payload).toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.%1.c2lnbmF0dXJl").arg(QString::fromLatin1(encoded));
}

// A token whose "exp" lies the given number of seconds after nowMs.
inline QString makeJwtExpiringIn(qint64 nowMs, qint64 seconds, QJsonObject claims = {})
{
    claims.insert(QStringLiteral("exp"), nowMs / 1000 + seconds);
    return makeJwt(claims);
}

// A token that outlives any test run ("exp" is 2100-01-01), for tests that
// want a signed-in session without caring about time.
inline QString makeLongLivedJwt(QJsonObject claims = {})
{
    claims.insert(QStringLiteral("exp"), 4102444800.0);
    return makeJwt(claims);
}
