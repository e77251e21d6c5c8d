/*
 * Keeps a flat list of records and tells views exactly which rows and roles changed. m_rows holds
 * the records and m_rowOfKey maps each key's text to its row; the two must agree whenever a signal
 * lets outside code look in, so the index is repaired before the matching end call. append() and
 * insert() send a record that is already listed through update(), as patch() does with its merged
 * record, which keeps a key from appearing twice.
 */
#include "core/KeyedListModel.h"

#include <QSet>

#include <algorithm>

namespace {

// The role of the whole record; the fields follow it.
constexpr int recordRole = Qt::UserRole + 1;

} // namespace

KeyedListModel::KeyedListModel(QString keyField, QStringList fields, QObject *parent)
    : QAbstractListModel(parent), m_keyField(std::move(keyField)), m_fields(std::move(fields))
{
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariantMap &record = m_rows.at(index.row());
    if (role == recordRole)
        return record;
    // Undoes the numbering of roleNames(): with fields "id" and "name", "name" has role recordRole
    // + 2, which gives field 1.
    const int field = role - recordRole - 1;
    if (field >= 0 && field < m_fields.size())
        return record.value(m_fields.at(field));
    if (role == Qt::DisplayRole)
        return record.value(m_keyField);
    return {};
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names{{recordRole, QByteArrayLiteral("record")}};
    for (int i = 0; i < m_fields.size(); ++i)
        names.insert(recordRole + 1 + i, m_fields.at(i).toUtf8());
    return names;
}

// Keys are compared as text, so the number 7 and the text "7" name the same row. Records lacking
// the key field share the empty key and count as one record.
QString KeyedListModel::keyOf(const QVariantMap &record) const
{
    return record.value(m_keyField).toString();
}

int KeyedListModel::indexOfKey(const QVariant &key) const
{
    return m_rowOfKey.value(key.toString(), -1);
}

// Rewrites the positions from `row` to the end, and so takes time in proportion to the rows after
// it. It drops no entries: a key that leaves the list must be removed from the index by the
// caller.
void KeyedListModel::reindexFrom(int row)
{
    for (int i = row; i < m_rows.size(); ++i)
        m_rowOfKey.insert(keyOf(m_rows.at(i)), i);
}

QList<int> KeyedListModel::changedRoles(const QVariantMap &before, const QVariantMap &after) const
{
    QList<int> roles;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (before.value(m_fields.at(i)) != after.value(m_fields.at(i)))
            roles << recordRole + 1 + i;
    }
    // A difference in a field that has no role of its own still changes the whole record.
    if (!roles.isEmpty() || before != after)
        roles << recordRole;
    // data() answers DisplayRole with the key field. The row was matched by key text, so the
    // values can differ here only in form, not in text.
    if (before.value(m_keyField) != after.value(m_keyField))
        roles << Qt::DisplayRole;
    return roles;
}

// Listed records are updated at once and new ones gathered, so the views see a single insertion.
// With rows a, b and a page b2, c, c2, row 1 becomes b2 and c2 is inserted as row 2.
void KeyedListModel::append(const QList<QVariantMap> &records)
{
    QList<QVariantMap> fresh;
    QSet<QString> seen;
    for (const QVariantMap &record : records) {
        const QString key = keyOf(record);
        if (m_rowOfKey.contains(key)) {
            update(record);
        } else if (!seen.contains(key)) {
            seen.insert(key);
            fresh << record;
        } else {
            // The same key twice in one page: the later copy wins.
            for (QVariantMap &pending : fresh) {
                if (keyOf(pending) == key)
                    pending = record;
            }
        }
    }
    // A page of known records ends here, because beginInsertRows needs a range of at least one
    // row.
    if (fresh.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_rows.append(fresh);
    reindexFrom(first);
    endInsertRows();
    Q_EMIT countChanged();
}

// A record already listed keeps its present row and `row` is ignored. Otherwise a `row` equal to
// the count, or beyond it, adds at the end.
void KeyedListModel::insert(int row, const QVariantMap &record)
{
    if (update(record))
        return;
    row = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows({}, row, row);
    m_rows.insert(row, record);
    reindexFrom(row);
    endInsertRows();
    Q_EMIT countChanged();
}

bool KeyedListModel::update(const QVariantMap &record)
{
    const int row = indexOfKey(keyOf(record));
    if (row < 0)
        return false;
    // A copy, since the stored record is overwritten before the two are compared for roles.
    const QVariantMap before = m_rows.at(row);
    // An identical record counts as found but emits nothing, so views do no work for it.
    if (before == record)
        return true;
    m_rows[row] = record;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, changedRoles(before, record));
    return true;
}

bool KeyedListModel::patch(const QVariant &key, const QVariantMap &fields)
{
    const int row = indexOfKey(key);
    if (row < 0)
        return false;
    // The merge is done on a copy, so that update() can still compare it with the stored record.
    // Fields not given keep their values.
    QVariantMap record = m_rows.at(row);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        record.insert(it.key(), it.value());
    // The key field is not patched: it is what finds the row.
    record.insert(m_keyField, m_rows.at(row).value(m_keyField));
    return update(record);
}

// Out-of-range rows are ignored, and so is a move onto itself, which beginMoveRows does not
// accept. Moving 1 to 3 passes 4 to beginMoveRows, as the row still counts at its old place, while
// QList::move takes the final position 3; moving 3 to 1 passes 1 to both.
void KeyedListModel::move(int from, int to)
{
    const int size = int(m_rows.size());
    if (from < 0 || from >= size || to < 0 || to >= size || from == to)
        return;
    // beginMoveRows names the row the moved one goes before.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_rows.move(from, to);
    // Rows before the smaller position have not shifted, so their index entries still hold.
    reindexFrom(std::min(from, to));
    endMoveRows();
}

bool KeyedListModel::removeKey(const QVariant &key)
{
    const int row = indexOfKey(key);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    // The key is read from the record, so this has to come before the record is removed.
    m_rowOfKey.remove(keyOf(m_rows.at(row)));
    m_rows.removeAt(row);
    reindexFrom(row);
    endRemoveRows();
    Q_EMIT countChanged();
    return true;
}

void KeyedListModel::replaceAll(const QList<QVariantMap> &records)
{
    beginResetModel();
    m_rows.clear();
    m_rowOfKey.clear();
    for (const QVariantMap &record : records) {
        const QString key = keyOf(record);
        if (const auto found = m_rowOfKey.constFind(key); found != m_rowOfKey.constEnd()) {
            // A repeated key overwrites the earlier copy in its place: a, b, a2 becomes a2, b.
            m_rows[*found] = record;
            continue;
        }
        m_rowOfKey.insert(key, int(m_rows.size()));
        m_rows << record;
    }
    endResetModel();
    Q_EMIT countChanged();
}
