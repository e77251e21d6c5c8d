/*
 * Keeps the lines of a counter sale and works out what they come to, in whole minor units, with an
 * amount that is too large showing up as nullopt. A new quantity or price is first tried out in
 * subtotalWith() and written only when the sum still fits, so a refused change leaves no trace.
 * figures() works the subtotal, VAT, discount and total out afresh from the lines on each call, so
 * no stored result has to be refreshed after a change.
 */
#include "pos/PosCart.h"

#include "core/MinorUnits.h"

#include <algorithm>

namespace {

// The sum of the lines' totals, with one line's quantity and price as given
// (`listingId` may have no line yet); nullopt past the largest amount.
std::optional<qint64> subtotalWith(const QList<PosCartItem> &lines, const QString &listingId, qint64 quantity,
                                   qint64 unitPrice)
{
    // The line being changed is counted here with its new figures, and its stored version is
    // skipped in the loop. With A at 2 x 500 and B at 1 x 300, trying A at 3 x 500 gives 1500 +
    // 300 = 1800; counting A's old 1000 as well would give 2800.
    std::optional<qint64> subtotal = MinorUnits::times(unitPrice, quantity);
    for (const PosCartItem &line : lines) {
        if (!subtotal)
            break;
        if (line.listing.id == listingId)
            continue;
        const auto lineTotal = line.lineTotal();
        subtotal = lineTotal ? MinorUnits::plus(*subtotal, *lineTotal) : std::nullopt;
    }
    return subtotal;
}

} // namespace

std::optional<qint64> PosCartItem::lineTotal() const { return MinorUnits::times(unitPrice, quantity); }

const PosCartItem *PosCart::line(const QString &listingId) const
{
    const auto found = std::find_if(m_lines.cbegin(), m_lines.cend(),
                                    [&](const PosCartItem &line) { return line.listing.id == listingId; });
    return found == m_lines.cend() ? nullptr : &*found;
}

// The pointer leads into m_lines, so it holds only until a line is added or removed.
PosCartItem *PosCart::find(const QString &listingId)
{
    const auto found = std::find_if(m_lines.begin(), m_lines.end(),
                                    [&](const PosCartItem &line) { return line.listing.id == listingId; });
    return found == m_lines.end() ? nullptr : &*found;
}

// Tests the sum of the lines before VAT; the VAT step has its own check in figures().
bool PosCart::fits(const QString &listingId, qint64 quantity, qint64 unitPrice) const
{
    return subtotalWith(m_lines, listingId, quantity, unitPrice).has_value();
}

bool PosCart::add(const LocalListing &listing, qint64 unitPrice)
{
    // A listing already in the cart keeps the price its line has, custom or not; `unitPrice`
    // counts only for a new line.
    if (PosCartItem *found = find(listing.id))
        return setQuantity(listing.id, found->quantity + 1);
    if (!fits(listing.id, 1, unitPrice))
        return false;
    m_lines.append({listing, 1, unitPrice});
    return true;
}

bool PosCart::setQuantity(const QString &listingId, qint64 quantity)
{
    PosCartItem *found = find(listingId);
    if (!found || !fits(listingId, quantity, found->unitPrice))
        return false;
    found->quantity = quantity;
    return true;
}

bool PosCart::setUnitPrice(const QString &listingId, qint64 unitPrice)
{
    PosCartItem *found = find(listingId);
    if (!found || !fits(listingId, found->quantity, unitPrice))
        return false;
    found->unitPrice = unitPrice;
    return true;
}

bool PosCart::remove(const QString &listingId)
{
    return m_lines.removeIf([&](const PosCartItem &line) { return line.listing.id == listingId; }) > 0;
}

// `priceOf` runs twice for each line, once to check and once to write, so it must give the same
// price both times. An empty cart comes to 0 and succeeds.
bool PosCart::reprice(const std::function<qint64(const LocalListing &)> &priceOf)
{
    // The new prices may come to far more than the prices the lines have now
    // (a custom price, or the other mode's): the whole cart is checked first.
    std::optional<qint64> subtotal = 0;
    for (const PosCartItem &line : std::as_const(m_lines)) {
        const auto lineTotal = MinorUnits::times(priceOf(line.listing), line.quantity);
        subtotal = subtotal && lineTotal ? MinorUnits::plus(*subtotal, *lineTotal) : std::nullopt;
    }
    if (!subtotal)
        return false;
    for (PosCartItem &line : m_lines)
        line.unitPrice = priceOf(line.listing);
    return true;
}

QStringList PosCart::takeOut(const QList<PosCartItem> &sold)
{
    QStringList gone;
    for (const PosCartItem &soldLine : sold) {
        PosCartItem *line = find(soldLine.listing.id);
        if (!line)
            continue;
        // Subtracting, rather than dropping the line, keeps units added since the sale was taken:
        // 3 in the cart less 2 sold leaves 1, while 3 less 3 removes the line and reports its id.
        line->quantity -= soldLine.quantity;
        if (line->quantity > 0)
            continue;
        gone.append(soldLine.listing.id);
        remove(soldLine.listing.id);
    }
    return gone;
}

PosFigures PosCart::figures() const
{
    PosFigures result;
    result.subtotal = result.vat = result.discount = result.total = money(0);
    // Each step is checked: a sale past what an amount can hold is marked as
    // such rather than wrapping round to a negative or a clamped 0.
    std::optional<qint64> subtotal = 0;
    for (const PosCartItem &line : m_lines) {
        const auto lineTotal = line.lineTotal();
        subtotal = subtotal && lineTotal ? MinorUnits::plus(*subtotal, *lineTotal) : std::nullopt;
    }
    const auto vat = subtotal ? money(*subtotal).checkedPercent(m_vatRate) : std::nullopt;
    const auto gross = vat ? MinorUnits::plus(*subtotal, vat->minor()) : std::nullopt;
    if (!gross) {
        // The amounts stay at the zeros set above, so the flag is what tells this from an empty
        // sale.
        result.tooLarge = true;
        return result;
    }
    qint64 discount = 0;
    if (m_voucher && m_voucher->balance > 0 && *gross > 0) {
        // The share is taken of subtotal plus VAT. With a subtotal of 10000 and VAT of 750, gross
        // is 10750; a 50 per cent limit caps the voucher at 5375, so a balance of 3000 is used
        // whole and 7750 is left to pay. The clamp keeps a limit above 100 from paying more than
        // the sale.
        const double limit = std::clamp(m_voucher->limitPercent, 0.0, 100.0);
        const qint64 cap = money(*gross).percent(limit).minor();
        discount = std::max<qint64>(0, std::min(m_voucher->balance, cap));
    }
    result.subtotal = money(*subtotal);
    result.vat = money(vat->minor());
    result.discount = money(discount);
    result.total = money(std::max<qint64>(0, *gross - discount));
    return result;
}
