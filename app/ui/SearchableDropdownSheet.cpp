/*
 * Serves a picker's rows to a QML list view. The full item list and the search text are the
 * inputs, and the filtered list is derived from them by refilter, which both setters call before
 * they announce the change. Row numbers, in data and in choose alike, refer to the filtered list.
 * The selected value only marks rows and has no part in the filtering.
 */
#include "ui/SearchableDropdownSheet.h"

SearchableBottomSheet::SearchableBottomSheet(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SearchableBottomSheet::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_filtered.size());
}

QVariant SearchableBottomSheet::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SearchableDropdownItem &item = m_filtered.at(index.row());
    switch (role) {
    case ValueRole:
        return item.value;
    case Qt::DisplayRole:
    case NameRole:
        return item.name;
    case SubtitleRole:
        return item.subtitle;
    case LeadingRole:
        return item.leading;
    case SpokenRole:
        return item.spokenRow();
    case SelectedRole:
        // Items sharing the chosen value are all marked.
        return item.value == m_selectedValue;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchableBottomSheet::roleNames() const
{
    return {{ValueRole, "value"},
            {NameRole, "name"},
            {SubtitleRole, "subtitle"},
            {LeadingRole, "leading"},
            {SelectedRole, "selected"},
            {SpokenRole, "spoken"}};
}

void SearchableBottomSheet::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT labelChanged();
}

QVariantList SearchableBottomSheet::items() const
{
    QVariantList list;
    list.reserve(m_items.size());
    for (const SearchableDropdownItem &item : m_items)
        list.append(item.toMap());
    return list;
}

void SearchableBottomSheet::setItems(const QVariantList &items)
{
    // Converted before the comparison, so maps that yield equal items do not reset the model.
    setItems(SearchableDropdownItem::fromVariantList(items));
}

void SearchableBottomSheet::setItems(const QList<SearchableDropdownItem> &items)
{
    if (m_items == items)
        return;
    m_items = items;
    refilter();
    Q_EMIT itemsChanged();
}

void SearchableBottomSheet::setSelectedValue(const QString &value)
{
    if (m_selectedValue == value)
        return;
    m_selectedValue = value;
    // Only the marks change, so the rows stay and the view keeps its place. With no rows there is
    // no valid index to report.
    if (!m_filtered.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_filtered.size()) - 1), {SelectedRole});
    Q_EMIT selectedValueChanged();
}

void SearchableBottomSheet::setSearchText(const QString &text)
{
    // Compares the raw text: adding a space keeps the same rows but still counts as a change,
    // because noResultsText quotes the text as typed.
    if (m_searchText == text)
        return;
    m_searchText = text;
    refilter();
    Q_EMIT searchTextChanged();
}

QString SearchableBottomSheet::title() const
{
    return QStringLiteral("Select ") + m_label;
}

QString SearchableBottomSheet::searchHint() const
{
    return QStringLiteral("Search %1...").arg(m_label.toLower());
}

QString SearchableBottomSheet::noResultsText() const
{
    return QStringLiteral("No results for \"%1\"").arg(m_searchText);
}

void SearchableBottomSheet::reset()
{
    setSearchText({});
}

void SearchableBottomSheet::choose(int row)
{
    // A row outside the filtered list is ignored, so nothing is reported.
    if (row >= 0 && row < m_filtered.size())
        Q_EMIT chosen(m_filtered.at(row).value);
}

void SearchableBottomSheet::refilter()
{
    // The old size is taken before the swap, so countChanged goes out only when the number of rows
    // differs. The swap has to sit between the begin and end calls, which tell views to drop their
    // old indexes.
    const int before = int(m_filtered.size());
    beginResetModel();
    m_filtered = SearchableDropdownItem::filter(m_items, m_searchText);
    endResetModel();
    if (before != m_filtered.size())
        Q_EMIT countChanged();
}
