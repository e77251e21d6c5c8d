#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One choice of a searchable picker: the identifier handed back on a choice,
// the shown name, an optional second line and an optional short text drawn on
// a tinted badge before the name (a currency sign, a flag).
struct SearchableDropdownItem
{
    Q_GADGET
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString leading MEMBER leading)

public:
    QString value;
    QString name;
    QString subtitle; // empty: none
    QString leading;  // empty: none

    bool operator==(const SearchableDropdownItem &) const = default;

    // Items reach the pickers from QML as maps with these keys, or as items.
    static SearchableDropdownItem fromVariant(const QVariant &value);
    static QList<SearchableDropdownItem> fromVariantList(const QVariantList &values);
    QVariantMap toMap() const;

    // The name as a screen reader says it: without the pictures it starts
    // with (a flag drawn as an emoji is not read out as two letters). A name
    // made only of pictures is kept whole.
    QString spokenName() const;
    // A row as a screen reader says it: the spoken name, then the second
    // line after a comma.
    QString spokenRow() const;

    // The search rule: the query is the typed text trimmed and lower-cased;
    // an empty query keeps every item, otherwise an item stays when its name,
    // subtitle or value contains the query anywhere, ignoring case. The order
    // of the items is kept.
    static QList<SearchableDropdownItem> filter(const QList<SearchableDropdownItem> &items, const QString &typed);
};

Q_DECLARE_METATYPE(SearchableDropdownItem)
