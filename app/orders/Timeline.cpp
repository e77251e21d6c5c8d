#include "orders/Timeline.h"

#include "core/Clock.h"
#include "sync/SyncSupport.h"

#include <QLocale>

namespace Timeline {

namespace {

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

struct Look
{
    std::initializer_list<const char *> types;
    const char *label;
    const char *icon;
    QRgb color;
    QRgb background;
    QRgb border;
};

const Look looks[] = {
    {{"ORDER_PLACED"}, "Order Placed", "shopping_bag", 0xFF2563EB, 0xFFEFF6FF, 0xFFBFDBFE},
    {{"ORDER_PAID"}, "Payment Received", "account_balance_wallet", 0xFF059669, 0xFFECFDF5, 0xFFA7F3D0},
    {{"ORDER_SHIPPED"}, "Order Shipped & In Transit", "local_shipping", 0xFF0284C7, 0xFFF0F9FF, 0xFFBAE6FD},
    {{"PIN_VERIFIED"}, "Delivery PIN Verified", "verified_user", 0xFF16A34A, 0xFFF0FDF4, 0xFFBBF7D0},
    {{"RECEIPT_CONFIRMED"}, "Receipt Confirmed", "check_circle", 0xFF059669, 0xFFECFDF5, 0xFFA7F3D0},
    {{"ORDER_COMPLETED", "AUTO_COMPLETED"}, "Order Completed", "task_alt", 0xFF047857, 0xFFECFDF5, 0xFFA7F3D0},
    {{"EXTENSION_REQUESTED", "EXTENSION_2_REQUESTED"}, "Delivery Extension Requested", "more_time", 0xFFD97706,
     0xFFFFFBEB, 0xFFFDE68A},
    {{"EXTENSION_ACCEPTED", "EXTENSION_2_ACCEPTED", "EXTENSION_AUTO_ACCEPTED"}, "Delivery Extension Granted", "update",
     0xFF0D9488, 0xFFF0FDFA, 0xFF99F6E4},
    {{"EXTENSION_REJECTED", "EXTENSION_2_REJECTED"}, "Extension Request Declined", "event_busy", 0xFFE11D48, 0xFFFFF1F2,
     0xFFFECDD3},
    {{"DISPUTE_OPENED"}, "Dispute Filed", "warning", 0xFFDC2626, 0xFFFEF2F2, 0xFFFCA5A5},
    {{"DISPUTE_EVIDENCE_SUBMITTED"}, "Dispute Evidence Uploaded", "upload_file", 0xFF4338CA, 0xFFEEF2FF, 0xFFC7D2FE},
    {{"DISPUTE_AI_DECISION"}, "AI Arbitration Decision", "auto_awesome", 0xFF7C3AED, 0xFFF5F3FF, 0xFFDDD6FE},
    {{"DISPUTE_HUMAN_ESCALATED"}, "Escalated to Human Review", "gavel", 0xFFC026D3, 0xFFFDF4FF, 0xFFF5D0FE},
    {{"ORDER_CANCELLED"}, "Order Cancelled", "cancel", 0xFF4B5563, 0xFFF9FAFB, 0xFFE5E7EB},
};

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

QColor actorColor(const QString &actorType)
{
    const QString actor = actorType.toUpper();
    if (actor == QLatin1String("BUYER"))
        return rgb(0xFF2563EB);
    if (actor == QLatin1String("SELLER"))
        return rgb(0xFF059669);
    if (actor == QLatin1String("AI"))
        return rgb(0xFF7C3AED);
    if (actor == QLatin1String("ADMIN"))
        return rgb(0xFFD97706);
    return rgb(0xFF616161);
}

TimelineStyle eventStyle(const QString &eventType, const QString &actorType)
{
    for (const Look &look : looks) {
        for (const char *type : look.types) {
            if (eventType == QLatin1String(type))
                return {QString::fromUtf8(look.label), QString::fromLatin1(look.icon), rgb(look.color),
                        rgb(look.background), rgb(look.border)};
        }
    }
    return {humanizeEventType(eventType), actorIcon(actorType), actorColor(actorType), rgb(0xFFFAFAFA),
            rgb(0xFFEEEEEE)};
}

QString humanizeEventType(const QString &eventType)
{
    if (eventType.isEmpty())
        return QStringLiteral("Activity Update");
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
    return shown.size() > 18 ? shown.left(16) + QStringLiteral("...") : shown;
}

QString formatEventDate(const QDateTime &local, const QDateTime &nowLocal)
{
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
        date = formatEventDate(nowLocal, nowLocal);
    } else if (const auto parsed = syncutil::parseServerTime(created.toString())) {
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
    if (type == QLatin1String("DISPUTE_AI_DECISION") && reasoning.isValid() && !reasoning.isNull()) {
        row.insert(QStringLiteral("reasoning"), reasoning.toString());
        const QString winner = text(metadata, QStringLiteral("winner"));
        row.insert(QStringLiteral("winner"), winner.isEmpty() ? QStringLiteral("DECIDED") : winner);
    }
    return row;
}

} // namespace Timeline

QVariantList TimelineFormat::rows(const QVariantList &events)
{
    const QDateTime now = Clock::instance().nowUtc().toLocalTime();
    QVariantList rows;
    for (const QVariant &event : events)
        rows.append(Timeline::row(event.toMap(), now));
    return rows;
}

QColor TimelineFormat::reasoningColor(const QString &part)
{
    if (part == QLatin1String("background"))
        return QColor::fromRgba(0xFFF5F3FF);
    if (part == QLatin1String("border"))
        return QColor::fromRgba(0xFFDDD6FE);
    if (part == QLatin1String("icon"))
        return QColor::fromRgba(0xFF7C3AED);
    if (part == QLatin1String("title"))
        return QColor::fromRgba(0xFF6D28D9);
    return QColor::fromRgba(0xFF4C1D95);
}
