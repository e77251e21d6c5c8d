#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The referral attributions remembered per business for 30 days, stored as one
// JSON text under "affiliate_attributions" in the preferences store, with its
// entries and their keys in the order they were written. Reached through
// SessionManager's static calls; it opens nothing itself.
class AttributionStore
{
public:
    static void saveAffiliateAttribution(const QString &businessId, const QString &code,
                                         const std::optional<QString> &listingId);
    static std::optional<QString> getActiveAffiliateForBusiness(const QString &businessId);

private:
    // One JSON object's members in the order of its text.
    using Members = QList<std::pair<QString, QJsonValue>>;
    using AttributionMap = QList<std::pair<QString, Members>>;

    static AttributionMap _getRawAttributionsMap();
    static QByteArray _encodeMap(const AttributionMap &map);
    static AttributionMap _decodeMap(const QByteArray &text);
};
