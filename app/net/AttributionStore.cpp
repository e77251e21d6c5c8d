/*
 * Remembers one referral entry per business as JSON text in the session store and hands its code
 * back while the entry is still live. Both public calls decode the whole stored text into an
 * ordered list of pairs, work on that copy and, if they changed it, encode and write the whole
 * text back. Nothing is cached between calls, so the stored text is the only shared state, and the
 * session store must be open first.
 */
#include "net/AttributionStore.h"

#include "core/Clock.h"
#include "core/JsonScanner.h"
#include "core/JsonWriter.h"
#include "net/SessionManager.h"

#include <QJsonDocument>

namespace {

const QString kAffiliateAttributions = QStringLiteral("affiliate_attributions");
// 30 × 86,400,000 ms is more than a 32-bit int can hold (2,147,483,647), hence the 64-bit type.
constexpr qint64 kAttributionLifetimeMs = 2'592'000'000; // 30 days

// Sets key to value, keeping the key's place when it is already there.
template<class V>
void put(QList<std::pair<QString, V>> &members, const QString &key, const V &value)
{
    for (auto &member : members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    members.append({key, value});
}

// Gives a pointer into the list itself, or null when the key is absent; it holds only until the
// list is changed.
template<class V>
const V *find(const QList<std::pair<QString, V>> &members, const QString &key)
{
    for (const auto &member : members) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

} // namespace

void AttributionStore::saveAffiliateAttribution(const QString &businessId, const QString &code,
                                                const std::optional<QString> &listingId)
{
    if (!SessionManager::isOpen() || businessId.isEmpty() || code.isEmpty())
        return;
    const qint64 now = Clock::instance().nowMs();
    AttributionMap map = _getRawAttributionsMap();
    Members entry{
        {QStringLiteral("code"), code.trimmed().toUpper()},
        {QStringLiteral("expires_at"), now + kAttributionLifetimeMs},
        {QStringLiteral("timestamp"), now},
    };
    // The new entry replaces the old one whole, so saving without a listing also drops a
    // listing_id saved earlier.
    if (listingId)
        entry.append({QStringLiteral("listing_id"), *listingId});
    put(map, businessId, entry);
    SessionManager::setText(kAffiliateAttributions, QString::fromUtf8(_encodeMap(map)));
}

std::optional<QString> AttributionStore::getActiveAffiliateForBusiness(const QString &businessId)
{
    if (!SessionManager::isOpen() || businessId.isEmpty())
        return std::nullopt;
    AttributionMap map = _getRawAttributionsMap();
    const Members *entry = find(map, businessId);
    if (!entry)
        return std::nullopt;
    const QJsonValue *expiresAt = find(*entry, QStringLiteral("expires_at"));
    // A missing or non-numeric expiry becomes 0, so such an entry counts as expired and is pruned
    // below.
    const double expiry = expiresAt && expiresAt->isDouble() ? expiresAt->toDouble() : 0;
    // The exact expiry millisecond is already too late. A live entry whose code is not a string
    // gives nothing but stays stored.
    if (double(Clock::instance().nowMs()) < expiry) {
        const QJsonValue *code = find(*entry, QStringLiteral("code"));
        return code && code->isString() ? std::optional(code->toString()) : std::nullopt;
    }
    // Only the entry asked for is pruned; others wait until they are asked for.
    map.removeIf([&](const auto &member) { return member.first == businessId; });
    SessionManager::setText(kAffiliateAttributions, QString::fromUtf8(_encodeMap(map)));
    return std::nullopt;
}

AttributionStore::AttributionMap AttributionStore::_getRawAttributionsMap()
{
    const QString stored = SessionManager::text(kAffiliateAttributions);
    return stored.isEmpty() ? AttributionMap{} : _decodeMap(stored.toUtf8());
}

QByteArray AttributionStore::_encodeMap(const AttributionMap &map)
{
    OrderedJson object;
    for (const auto &[businessId, members] : map) {
        OrderedJson entry;
        for (const auto &[key, value] : members)
            entry.add(key, value);
        object.add(businessId, entry);
    }
    return object.toJson();
}

AttributionStore::AttributionMap AttributionStore::_decodeMap(const QByteArray &text)
{
    QJsonParseError error;
    // Parsed here only to check the text: QJsonObject sorts its keys, so the members are read by
    // the scanner to keep their order. Malformed text counts as no attributions, and the next save
    // replaces it.
    if (!QJsonDocument::fromJson(text, &error).isObject() || error.error != QJsonParseError::NoError)
        return {};
    AttributionMap map;
    for (const auto &[businessId, entryText] : JsonScanner::memberTexts(text)) {
        if (!entryText.startsWith('{'))
            continue; // only objects are attributions
        Members entry;
        // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 becomes
        // a=3, b=2. A value that cannot be parsed becomes null.
        for (const auto &[key, valueText] : JsonScanner::memberTexts(entryText))
            put(entry, key, JsonScanner::parseValue(valueText).value_or(QJsonValue()));
        put(map, businessId, entry);
    }
    return map;
}
