/*
 * Places the rows of a source model in columns, each row in the column that is shortest so far,
 * and offers only the rows near the view as a list model. A change of geometry runs relayout() and
 * place(), which fill the rectangles and then hand the rows near the view to the window's
 * moveTo(); scrolling only does the last step. Changes that renumber rows are bracketed by
 * beginStructureChange() and endStructureChange() and reach the view as one reset, with layout
 * work held back in between. Row lists are kept in ascending order, because the binary searches
 * depend on it.
 */
#include "ui/MasonryLayout.h"

#include <algorithm>
#include <cmath>

// ---- MasonryWindow

MasonryWindow::MasonryWindow(MasonryLayout *layout) : QAbstractListModel(layout), m_layout(layout) {}

int MasonryWindow::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MasonryWindow::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // From here on, row is a row of the source; index.row() is only a position in the window.
    const int row = m_rows.at(index.row());
    if (role == m_rowRole)
        return row;
    if (role == m_placeRole)
        return m_layout->rectAt(row);
    QAbstractItemModel *source = m_layout->model();
    // The source may be gone or may hold fewer rows than the window still lists.
    if (!source || row >= source->rowCount())
        return {};
    return source->data(source->index(row, 0), role);
}

QHash<int, QByteArray> MasonryWindow::roleNames() const
{
    return m_roleNames;
}

// Adds two roles of its own above the highest one of the source, so they cannot collide with its
// numbers: if the source ends at 258, they become 259 and 260. Without a source they are 257 and
// 258.
void MasonryWindow::resolveRoles()
{
    QAbstractItemModel *source = m_layout->model();
    m_roleNames = source ? source->roleNames() : QHash<int, QByteArray>{};
    int highest = Qt::UserRole;
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it)
        highest = std::max(highest, it.key());
    m_rowRole = highest + 1;
    m_placeRole = highest + 2;
    m_roleNames.insert(m_rowRole, QByteArrayLiteral("row"));
    m_roleNames.insert(m_placeRole, QByteArrayLiteral("place"));
}

// Turns the shown rows into the wanted ones with as few signals as possible, so that rows in both
// lists keep their delegates. Both lists must be ascending. Going from 0-5 to 3-8 removes
// positions 0-2 in one run, then inserts rows 6-8 at positions 3-5. During a reset nothing is
// done, as endReset() sets the list itself.
void MasonryWindow::moveTo(const QList<int> &rows)
{
    // (QList's own == hands null to memcmp for two empty lists.)
    if (m_resetting || std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend()))
        return;
    // Removals first, from the end so that earlier positions stay valid, in
    // runs of neighbours.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (std::binary_search(rows.cbegin(), rows.cend(), m_rows.at(end))) {
            --end;
            continue;
        }
        // Extends the run to the left until a row that stays, so one signal covers all of it.
        int first = end;
        while (first > 0 && !std::binary_search(rows.cbegin(), rows.cend(), m_rows.at(first - 1)))
            --first;
        beginRemoveRows({}, first, end);
        m_rows.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }
    // What is left is a subsequence of `rows`: insert the runs it lacks.
    int kept = 0;
    // On each pass the first `at` shown rows already equal the first `at` wanted ones, and kept
    // equals at. That is why the position in `rows` can serve as the insert position.
    for (int at = 0; at < rows.size();) {
        if (kept < m_rows.size() && m_rows.at(kept) == rows.at(at)) {
            ++kept;
            ++at;
            continue;
        }
        int last = at;
        // The run stops just before the next row that is already shown.
        while (last + 1 < rows.size() && !(kept < m_rows.size() && m_rows.at(kept) == rows.at(last + 1)))
            ++last;
        beginInsertRows({}, at, last);
        QList<int> next;
        next.reserve(m_rows.size() + last - at + 1);
        for (int i = 0; i < at; ++i)
            next.append(m_rows.at(i));
        for (int i = at; i <= last; ++i)
            next.append(rows.at(i));
        for (int i = at; i < m_rows.size(); ++i)
            next.append(m_rows.at(i));
        // The list is swapped between the begin and end calls, as the item model protocol demands.
        m_rows = std::move(next);
        endInsertRows();
        kept = last + 1;
        at = last + 1;
    }
}

