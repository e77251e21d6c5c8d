#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object written with the keys in the order they were added, compact
// (no whitespace). QJsonObject sorts its keys; stored texts and request bodies
// whose key order is part of their form are written with this instead.
class OrderedJson
{
public:
    OrderedJson &add(const QString &key, const QJsonValue &value);
    OrderedJson &add(const QString &key, const OrderedJson &object);
    // An array of ordered objects, each written with its own key order.
    OrderedJson &add(const QString &key, const QList<OrderedJson> &array);

    bool isEmpty() const { return m_entries.isEmpty(); }
    QByteArray toJson() const;

    // One JSON value in compact form, with QJsonDocument's escaping.
    static QByteArray encode(const QJsonValue &value);

private:
    QList<QPair<QString, QByteArray>> m_entries; // key, encoded value
};
