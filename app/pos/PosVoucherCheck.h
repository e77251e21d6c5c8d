#pragma once

#include "pos/PosCart.h"
#include "storage/BusinessCustomersTable.h"

#include <QString>

#include <optional>

// The business's voucher rules as stored on this device.
struct PosVoucherRules
{
    // The business's settings were stored on this device.
    bool known = false;
    bool enabled = false;
    // The most a voucher may pay of a sale, in per cent, as stored ("50");
    // text that is no number counts as 100.
    QString limitText = QStringLiteral("0");

    double limitPercent() const;
};

// Whether a typed voucher code may pay for the counter sale, and what the
// cart is priced with once it does.
namespace PosVoucherCheck {

struct Outcome
{
    enum class Kind {
        // Refused before anything was looked at (vouchers off, no customer,
        // another customer's code).
        Refused,
        // The customer's balance is empty.
        Empty,
        // The voucher would take nothing off this sale.
        NothingToTake,
        Applied,
    };
    Kind kind = Kind::Refused;
    QString message;
};

// The voucher of `code` for `customer` under `rules`, or nothing when
// vouchers are off or the code is not the customer's.
std::optional<PosVoucher> voucherFor(const QString &code, const PosVoucherRules &rules,
                                     const std::optional<LocalBusinessCustomer> &customer);

// Checks a typed code (trimmed, not empty) against the rules, the chosen
// customer and the cart as it stands.
Outcome check(const QString &code, const PosVoucherRules &rules, const std::optional<LocalBusinessCustomer> &customer,
              PosCart cart);

} // namespace PosVoucherCheck
