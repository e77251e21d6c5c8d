#pragma once

#include "api/ApiResult.h"
#include "core/Money.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

struct HttpReply;
struct ReplyPolicy;

// A range's first page of sales and the range's figures, as "data" sends
// them: "items" (each an object, handed on as sent) and "metrics".
struct SalesPage
{
    QList<QVariantMap> sales;
    Money totalSales; // "total_sales", minor units (required)
    Money totalProfit; // "total_profit" (required)
    Money totalCommission; // "total_commission"; zero when absent
    int orderCount = 0; // "order_count", a whole number (required)
};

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

    // The same page as its caller reads it (see ApiResult): a field missing
    // or of the wrong kind fails, as does a request not sent.
    static QCoro::Task<ApiResult<SalesPage>> sales(std::optional<QString> start, std::optional<QString> end);

    static QVariantMap processResponse(const HttpReply &reply);
    static const ReplyPolicy &policy();
};