void MasonryWindow::beginReset()
{
    // Begin and end must pair up exactly, so a second begin within a running reset is dropped.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void MasonryWindow::endReset(const QList<int> &rows)
{
    if (!m_resetting)
        return;
    // Roles are resolved before the reset ends, because views read the role names again at that
    // moment.
    resolveRoles();
    m_rows = rows;
    m_resetting = false;
    endResetModel();
}

void MasonryWindow::sourceDataChanged(int first, int last, const QList<int> &roles)
{
    if (m_resetting)
        return;
    // Maps source rows to window positions. With rows 6-12 shown, a change of source rows 4-9 is
    // announced for positions 0-3; a change wholly outside the window is not announced.
    const auto from = std::lower_bound(m_rows.cbegin(), m_rows.cend(), first);
    const auto to = std::upper_bound(m_rows.cbegin(), m_rows.cend(), last);
    if (from == to)
        return;
    Q_EMIT dataChanged(index(int(from - m_rows.cbegin())), index(int(to - m_rows.cbegin()) - 1), roles);
}

void MasonryWindow::placesChanged()
{
    // Names only the place role, so views need not read the other data again.
    if (!m_resetting && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {m_placeRole});
}

// ---- MasonryLayout

MasonryLayout::MasonryLayout(QObject *parent) : QObject(parent), m_window(this)
{
    // Gives the window its "row" and "place" names even before a model is set.
    m_window.resolveRoles();
}

void MasonryLayout::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The reset starts before the model is swapped, because the window reads its data through the
    // layout's current model. It ends below, once the new rows are placed.
    m_window.beginReset();
    m_model = model;
    if (m_model) {
        auto *source = m_model.data();
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 &MasonryLayout::onRowsAboutToBeInserted);
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, &MasonryLayout::onRowsInserted);
        // Anything but an append renumbers rows or moves them: the shown rows
        // start afresh around it.
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 &MasonryLayout::beginStructureChange);
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, &MasonryLayout::endStructureChange);
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                 &MasonryLayout::beginStructureChange);
        m_connections << connect(source, &QAbstractItemModel::rowsMoved, this, &MasonryLayout::endStructureChange);
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                 &MasonryLayout::beginStructureChange);
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &MasonryLayout::endStructureChange);
        m_connections << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                 &MasonryLayout::beginStructureChange);
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this,
                                 &MasonryLayout::endStructureChange);
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QList<int> &roles) {
                                     // An empty role list means that anything may have changed,
                                     // heights included. The layout is renewed first, so the
                                     // change is then forwarded for the rows now in the window.
                                     if (m_heightRoleId >= 0 && (roles.isEmpty() || roles.contains(m_heightRoleId)))
                                         relayout();
                                     m_window.sourceDataChanged(topLeft.row(), bottomRight.row(), roles);
                                 });
        m_connections << connect(source, &QObject::destroyed, this, [this] {
            m_window.beginReset();
            m_rects.clear();
            m_columnOf.clear();
            m_columnBottoms = QList<qreal>(m_columns, 0);
            m_window.endReset({});
        });
    }
    setHeightRole(m_heightRole); // resolves the role against the new model
    // Needed although setHeightRole() can lay out too: it does so only if the role or its number
    // changed.
    relayout();
    m_window.endReset(rowsNearView());
    Q_EMIT modelChanged();
}

// The layout is renewed before the signal, so handlers already read the new places.
#define MASONRY_SETTER(Name, field, type, signal)                                                                       \
    void MasonryLayout::Name(type value)                                                                               \
    {                                                                                                                  \
        if (field == value)                                                                                            \
            return;                                                                                                    \
        field = value;                                                                                                 \
        relayout();                                                                                                    \
        Q_EMIT signal();                                                                                               \
    }

MASONRY_SETTER(setWidth, m_width, qreal, widthChanged)
MASONRY_SETTER(setSpacing, m_spacing, qreal, spacingChanged)
MASONRY_SETTER(setFixedHeight, m_fixedHeight, qreal, fixedHeightChanged)
MASONRY_SETTER(setExtraHeight, m_extraHeight, qreal, extraHeightChanged)
#undef MASONRY_SETTER

