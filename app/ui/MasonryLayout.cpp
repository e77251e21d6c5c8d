#include "ui/MasonryLayout.h"

#include <algorithm>

MasonryLayout::MasonryLayout(QObject *parent) : QObject(parent) {}

void MasonryLayout::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (m_model) {
        m_connections << connect(m_model, &QAbstractItemModel::rowsInserted, this, &MasonryLayout::onRowsInserted);
        m_connections << connect(m_model, &QAbstractItemModel::rowsRemoved, this, &MasonryLayout::relayout);
        m_connections << connect(m_model, &QAbstractItemModel::rowsMoved, this, &MasonryLayout::relayout);
        m_connections << connect(m_model, &QAbstractItemModel::modelReset, this, &MasonryLayout::relayout);
        m_connections << connect(m_model, &QAbstractItemModel::layoutChanged, this, &MasonryLayout::relayout);
        m_connections << connect(m_model, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                                     if (m_heightRoleId >= 0 && (roles.isEmpty() || roles.contains(m_heightRoleId)))
                                         relayout();
                                 });
    }
    setHeightRole(m_heightRole); // resolves the role against the new model
    relayout();
    Q_EMIT modelChanged();
}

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

void MasonryLayout::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    relayout();
    Q_EMIT columnsChanged();
}

void MasonryLayout::setHeightRole(const QString &role)
{
    int id = -1;
    if (m_model && !role.isEmpty()) {
        const auto names = m_model->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (QString::fromUtf8(it.value()) == role)
                id = it.key();
        }
    }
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
    qreal height = m_fixedHeight;
    if (m_model && m_heightRoleId >= 0) {
        bool ok = false;
        const qreal own = m_model->data(m_model->index(row, 0), m_heightRoleId).toReal(&ok);
        if (ok)
            height = own;
    }
    return height + m_extraHeight;
}

void MasonryLayout::relayout()
{
    m_rects.clear();
    m_columnBottoms = QList<qreal>(m_columns, 0);
    placeFrom(0);
}

void MasonryLayout::placeFrom(int firstRow)
{
    const int rows = m_model ? m_model->rowCount() : 0;
    const qreal columnWidth = std::max<qreal>(0, (m_width - m_spacing * (m_columns - 1)) / m_columns);
    if (m_columnBottoms.size() != m_columns)
        m_columnBottoms = QList<qreal>(m_columns, 0);
    for (int row = firstRow; row < rows; ++row) {
        const auto shortest = std::min_element(m_columnBottoms.begin(), m_columnBottoms.end());
        const int column = int(shortest - m_columnBottoms.begin());
        const qreal top = *shortest == 0 ? 0 : *shortest + m_spacing;
        const qreal height = heightOf(row);
        m_rects.append(QRectF(column * (columnWidth + m_spacing), top, columnWidth, height));
        *shortest = top + height;
    }
    ++m_revision;
    Q_EMIT layoutChanged();
}

void MasonryLayout::onRowsInserted(const QModelIndex &parent, int first, int)
{
    if (parent.isValid())
        return;
    // Rows added at the end keep every placed row where it is.
    if (first == m_rects.size())
        placeFrom(first);
    else
        relayout();
}

qreal MasonryLayout::contentHeight() const
{
    return m_columnBottoms.isEmpty() ? 0 : *std::max_element(m_columnBottoms.cbegin(), m_columnBottoms.cend());
}

QRectF MasonryLayout::rectAt(int row) const
{
    return row >= 0 && row < m_rects.size() ? m_rects.at(row) : QRectF();
}

QList<int> MasonryLayout::rowsIn(qreal top, qreal bottom) const
{
    QList<int> rows;
    for (int row = 0; row < m_rects.size(); ++row) {
        const QRectF &rect = m_rects.at(row);
        if (rect.bottom() >= top && rect.top() < bottom)
            rows.append(row);
    }
    return rows;
}
