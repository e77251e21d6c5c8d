#pragma once

#include "api/ApiResult.h"
#include "api/KycStatus.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <stdexcept>

// An unexpected reply of the identity-check interface. Its text reads
// "Exception: " and the message, the form every caller shows.
class KycError : public std::runtime_error
{
public:
    explicit KycError(const QString &message);
};

// The backend's identity-check (KYC) interface: the status document and the
// start of a hosted verification session. Requests carry the access token.
class KycApi
{
public:
    // The API base URL followed by "/kyc".
    static QString baseUrl();

    // The status envelope. Any status other than 200, or a body that is not a
    // JSON object, raises KycError.
    static QCoro::Task<QVariantMap> getKycStatus();

    // Starts a user verification session (the backend charges the fee). A
    // refusal with 400 is handed back like a 200 so that its "message" reaches
    // the user; any other status raises KycError.
    static QCoro::Task<QVariantMap> initiateVerification();

    // The same two requests as their callers read them (see ApiResult).
    // The status document; a refusal when the reply does not say success,
    // a failure when it raised (its text, "Exception: ...").
    static QCoro::Task<ApiResult<KycStatus>> status();
    // The address of the hosted verification page (empty when the reply
    // names none). A reply that does not say success, or says it without a
    // session object, is a refusal with the reply's message.
    static QCoro::Task<ApiResult<QString>> start();
};
