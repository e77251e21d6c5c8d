#pragma once

#include "ui/SearchableDropdownItem.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The state of a searchable picker's sheet, made anew each time it opens: the
// search text and the rows that pass the search rule, filtered again on every
// change of the text. A list model, so the view builds only the rows in sight.
class SearchableBottomSheet : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QString selectedValue READ selectedValue WRITE setSelectedValue NOTIFY selectedValueChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString title READ title NOTIFY labelChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY labelChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY searchTextChanged)

public:
    enum Role { ValueRole = Qt::UserRole + 1, NameRole, SubtitleRole, LeadingRole, SelectedRole, SpokenRole };

    explicit SearchableBottomSheet(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QVariantList items() const;
    void setItems(const QVariantList &items);
    void setItems(const QList<SearchableDropdownItem> &items);
    QString selectedValue() const { return m_selectedValue; }
    void setSelectedValue(const QString &value);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    QString title() const;
    QString searchHint() const;
    // Shown instead of the list when nothing passes: the text as typed.
    QString noResultsText() const;

    // The rows now shown, in order.
    QList<SearchableDropdownItem> filtered() const { return m_filtered; }
    // Starts afresh: empty search text, every item.
    Q_INVOKABLE void reset();
    // A tapped row: reports its value through chosen().
    Q_INVOKABLE void choose(int row);

Q_SIGNALS:
    void labelChanged();
    void itemsChanged();
    void selectedValueChanged();
    void searchTextChanged();
    void countChanged();
    void chosen(const QString &value);

private:
    void refilter();

    QString m_label;
    QList<SearchableDropdownItem> m_items;
    QList<SearchableDropdownItem> m_filtered;
    QString m_selectedValue;
    QString m_searchText;
};
