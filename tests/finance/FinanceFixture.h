#pragma once

#include "../sync/SyncFixture.h"

#include "shell/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/RouteTable.h"
#include "ui/ToastHelper.h"

// A signed-in member of "biz-1" with a real database, the application's
// routes on a page stack that has a first page (so pages can pop with a
// result), and every notice as "Title / message".
struct FinanceFixture : SyncFixture
{
    QStringList notices;
    QMetaObject::Connection recording;

    FinanceFixture() : SyncFixture(false)
    {
        auto routes = AppRoutes::factories();
        // The hosted payment page stands in as a placeholder where the
        // orders folder has not registered its own.
        if (!routes.contains(QStringLiteral("/payment-page"))) {
            RouteTable table;
            table.add(placeholderRoute(QStringLiteral("/payment-page"), Navigator::Transition::Fade));
            routes.insert(table.factories());
        }
        Navigator::instance().setRoutes(routes);
        Navigator::instance().reset();
        Navigator::instance().push(QStringLiteral("/business-sub-order-detail"));
        ToastHelper::instance().clear();
        recording = QObject::connect(&ToastHelper::instance(), &ToastHelper::posted,
                                     [this](const QString &title, const QString &message) {
                                         notices << title + QStringLiteral(" / ") + message;
                                     });
    }

    ~FinanceFixture()
    {
        QObject::disconnect(recording);
        Navigator::instance().reset();
    }

    LocalListing listing(const QString &id, const QString &business = QStringLiteral("biz-1"))
    {
        LocalListing row;
        row.id = id;
        row.businessId = business;
        row.itemType = QStringLiteral("PRODUCT");
        row.pricingModel = QStringLiteral("FIXED");
        row.name = QStringLiteral("Item ") + id;
        row.sellingPrice = 1000;
        row.mediaUrls = QStringLiteral("[]");
        row.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
        row.updatedAt = row.createdAt;
        return row;
    }
    void store(const LocalListing &row) { syncAwait(db.insertOrReplace(db.listings(), row)); }
};
