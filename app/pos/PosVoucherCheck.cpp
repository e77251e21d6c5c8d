/*
 * Decides whether a typed voucher code can pay for the sale in a cart. check() turns down the
 * cases in a fixed order, then prices a cart with the voucher from voucherFor() to see whether a
 * discount results. Its outcome carries the message for the cashier.
 */
#include "pos/PosVoucherCheck.h"

#include <cmath>

double PosVoucherRules::limitPercent() const
{
    bool parsed = false;
    const double limit = limitText.trimmed().toDouble(&parsed);
    // The parser also accepts "nan" and "inf", hence the finite test. " 50 " gives 50, "abc" gives
    // 100 and the default "0" gives 0.
    return parsed && std::isfinite(limit) ? limit : 100;
}

namespace PosVoucherCheck {

// check() matches the code to the customer before it calls this.
std::optional<PosVoucher> voucherFor(const QString &code, const PosVoucherRules &rules,
                                     const std::optional<LocalBusinessCustomer> &customer)
{
    if (code.isEmpty() || !customer || !rules.enabled)
        return std::nullopt;
    return PosVoucher{code, customer->voucherBalance, rules.limitPercent()};
}

Outcome check(const QString &code, const PosVoucherRules &rules, const std::optional<LocalBusinessCustomer> &customer,
              PosCart cart)
{
    using Kind = Outcome::Kind;
    if (!rules.enabled) {
        return {Kind::Refused,
                rules.known ? QStringLiteral("Vouchers are switched off for this business.")
                            : QStringLiteral("Connect once to load this business's settings")};
    }
    if (!customer)
        return {Kind::Refused, QStringLiteral("Please select a customer first.")};
    if (!customer->voucherCode || *customer->voucherCode != code)
        return {Kind::Refused, QStringLiteral("Voucher code does not match the selected customer.")};
    if (customer->voucherBalance <= 0)
        return {Kind::Empty, QStringLiteral("Voucher balance is zero.")};
    // The discount is what this voucher would give now; it is worked out
    // again whenever the cart, the mode or the VAT rate changes.
    cart.setVoucher(voucherFor(code, rules, customer));
    // The cart came by value, so this trial leaves the caller's cart without the voucher.
    if (cart.figures().discount.isPositive())
        return {Kind::Applied, QStringLiteral("Voucher applied successfully!")};
    return {Kind::NothingToTake, QStringLiteral("Voucher cannot be applied to this amount.")};
}

} // namespace PosVoucherCheck
