/*
 * Converts picker choices between QML maps and typed items, and holds the text rules for them: how
 * a name is spoken and which items a search keeps. The functions keep no state and leave their
 * input unchanged.
 */
#include "ui/SearchableDropdownItem.h"

SearchableDropdownItem SearchableDropdownItem::fromVariant(const QVariant &value)
{
    // An item already typed is returned as it is. Otherwise a missing key gives an empty string,
    // and a value that is no map gives an item with all four fields empty.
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

QString SearchableDropdownItem::spokenName() const
{
    // Emoji and flags are "other symbols"; the joiners and presentation
    // selectors that bind them are format characters and marks. A currency
    // sign or a letter ends the lead.
    qsizetype start = 0;
    // Walks whole code points, since most emoji take two UTF-16 units. For a French flag followed
    // by " France", start goes 0, 2, 4, 5 and stops at the F, which leaves "France". A name
    // beginning with a euro sign stops at 0 and keeps it.
    while (start < name.size()) {
        const char32_t code = name.at(start).isHighSurrogate() && start + 1 < name.size()
                                  ? QChar::surrogateToUcs4(name.at(start), name.at(start + 1))
                                  : char32_t(name.at(start).unicode());
        const QChar::Category category = QChar::category(code);
        const bool picture = category == QChar::Symbol_Other || category == QChar::Other_Format
                             || category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
                             || QChar::isSpace(code);
        if (!picture)
            break;
        start += QChar::requiresSurrogates(code) ? 2 : 1;
    }
    // Empty words mean the whole name was pictures or spaces.
    const QString words = name.mid(start).trimmed();
    return words.isEmpty() ? name : words;
}

QString SearchableDropdownItem::spokenRow() const
{
    return subtitle.isEmpty() ? spokenName() : spokenName() + QStringLiteral(", ") + subtitle;
}

QList<SearchableDropdownItem> SearchableDropdownItem::filter(const QList<SearchableDropdownItem> &items,
                                                             const QString &typed)
{
    // Typing " EUR " searches for "eur", and typing only spaces keeps the full list. The badge
    // text in leading is not searched.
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
