#include "ui/SearchableDropdownItem.h"

SearchableDropdownItem SearchableDropdownItem::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<SearchableDropdownItem>())
        return value.value<SearchableDropdownItem>();
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("value")).toString(), map.value(QStringLiteral("name")).toString(),
            map.value(QStringLiteral("subtitle")).toString(), map.value(QStringLiteral("leading")).toString()};
}

QList<SearchableDropdownItem> SearchableDropdownItem::fromVariantList(const QVariantList &values)
{
    QList<SearchableDropdownItem> items;
    items.reserve(values.size());
    for (const QVariant &value : values)
        items.append(fromVariant(value));
    return items;
}

QVariantMap SearchableDropdownItem::toMap() const
{
    return {{QStringLiteral("value"), value},
            {QStringLiteral("name"), name},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("leading"), leading}};
}

QList<SearchableDropdownItem> SearchableDropdownItem::filter(const QList<SearchableDropdownItem> &items,
                                                             const QString &typed)
{
    const QString query = typed.trimmed().toLower();
    if (query.isEmpty())
        return items;
    QList<SearchableDropdownItem> kept;
    for (const SearchableDropdownItem &item : items) {
        if (item.name.toLower().contains(query) || item.subtitle.toLower().contains(query)
            || item.value.toLower().contains(query))
            kept.append(item);
    }
    return kept;
}
