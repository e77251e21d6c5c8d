#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Every global category the marketplace home holds, as a grid of tiles with
// a filter on category and subcategory names. Sends no request of its own.
class MarketplaceAllCategoriesController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    // "loading", "none" (no categories), "nomatch" or "grid".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The tiles that pass the filter: {"id", "name", "icon", "countText"}.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

public:
    using Controller::Controller;

    void init() override;

    // The categories whose name, or a subcategory's name, holds the query
    // (trimmed, any case), in their order.
    static QVariantList filter(const QVariantList &categories, const QString &query);
    // Columns and tile width to height by the screen's width.
    Q_INVOKABLE static int columnsForWidth(double width);
    Q_INVOKABLE static double tileRatioForWidth(double width);

    Q_INVOKABLE void openTile(int index);

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    QString headerText() const;
    QString state() const;
    QString emptyText() const;
    QVariantList tiles() const;

Q_SIGNALS:
    void changed();

private:
    QVariantList categories() const;
    bool homeIsLoading() const;

    QString m_searchQuery;
};
