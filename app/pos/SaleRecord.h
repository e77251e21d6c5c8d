#pragma once

#include "core/Money.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

// One line of a sale as the sales tab shows it.
struct SaleLine
{
    QString id;
    // The package's or product's name; empty when the sale gave none.
    QString name;
    qint64 quantity = 0;
    Money unitPrice;
    Money totalPrice;
    // What one unit cost the business (local sales only; 0 for a sales
    // representative, who is not shown costs).
    Money costPrice;
};

// One sale of the sales tab: a sub-order of the local order tables or a sale
// of the sales service. Its amounts are Money without a currency (the tab
// shows them in the business currency); a text the sale did not give is
// empty.
struct SaleRecord
{
    QString id;
    QString orderNum;
    QString status;
    // As given: an ISO-8601 time, or anything else (then no date is shown).
    QString createdAt;
    QString customerName;
    QString appliedVoucher;
    QString affiliateCode;
    std::optional<Money> subtotal;
    std::optional<Money> totalAmount;
    Money affiliateCommission;
    // The VAT rate in per cent the sale carries ("vat_percentage", else
    // "vat_rate"), when it carries a number of at least 0.
    std::optional<double> vatRate;
    QList<SaleLine> items;

    // The sale's amount: its total, else its subtotal, else 0.
    Money amount() const { return totalAmount.value_or(subtotal.value_or(Money())); }
    // The sum of its lines' totals.
    Money itemsTotal() const;

    // A sale of the sales service, its amounts in minor units as numbers.
    // Raises on an amount or an item list of the wrong type.
    static SaleRecord fromService(const QVariantMap &sale);
};

Q_DECLARE_METATYPE(SaleRecord)
