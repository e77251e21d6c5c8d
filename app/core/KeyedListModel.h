#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

// The base of long and live lists (feed, inventory, orders, messages): rows
// are records (maps with snake_case keys) identified by one key field, and
// every change touches only the rows it concerns. An appended page inserts
// its rows, an edited record changes its one row, a moved record moves: the
// view keeps its other delegates, its scroll position and its selection.
// There is no reset except replaceAll, for a list loaded afresh.
//
// Roles: one per field name given at construction (the QML delegate reads
// `model.name`), and "record" for the whole map.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `keyField` names the field that identifies a record ("id"); `fields`
    // are the roles offered to views.
    KeyedListModel(QString keyField, QStringList fields, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QVariantMap &at(int row) const { return m_rows.at(row); }
    // The row of the record with this key, or -1.
    int indexOfKey(const QVariant &key) const;

    // Adds records at the end (a next page). A record whose key is already
    // listed updates that row instead of appearing twice.
    void append(const QList<QVariantMap> &records);
    // Adds one record at `row` (clamped), or updates it when already listed.
    void insert(int row, const QVariantMap &record);
    // Replaces the listed record of the same key; only the fields that
    // differ are reported changed. False when the key is not listed.
    bool update(const QVariantMap &record);
    // Merges the given fields into the listed record of that key.
    bool patch(const QVariant &key, const QVariantMap &fields);
    // Moves the record at `from` to end up at `to`.
    void move(int from, int to);
    bool removeKey(const QVariant &key);
    // A list loaded afresh: the one operation that resets the model.
    void replaceAll(const QList<QVariantMap> &records);

Q_SIGNALS:
    void countChanged();

private:
    QString keyOf(const QVariantMap &record) const;
    void reindexFrom(int row);
    QList<int> changedRoles(const QVariantMap &before, const QVariantMap &after) const;

    QString m_keyField;
    QStringList m_fields;
    QList<QVariantMap> m_rows;
    QHash<QString, int> m_rowOfKey;
};
