#pragma once

#include "core/Money.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

// The catalogue's small rules, kept apart from the screens so that each is
// one function a table test can hold to: search, slugs, money conversion,
// approval badges, stock, commissions, referral links and captions.
namespace CatalogueRules {

// True when the search text (trimmed, lower-cased, inner blanks kept) is a
// substring of the name, model or brand. A blank text matches everything.
bool matchesSearch(const QString &query, const QString &name, const std::optional<QString> &model,
                   const std::optional<QString> &brand);

// Lower-cased, each run of characters outside a-z and 0-9 becomes one "-";
// nothing is trimmed ("Phones!" gives "phones-").
QString slugOf(const QString &name);

// A decimal text in major units as whole minor units: × 100, rounded half
// away from zero from the decimal digits themselves ("12.345" gives 1235,
// "1.005" gives 101, "1.5e3" gives 150000), never through a binary double.
// Blank or not a number: none.
std::optional<qint64> toMinorUnits(const QString &text);

// The approval status as shown: upper-cased, "PENDING" when absent.
QString approvalStatusOf(const std::optional<QString> &status);
// "Approved", "Rejected" or "Pending Review".
QString approvalLabel(const QString &status);

// A listing's stock, the one figure every screen shows: the sum of its
// quantities per branch when it keeps any (what the editor shows and sends);
// bought − sold for a listing that keeps no stock per branch (negative when
// more was sold than recorded bought).
qint64 stockOf(const std::optional<QString> &storeStocks, qint64 bought, qint64 sold);
// "Stock: " and the stock for a product; empty for anything else.
QString stockChip(const QString &itemType, qint64 stock);

// A whole number from a stored quantity: a number with its fraction dropped,
// or text parsed as a whole number, else 0.
qint64 quantityOf(const QJsonValue &value);

// The largest quantity one restock or adjustment may move, and the message
// for a larger one.
inline constexpr qint64 maxMovedQuantity = 1'000'000'000;
inline QString tooLargeQuantityText() { return QStringLiteral("Quantity must be at most 1,000,000,000."); }

// The commission per sale of a listing's stored prices (minor units, as the
// listings table keeps them): selling − affiliate when 0 < affiliate <
// selling, else 0; the difference of the stored figures is rounded once.
Money commissionOf(double storedSelling, const std::optional<double> &storedAffiliate, const QString &currency = {});

// "https://" + subdomain + "." + domain (the domain alone without subdomain).
QString storefrontBase(const QString &subdomain, const QString &domain);
QString storeLink(const QString &base, const QString &code);
QString productLink(const QString &base, const QString &listingId, const QString &code);
QString shortCaption(const QString &name, const QString &price, const QString &link);
QString longCaption(const QString &name, const QString &price, const QString &description, const QString &link);
// The referral code the catalogue uses: the member's, else "REP-DEFAULT".
QString referralCode(const QString &affiliateCode);
// The QR image of a link from the QR service, the link encoded as one URI
// component.
QString qrImageUrl(const QString &serviceBase, const QString &link);
// The messaging app's share page with the caption as its "text".
QString shareUrl(const QString &serviceBase, const QString &caption);

// The unit cost shown when an item is picked: major units with two decimals,
// a trailing ".00" dropped (4500000 minor units give "45000", 45050 give
// "450.50").
QString unitCostText(const Money &cost);

} // namespace CatalogueRules
