#include "ui/RouteTable.h"

#include "ui/PlaceholderController.h"

#include <QDebug>
#include <QJsonDocument>

void RouteTable::add(RouteRecord record)
{
    if (find(record.name)) {
        qWarning().noquote() << "Route registered twice:" << record.name;
        return;
    }
    m_records.append(std::move(record));
}

// The pointer refers into the list itself, so a later add or order can leave it dangling; use it
// at once.
const RouteRecord *RouteTable::find(const QString &name) const
{
    for (const RouteRecord &record : m_records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

void RouteTable::order(const QStringList &names)
{
    QList<RouteRecord> ordered;
    QList<RouteRecord> rest = m_records;
    // Each match moves out of rest, so a name that is unknown or given twice simply finds nothing.
    // With records A, B, C and names C, X, A the result is C, A, B.
    for (const QString &name : names) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest.at(i).name == name) {
                ordered.append(rest.takeAt(i));
                break;
            }
        }
    }
    m_records = ordered + rest;
}

QHash<QString, Navigator::PageFactory> RouteTable::factories() const
{
    QHash<QString, Navigator::PageFactory> result;
    for (const RouteRecord &record : m_records) {
        // The record is captured by value, which lets the factory outlive the table. Its page and
        // transition overwrite whatever makeController put in those two fields.
        result.insert(record.name, [record](const QVariant &arguments, const QUrlQuery &query) {
            Navigator::Page page = record.makeController(arguments, query);
            page.qml = record.page;
            page.transition = record.transition;
            return page;
        });
    }
    return result;
}

RouteRecord placeholderRoute(const QString &name, Navigator::Transition transition, ArgumentDescriber describe)
{
    return RouteRecord{name,
                       [name, describe](const QVariant &arguments, const QUrlQuery &query) {
                           const QString details = describe ? describe(arguments, query)
                                                            : describeArgumentMap(arguments);
                           auto *controller = new PlaceholderController(name, details);
                           Navigator::Page page;
                           page.controller = controller;
                           // Under its route: placeholders of two routes are
                           // never taken for one another.
                           page.unregister = registerScreen<PlaceholderController>(controller, name);
                           return page;
                       },
                       modulePage(QStringLiteral("ui/PlaceholderPage.qml")), transition};
}

QString describeArgumentMap(const QVariant &arguments)
{
    // Arguments of another type than a map count as empty and give an empty text.
    const QVariantMap map = arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap{};
    if (map.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}
