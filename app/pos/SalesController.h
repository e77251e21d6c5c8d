#pragma once

#include "core/Money.h"
#include "pos/SaleRecord.h"
#include "ui/Controller.h"

#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The figures of the business home's "sales" tab: the sales of a date range
// and four totals (revenue, profit, commission, orders), for the owner and
// the administrators, or for a sales representative their own referral sales.
//
// A range that starts 30 days ago or earlier is asked of the sales service
// (its first page of sales and its own totals); a later start reads the local
// order tables, which hold this device's counter sales and the sales pull's
// copy of the last 30 days, and computes every figure here. The four totals
// and every amount of a sale record are Money.
//
// A range is whole days: a picked end day is included up to its last moment
// (the queries end, exclusive, at 00:00 of the next day). Loads may overlap;
// only the one started last sets the figures.
class SalesController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The sale records (SaleRecord) for the list; a card hands its record
    // back to saleView().
    Q_PROPERTY(QVariantList sales READ sales NOTIFY figuresChanged)
    Q_PROPERTY(Money totalSales READ totalSales NOTIFY figuresChanged)
    Q_PROPERTY(Money totalProfit READ totalProfit NOTIFY figuresChanged)
    Q_PROPERTY(Money totalCommission READ totalCommission NOTIFY figuresChanged)
    Q_PROPERTY(int orderCount READ orderCount NOTIFY figuresChanged)
    Q_PROPERTY(QDateTime startDate READ startDateValue NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime endDate READ endDateValue NOTIFY rangeChanged)
    // "All Time" without both bounds, else "MMM dd - MMM dd".
    Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY rangeChanged)
    // The audience: a sales representative sees their referral sales.
    Q_PROPERTY(bool isSalesRep READ isSalesRep NOTIFY contextChanged)
    Q_PROPERTY(QString title READ title NOTIFY contextChanged)
    // The three cards: [{"label", "value"}], values formatted.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contextChanged)

public:
    explicit SalesController(QObject *parent = nullptr);

    static constexpr qint64 kWindowSeconds = 2'592'000;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop() { shutDown(); }
    // Sets the default range, now minus 30 days to now, and loads it.
    void init() override;

    // The refresh button.
    Q_INVOKABLE void refresh();
    // The picker's whole days (each at 00:00 local time); loads the range.
    Q_INVOKABLE void setDateRange(const QDateTime &start, const QDateTime &end);

    QCoro::Task<> loadSales();

    bool isLoading() const { return m_isLoading; }
    QVariantList sales() const;
    const QList<SaleRecord> &saleRecords() const { return m_sales; }
    Money totalSales() const { return m_totalSales; }
    Money totalProfit() const { return m_totalProfit; }
    Money totalCommission() const { return m_totalCommission; }
    int orderCount() const { return m_orderCount; }
    std::optional<QDateTime> startDate() const { return m_startDate; }
    std::optional<QDateTime> endDate() const { return m_endDate; }
    QDateTime startDateValue() const { return m_startDate.value_or(QDateTime()); }
    QDateTime endDateValue() const { return m_endDate.value_or(QDateTime()); }
    QString rangeLabel() const;
    bool isSalesRep() const;
    QString title() const;
    QString emptyText() const;
    QVariantList cards() const;
    QString currency() const;
    // An amount in the business currency, grouped.
    QString money(const Money &amount) const;
    // What a sale card and its details sheet show of one sale record (a
    // SaleRecord; anything else shows as a sale with nothing known):
    // {"orderNum", "orderNumOrNA", "customer", "customerOrNA", "status",
    // "amount", "date", "commission" (empty unless shown), "items": [{"quantity",
    // "name", "each", "total"}]}.
    // ... and "summary": [{"label", "value"}], the rows between the items and
    // the total ("Items Subtotal", "VAT", "Voucher Discount (CODE)"), empty
    // when the total is the items.
    Q_INVOKABLE QVariantMap saleView(const QVariant &sale) const;
    QVariantMap saleView(const SaleRecord &sale) const;

    // The VAT and the discount of a sale, in minor units, from its items, its
    // total, whether it took a voucher and its VAT rate in per cent: always
    // items + vat - discount == total.
    struct SaleAdjustments
    {
        qint64 vat = 0;
        qint64 discount = 0;
    };
    static SaleAdjustments saleAdjustments(qint64 items, qint64 total, bool hasVoucher, double vatRate);
    // The sale's own VAT rate when it carries one, else the business's.
    static double saleVatRate(const SaleRecord &sale);

    // Where the queries end, exclusive.
    std::optional<QDateTime> queryEnd() const { return m_queryEnd; }

Q_SIGNALS:
    void isLoadingChanged();
    void figuresChanged();
    void rangeChanged();
    void contextChanged();
    void cardsChanged();
    // A load ended, its figures applied or dropped (tests wait on it).
    void loadFinished();

private:
    struct Figures
    {
        QList<SaleRecord> sales;
        Money totalSales;
        Money totalProfit;
        Money totalCommission;
        int orderCount = 0;
    };

    QCoro::Task<std::optional<Figures>> loadRemoteSales(std::optional<QDateTime> start, std::optional<QDateTime> end);
    QCoro::Task<std::optional<Figures>> loadLocalSales(std::optional<QDateTime> start, std::optional<QDateTime> end);
    void apply(const Figures &figures);
    void setLoading(bool loading);

    bool m_started = false;
    bool m_isLoading = false;
    quint64 m_generation = 0;
    QList<SaleRecord> m_sales;
    Money m_totalSales;
    Money m_totalProfit;
    Money m_totalCommission;
    int m_orderCount = 0;
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_endDate;
    std::optional<QDateTime> m_queryEnd;
};
