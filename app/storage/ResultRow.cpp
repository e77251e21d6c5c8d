/*
 * Looks up a row's values through a hash from key to position, so rows that share a layout hold
 * only their own values.
 */
#include "storage/ResultRow.h"

namespace storage {

namespace {

std::shared_ptr<const ResultRow::Layout> layoutOf(const QStringList &keys)
{
    auto layout = std::make_shared<ResultRow::Layout>();
    // A repeated key keeps its last position: for {a, b, a}, a gives 2.
    for (int i = 0; i < keys.size(); ++i)
        layout->insert(keys.at(i), i);
    return layout;
}

} // namespace

ResultRow::ResultRow(const QStringList &keys, QVariantList values)
    : ResultRow(layoutOf(keys), std::move(values))
{
}

ResultRow::ResultRow(std::shared_ptr<const Layout> layout, QVariantList values)
    : m_layout(std::move(layout))
    , m_values(std::move(values))
{
}

const QVariant *ResultRow::find(const QString &key) const
{
    const auto it = m_layout->constFind(key);
    // A row with fewer values than keys gives nullptr for the surplus keys.
    if (it == m_layout->cend() || *it >= m_values.size())
        return nullptr;
    return &m_values.at(*it);
}

} // namespace storage
