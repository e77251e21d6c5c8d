/*
 * Turns raw event maps into the display rows of an order's timeline. TimelineFormat::rows reads
 * the clock once and hands each event to row, which takes heading, icon and colours from
 * eventStyle, the badge from actorBadgeText and the time from formatEventDate. Event types found
 * in the looks table get a fixed heading and icon; others get a heading made from the type's own
 * words and the icon and ink of whoever caused the event. Nothing is remembered between calls.
 */
#include "orders/Timeline.h"

#include "core/Clock.h"
#include "sync/SyncSupport.h"
#include "ui/AppColor.h"

#include <QLocale>

namespace Timeline {

namespace {

struct Look
{
    // An initializer_list only points at its elements. They live as long as the Look that was
    // brace-initialised with them, here the whole program; a copy outliving its original would
    // point at nothing.
    std::initializer_list<const char *> types;
    const char *label;
    const char *icon;
};

// Searched from the top and the first match wins, so a type belongs in one entry only. Types that
// read the same to the user share an entry: AUTO_COMPLETED shows "Order Completed" just as
// ORDER_COMPLETED does.
const Look looks[] = {
    {{"ORDER_PLACED"}, "Order Placed", "shopping_bag"},
    {{"ORDER_PAID"}, "Payment Received", "account_balance_wallet"},
    {{"ORDER_SHIPPED"}, "Order Shipped & In Transit", "local_shipping"},
    {{"PIN_VERIFIED"}, "Delivery PIN Verified", "verified_user"},
    {{"RECEIPT_CONFIRMED"}, "Receipt Confirmed", "check_circle"},
    {{"ORDER_COMPLETED", "AUTO_COMPLETED"}, "Order Completed", "task_alt"},
    {{"EXTENSION_REQUESTED", "EXTENSION_2_REQUESTED"}, "Delivery Extension Requested", "more_time"},
    {{"EXTENSION_ACCEPTED", "EXTENSION_2_ACCEPTED", "EXTENSION_AUTO_ACCEPTED"}, "Delivery Extension Granted", "update"},
    {{"EXTENSION_REJECTED", "EXTENSION_2_REJECTED"}, "Extension Request Declined", "event_busy"},
    {{"DISPUTE_OPENED"}, "Dispute Filed", "warning"},
    {{"DISPUTE_EVIDENCE_SUBMITTED"}, "Dispute Evidence Uploaded", "upload_file"},
    {{"DISPUTE_AI_DECISION"}, "AI Arbitration Decision", "auto_awesome"},
    {{"DISPUTE_HUMAN_ESCALATED"}, "Escalated to Human Review", "gavel"},
    {{"ORDER_CANCELLED"}, "Order Cancelled", "cancel"},
};

// The fallback covers a missing or null value only. An empty string that is present comes back
// empty, so an actor_type of "" does not become "SYSTEM".
QString text(const QVariantMap &map, const QString &key, const QString &fallback = {})
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return fallback;
    return value.toString();
}

} // namespace

QString actorIcon(const QString &actorType)
{
    const QString actor = actorType.toUpper();
    if (actor == QLatin1String("BUYER"))
        return QStringLiteral("person");
    if (actor == QLatin1String("SELLER"))
        return QStringLiteral("storefront");
    if (actor == QLatin1String("AI"))
        return QStringLiteral("smart_toy");
    if (actor == QLatin1String("ADMIN"))
        return QStringLiteral("admin_panel_settings");
    return QStringLiteral("info");
}

QColor actorColor(const QString &actorType) { return AppColor::actorColor(actorType); }

TimelineStyle eventStyle(const QString &eventType, const QString &actorType)
{
    for (const Look &look : looks) {
        for (const char *type : look.types) {
            if (eventType == QLatin1String(type)) {
                // A listed type without a tone of its own keeps its heading and icon and borrows
                // the colours of unlisted events.
                const AppColor::Tone tone = AppColor::timelineTone(eventType).value_or(AppColor::unlistedEventTone());
                return {QString::fromUtf8(look.label), QString::fromLatin1(look.icon), tone.ink, tone.tint,
                        tone.border};
            }
        }
    }
    // Here only the ink follows the actor; tint and border are the same for every unlisted type.
    const AppColor::Tone unlisted = AppColor::unlistedEventTone();
    return {humanizeEventType(eventType), actorIcon(actorType), actorColor(actorType), unlisted.tint, unlisted.border};
}

