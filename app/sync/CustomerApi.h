#pragma once

#include "net/ApiClient.h"
#include "sync/Payload.h"

#include <QString>

#include <QCoroTask>

// The business-customer endpoints. Replies are handed back as received
// (status and body): the customer family's replies carry a boolean "success"
// that CustomerService reads itself. Raises NetworkError when a request
// cannot be sent.
class CustomerApi
{
public:
    static QCoro::Task<ApiResponse> syncCustomers(OrderedJson body);
    static QCoro::Task<ApiResponse> addRegisteredUser(QString userId);
    // The query is trimmed and percent-encoded.
    static QCoro::Task<ApiResponse> searchUsers(QString query);
};
