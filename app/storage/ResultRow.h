#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace storage {

// One row of a query result: SQL values by column key (the column name, or for
// joined tables "prefix.column"). NULL is an invalid QVariant.
class ResultRow
{
public:
    using Layout = QHash<QString, int>;

    // A row on its own, as tests and hand-made rows build it.
    ResultRow(const QStringList &keys, QVariantList values);
    // A row of a statement result, sharing the statement's key layout.
    ResultRow(std::shared_ptr<const Layout> layout, QVariantList values);

    // The value under a key; nullptr when the result has no such column.
    const QVariant *find(const QString &key) const;
    const QVariantList &values() const { return m_values; }

private:
    std::shared_ptr<const Layout> m_layout;
    QVariantList m_values;
};

} // namespace storage