QString humanizeEventType(const QString &eventType)
{
    if (eventType.isEmpty())
        return QStringLiteral("Activity Update");
    // replace() works in place, hence the copy of the constant argument. Empty pieces are kept by
    // split, so "A__B" gives "A", "" and "B" and is joined again with two spaces.
    QStringList pieces = QString(eventType).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString &piece : pieces) {
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return pieces.join(QLatin1Char(' '));
}

QString actorBadgeText(const QString &actorType, const QString &actorName)
{
    const QString shown = actorName.isEmpty() ? actorType : actorName;
    // 18 characters are shown whole; 19 become 16 plus three dots, so a badge is never longer than
    // 19.
    return shown.size() > 18 ? shown.left(16) + QStringLiteral("...") : shown;
}

// Both times must already be local, since their calendar days are compared as they stand. A day
// after today gets the full date.
QString formatEventDate(const QDateTime &local, const QDateTime &nowLocal)
{
    // A fixed locale keeps month names and AM/PM in English whatever the system language, matching
    // the English words around them.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString time = english.toString(local, QStringLiteral("h:mm AP"));
    const QDate day = local.date();
    if (day == nowLocal.date())
        return QStringLiteral("Today at ") + time;
    // The calendar day before, not 24 hours before: a day may have 23 or 25.
    if (day == nowLocal.date().addDays(-1))
        return QStringLiteral("Yesterday at ") + time;
    return english.toString(local, QStringLiteral("MMM d, yyyy • h:mm AP"));
}

QVariantMap row(const QVariantMap &event, const QDateTime &nowLocal)
{
    const QString type = text(event, QStringLiteral("event_type"));
    const QString actor = text(event, QStringLiteral("actor_type"), QStringLiteral("SYSTEM"));
    const QString name = text(event, QStringLiteral("actor_name"));
    const TimelineStyle style = eventStyle(type, actor);

    QString date;
    const QVariant created = event.value(QStringLiteral("created_at"));
    if (!created.isValid() || created.isNull()) {
        // An event without a creation time counts as happening now and reads "Today at" the
        // current time.
        date = formatEventDate(nowLocal, nowLocal);
    } else if (const auto parsed = syncutil::parseServerTime(created.toString())) {
        // Converted before the days are compared: 23:30 UTC is already the next day at UTC+1.
        date = formatEventDate(parsed->toLocalTime(), nowLocal);
    } else {
        // A time the backend sent but nobody can read: shown as it came.
        date = created.toString();
    }

    QVariantMap row{
        {QStringLiteral("label"), style.label},
        {QStringLiteral("icon"), style.icon},
        {QStringLiteral("color"), style.color},
        {QStringLiteral("backgroundColor"), style.backgroundColor},
        {QStringLiteral("borderColor"), style.borderColor},
        {QStringLiteral("badge"), actorBadgeText(actor, name)},
        {QStringLiteral("description"), text(event, QStringLiteral("description"))},
        {QStringLiteral("date"), date},
    };
    const QVariantMap metadata = event.value(QStringLiteral("metadata")).toMap();
    const QVariant reasoning = metadata.value(QStringLiteral("reasoning"));
    // Other events, and decisions without reasoning, get neither key. Metadata that is not a map
    // converts to an empty one and ends up here as missing reasoning.
    if (type == QLatin1String("DISPUTE_AI_DECISION") && reasoning.isValid() && !reasoning.isNull()) {
        row.insert(QStringLiteral("reasoning"), reasoning.toString());
        // A missing, null or empty winner becomes "DECIDED", so a row with reasoning has a
        // non-empty winner too.
        const QString winner = text(metadata, QStringLiteral("winner"));
        row.insert(QStringLiteral("winner"), winner.isEmpty() ? QStringLiteral("DECIDED") : winner);
    }
    return row;
}

} // namespace Timeline

QVariantList TimelineFormat::rows(const QVariantList &events)
{
    // Read once for the whole list, so that rows built around midnight agree on what "Today" is.
    const QDateTime now = Clock::instance().nowUtc().toLocalTime();
    QVariantList rows;
    // An entry that is not a map becomes an empty one and still yields a row: "Activity Update",
    // badge "SYSTEM", dated now.
    for (const QVariant &event : events)
        rows.append(Timeline::row(event.toMap(), now));
    return rows;
}

QColor TimelineFormat::reasoningColor(const QString &part) { return AppColor::reasoningColor(part); }
