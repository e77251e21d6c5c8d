/*
 * Resolves the caller's value against the items to get the text a closed picker shows. Nothing
 * resolved is stored: each read searches the items again, so the setters can run in any order.
 * They share one change signal, which makes bindings on the derived properties read again
 * whichever input changed.
 */
#include "ui/SearchableDropdownChoice.h"

void SearchableDropdownChoice::setItems(const QVariantList &items)
{
    if (m_items == items)
        return;
    m_items = items;
    Q_EMIT changed();
}

void SearchableDropdownChoice::setValue(const QVariant &value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT changed();
}

void SearchableDropdownChoice::setHint(const QString &hint)
{
    if (m_hint == hint)
        return;
    m_hint = hint;
    Q_EMIT changed();
}

void SearchableDropdownChoice::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

QString SearchableDropdownChoice::valueText() const
{
    return m_value.isValid() && !m_value.isNull() ? m_value.toString() : QString();
}

std::optional<SearchableDropdownItem> SearchableDropdownChoice::chosen() const
{
    // A null value chooses nothing, even when an item's value is empty.
    if (!m_value.isValid() || m_value.isNull())
        return std::nullopt;
    // Values are compared as text, so the number 7 chooses the item whose value is "7".
    const QString wanted = m_value.toString();
    for (const QVariant &entry : m_items) {
        SearchableDropdownItem item = SearchableDropdownItem::fromVariant(entry);
        if (item.value == wanted)
            return item;
    }
    return std::nullopt;
}

QString SearchableDropdownChoice::displayText() const
{
    // The hint stands in for a missing item, not for an empty name: a chosen item without a name
    // shows as empty text.
    const auto item = chosen();
    return item ? item->name : m_hint;
}

QString SearchableDropdownChoice::spokenText() const
{
    const auto item = chosen();
    return item ? item->spokenName() : m_hint;
}
