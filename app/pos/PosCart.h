#pragma once

#include "core/Money.h"
#include "storage/ListingsTable.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One line of the counter cart. The unit price is in minor units of the
// cart's currency: a listing's price enters rounded once, and a typed price
// goes through Money.
struct PosCartItem
{
    LocalListing listing;
    qint64 quantity = 1;
    qint64 unitPrice = 0;

    // quantity x unit price; nullopt past the largest amount.
    std::optional<qint64> lineTotal() const;
};

// A voucher applied to the sale: what its customer holds, and the share of
// the sale (VAT included), in per cent, a voucher may pay at most.
struct PosVoucher
{
    QString code;
    qint64 balance = 0;
    double limitPercent = 100;
};

// The figures of a sale, each rounded once, in the cart's currency.
struct PosFigures
{
    Money subtotal;
    Money vat;
    // What the voucher takes off.
    Money discount;
    Money total;
    // A line or the sale came to more than an amount can hold: the figures
    // above are not to be shown or sold.
    bool tooLarge = false;
};

// The counter's cart as a value: its lines, the VAT rate and the voucher it
// is priced with, and the figures that follow from them. It holds no screen
// and no notice: a change that would take the sale past the largest amount
// is refused (false) with the cart unchanged, and the caller says so.
class PosCart
{
public:
    explicit PosCart(QString currency = QStringLiteral("NGN"))
        : m_currency(std::move(currency))
    {}

    // ---- the lines ----
    const QList<PosCartItem> &lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const PosCartItem &at(qsizetype index) const { return m_lines.at(index); }
    const PosCartItem &constFirst() const { return m_lines.constFirst(); }
    QList<PosCartItem>::const_iterator begin() const { return m_lines.cbegin(); }
    QList<PosCartItem>::const_iterator end() const { return m_lines.cend(); }
    const PosCartItem *line(const QString &listingId) const;

    // Whether the cart, with the line of `listingId` at `quantity` x
    // `unitPrice` (added when there is none), still comes to an amount a
    // sale can hold.
    bool fits(const QString &listingId, qint64 quantity, qint64 unitPrice) const;

    // One more of the listing: a new line at `unitPrice`, or the line's
    // quantity up by one. False when the sale would not fit.
    bool add(const LocalListing &listing, qint64 unitPrice);
    // False when there is no such line or the sale would not fit.
    bool setQuantity(const QString &listingId, qint64 quantity);
    bool setUnitPrice(const QString &listingId, qint64 unitPrice);
    bool remove(const QString &listingId);
    void clear() { m_lines.clear(); }
    // Every line at `priceOf` its listing: all lines or none (false when the
    // sale would not fit).
    bool reprice(const std::function<qint64(const LocalListing &)> &priceOf);
    // Takes a finished sale's lines and quantities out; gives the ids of the
    // lines that are gone.
    QStringList takeOut(const QList<PosCartItem> &sold);

    // ---- what it is priced with ----
    QString currency() const { return m_currency; }
    void setCurrency(const QString &currency) { m_currency = currency; }
    double vatRate() const { return m_vatRate; }
    void setVatRate(double percent) { m_vatRate = percent; }
    const std::optional<PosVoucher> &voucher() const { return m_voucher; }
    void setVoucher(std::optional<PosVoucher> voucher) { m_voucher = std::move(voucher); }

    // ---- the figures ----
    // Subtotal of the lines, VAT at the rate, the voucher's discount (at most
    // its balance and its share of subtotal + VAT) and what is left to pay.
    PosFigures figures() const;
    Money money(qint64 minor) const { return Money(minor, m_currency); }

private:
    PosCartItem *find(const QString &listingId);

    QList<PosCartItem> m_lines;
    QString m_currency;
    double m_vatRate = 0;
    std::optional<PosVoucher> m_voucher;
};
