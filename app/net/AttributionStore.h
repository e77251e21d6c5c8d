#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The referral attributions remembered per business for 30 days, stored as one
// JSON text under "affiliate_attributions" in the preferences store, with its
// entries and their keys in the order they were written. It keeps the text
// in SessionManager's store and opens nothing itself: nothing is remembered
// before the session's store is open.
class AttributionStore
{
public:
    // Remembers a referral code for a business for 30 days (trimmed and
    // upper-cased), replacing an earlier one for that business.
    static void saveAffiliateAttribution(const QString &businessId, const QString &code,
                                         const std::optional<QString> &listingId = std::nullopt);
    // The business's live referral code; an expired entry is removed.
    static std::optional<QString> getActiveAffiliateForBusiness(const QString &businessId);

private:
    // One JSON object's members in the order of its text.
    using Members = QList<std::pair<QString, QJsonValue>>;
    using AttributionMap = QList<std::pair<QString, Members>>;

    static AttributionMap _getRawAttributionsMap();
    static QByteArray _encodeMap(const AttributionMap &map);
    static AttributionMap _decodeMap(const QByteArray &text);
};