#define MASONRY_VIEW_SETTER(Name, field, signal)                                                                       \
    void MasonryLayout::Name(qreal value)                                                                              \
    {                                                                                                                  \
        if (field == value)                                                                                            \
            return;                                                                                                    \
        field = value;                                                                                                 \
        updateWindow();                                                                                                \
        Q_EMIT signal();                                                                                               \
    }

MASONRY_VIEW_SETTER(setViewTop, m_viewTop, viewTopChanged)
MASONRY_VIEW_SETTER(setViewHeight, m_viewHeight, viewHeightChanged)
MASONRY_VIEW_SETTER(setOverscan, m_overscan, overscanChanged)
#undef MASONRY_VIEW_SETTER

void MasonryLayout::setColumns(int columns)
{
    // Clamped before the comparison, so 0 counts as 1. place() divides by this number and needs at
    // least one column.
    columns = std::max(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    relayout();
    Q_EMIT columnsChanged();
}

void MasonryLayout::setHeightRole(const QString &role)
{
    // -1 stands for no usable role, in which case heightOf() takes the fixed height.
    int id = -1;
    if (m_model && !role.isEmpty()) {
        const auto names = m_model->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (QString::fromUtf8(it.value()) == role)
                id = it.key();
        }
    }
    // The number counts as well as the name: another model can have the same role name under a
    // different number.
    const bool changed = role != m_heightRole || id != m_heightRoleId;
    m_heightRole = role;
    m_heightRoleId = id;
    if (changed) {
        relayout();
        Q_EMIT heightRoleChanged();
    }
}

qreal MasonryLayout::heightOf(int row) const
{
    // The fixed height stands in when the row's own value is absent, not a number or not finite;
    // the extra height is added in both cases.
    qreal height = m_fixedHeight;
    if (m_model && m_heightRoleId >= 0) {
        bool ok = false;
        const qreal own = m_model->data(m_model->index(row, 0), m_heightRoleId).toReal(&ok);
        if (ok && std::isfinite(own))
            height = own;
    }
    // A negative height would break the order of the tops that finding the
    // rows near the view relies on.
    return std::max<qreal>(0, height + m_extraHeight);
}

void MasonryLayout::relayout()
{
    if (m_structureChanging)
        return; // laid out once the change is complete
    // All three lists start empty because place() only appends and continues from the column
    // bottoms.
    m_rects.clear();
    m_columnOf.clear();
    m_columnBottoms = QList<qreal>(m_columns, 0);
    place(0);
    // Every kept row may have moved: the view learns the new places.
    m_window.placesChanged();
}

// Places the rows from firstRow to the end. The rows before it must already be placed, so firstRow
// has to equal the number of rectangles.
void MasonryLayout::place(int firstRow)
{
    const int rows = m_model ? m_model->rowCount() : 0;
    // The gaps between columns are taken off first: 620 wide with 3 columns and spacing 10 gives
    // (620 - 20) / 3 = 200, with columns at 0, 210 and 420. A width too small for the gaps gives
    // 0, not a negative value.
    const qreal columnWidth = std::max<qreal>(0, (m_width - m_spacing * (m_columns - 1)) / m_columns);
    if (m_columnBottoms.size() != m_columns)
        m_columnBottoms = QList<qreal>(m_columns, 0);
    m_rects.reserve(rows);
    m_columnOf.reserve(rows);
    for (int row = firstRow; row < rows; ++row) {
        // Among equally short columns the leftmost is taken, since min_element returns the first.
        const auto shortest = std::min_element(m_columnBottoms.begin(), m_columnBottoms.end());
        const int column = int(shortest - m_columnBottoms.begin());
        // A bottom of 0 marks a column without content, which gets no gap at the top. With two
        // columns, spacing 10 and heights 100, 50 and 80, the third row goes to the second column
        // at 60 and ends at 140.
        const qreal top = *shortest == 0 ? 0 : *shortest + m_spacing;
        const qreal height = heightOf(row);
        m_rects.append(QRectF(column * (columnWidth + m_spacing), top, columnWidth, height));
        m_columnOf.append(column);
        *shortest = top + height;
    }
    ++m_revision;
    updateWindow();
    Q_EMIT layoutChanged();
}

