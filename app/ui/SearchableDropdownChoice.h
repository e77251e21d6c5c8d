#pragma once

#include "ui/SearchableDropdownItem.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the box of a searchable picker shows for the caller's value: the first
// item carrying that value, else the hint; and whether tapping it may open the
// sheet (enabled and with something to choose from).
class SearchableDropdownChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY changed)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QString hint READ hint WRITE setHint NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY changed)
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
    // The shown text as a screen reader says it.
    Q_PROPERTY(QString spokenText READ spokenText NOTIFY changed)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY changed)
    // The value as text for the sheet ("" when none).
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)

public:
    using QObject::QObject;

    QVariantList items() const { return m_items; }
    void setItems(const QVariantList &items);
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool hasChoice() const { return chosen().has_value(); }
    QString displayText() const;
    QString spokenText() const;
    bool canOpen() const { return m_enabled && !m_items.isEmpty(); }
    QString valueText() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<SearchableDropdownItem> chosen() const;

    QVariantList m_items;
    QVariant m_value;
    QString m_hint;
    bool m_enabled = true;
};
