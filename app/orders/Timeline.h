#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// How one event of a sub-order's timeline is drawn: its heading, icon and
// colours, chosen by the event type and, for types without a look of their
// own, by who caused it.
struct TimelineStyle
{
    QString label;
    QString icon;
    QColor color;
    QColor backgroundColor;
    QColor borderColor;
};

namespace Timeline {

// The actor type is compared upper-cased; the event type exactly as sent.
TimelineStyle eventStyle(const QString &eventType, const QString &actorType);
QString actorIcon(const QString &actorType);
QColor actorColor(const QString &actorType);
// "" gives "Activity Update"; NEW_EVENT_TYPE gives "New Event Type".
QString humanizeEventType(const QString &eventType);
// The name (or type) as given, cut to 16 characters and "..." past 18.
QString actorBadgeText(const QString &actorType, const QString &actorName);
// "Today at 3:05 PM", "Yesterday at 11:30 PM" by local calendar day, else
// "Mar 4, 2026 • 3:05 PM".
QString formatEventDate(const QDateTime &local, const QDateTime &nowLocal);

// One event as the timeline view shows it: "label", "icon", "color",
// "backgroundColor", "borderColor", "badge", "description", "date" and, for
// an arbiter's decision with reasoning, "reasoning" and "winner".
QVariantMap row(const QVariantMap &event, const QDateTime &nowLocal);

} // namespace Timeline

// The timeline's rows for QML, against the Clock service's "now".
class TimelineFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QVariantList rows(const QVariantList &events);
    // The reasoning card's violet: "background", "border", "icon", "title", "text".
    Q_INVOKABLE static QColor reasoningColor(const QString &part);
};