QList<int> MasonryLayout::rowsNearView() const
{
    if (m_rects.isEmpty())
        return {};
    const qreal height = std::max<qreal>(0, m_viewHeight);
    // A negative overscan stands for one view height on each side: a view of 800 at 1000 then
    // covers 200 to 2600.
    const qreal margin = m_overscan >= 0 ? m_overscan : height;
    return rowsIn(m_viewTop - margin, m_viewTop + height + margin);
}

void MasonryLayout::updateWindow()
{
    // During a structure change the rectangles may not match the source's rows, so the shown rows
    // are left alone until it ends.
    if (!m_structureChanging)
        m_window.moveTo(rowsNearView());
}

void MasonryLayout::onRowsAboutToBeInserted(const QModelIndex &parent, int first, int)
{
    // Rows added at the end keep every placed row, and every shown row,
    // where it is; rows put in between renumber the ones after them.
    if (!parent.isValid() && first != m_rects.size())
        beginStructureChange();
}

void MasonryLayout::onRowsInserted(const QModelIndex &parent, int first, int)
{
    // Only top-level rows are laid out; rows inserted under a parent do not matter here.
    if (parent.isValid())
        return;
    // After a plain append the rectangles still end where the new rows begin, so only those are
    // placed: with 20 placed rows, an insert at 20 calls place(20). If the counts no longer fit,
    // all rows are placed again.
    if (m_structureChanging)
        endStructureChange();
    else if (first == m_rects.size())
        place(first);
    else
        relayout();
}

void MasonryLayout::beginStructureChange()
{
    m_structureChanging = true;
    m_window.beginReset();
}

void MasonryLayout::endStructureChange()
{
    // Cleared first, as relayout() returns at once while it is set. The window is still resetting
    // at this point, so its rows are changed only by endReset().
    m_structureChanging = false;
    relayout();
    m_window.endReset(rowsNearView());
}

qreal MasonryLayout::contentHeight() const
{
    // The lowest column bottom, without a gap after it; 0 when nothing is placed.
    return m_columnBottoms.isEmpty() ? 0 : *std::max_element(m_columnBottoms.cbegin(), m_columnBottoms.cend());
}

QRectF MasonryLayout::rectAt(int row) const
{
    // A row that is not placed gets an empty rectangle.
    return row >= 0 && row < m_rects.size() ? m_rects.at(row) : QRectF();
}

QList<int> MasonryLayout::rowsIn(qreal top, qreal bottom) const
{
    // Tops never decrease in row order: the rows starting inside the band
    // are one run, found by binary search.
    const auto byTop = [](const QRectF &rect, qreal y) { return rect.top() < y; };
    // Take rows at 0-100, 0-50 and 60-140, the last two in the second column, and a band from 55
    // to 120. The run inside is row 2 alone; walking back, row 1 ends at 50 and is left out, row 0
    // ends at 100 and is added, so the result is 0, 2.
    const int firstInside = int(std::lower_bound(m_rects.cbegin(), m_rects.cend(), top, byTop) - m_rects.cbegin());
    const int end = int(std::lower_bound(m_rects.cbegin() + firstInside, m_rects.cend(), bottom, byTop) - m_rects.cbegin());
    // A row starting above the band reaches into it only as the last row
    // placed in its column before the run: at most one per column.
    QList<int> rows;
    QList<bool> seen(m_columns, false);
    int columnsLeft = m_columns;
    // Walks back from the run and stops as soon as each column has been met once.
    for (int row = firstInside - 1; row >= 0 && columnsLeft > 0; --row) {
        const int column = m_columnOf.at(row);
        // A column number beyond the count can remain when setColumns() is called during a
        // structure change, since the new layout waits for its end. It must not be used as an
        // index into seen.
        if (column >= m_columns || seen.at(column))
            continue;
        seen[column] = true;
        --columnsLeft;
        // A row that ends exactly at the top of the band is included, while one that starts
        // exactly at its bottom is not.
        if (m_rects.at(row).bottom() >= top)
            rows.prepend(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.reserve(rows.size() + end - firstInside);
    // These rows come after the ones found above, so the list stays ascending, as moveTo()
    // requires.
    for (int row = firstInside; row < end; ++row)
        rows.append(row);
    return rows;
}
