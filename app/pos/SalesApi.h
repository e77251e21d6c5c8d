#pragma once

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

struct HttpReply;
struct ReplyPolicy;

// The sales service: the first page of a range's sales and its totals.
// A JSON object reply is handed on as it came, whatever the status; any
// other JSON value becomes {"status": "success", "data": value, "statusCode"};
// a body that is not JSON {"status": "error", "message": "Invalid response
// format", "statusCode"}. A request that cannot be sent raises NetworkError.
class SalesApi
{
public:
    // GET "/business-orders/sales?page=1&limit=10&start_date=…&end_date=…",
    // each bound only when given, as ISO-8601 text; the end is exclusive.
    static QCoro::Task<QVariantMap> fetchSales(std::optional<QString> start, std::optional<QString> end);

    static QVariantMap processResponse(const HttpReply &reply);
    static const ReplyPolicy &policy();
};
