#pragma once

#include "core/JsonWriter.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// A queued change's payload: a JSON object whose keys keep the order in which
// they were written. QJsonObject sorts its keys, so the stored text is read
// back with its own key order.
class Payload
{
public:
    Payload() = default;
    Payload(std::initializer_list<QPair<QString, QJsonValue>> entries);

    // Sets the key in place, or appends it when new.
    Payload &set(const QString &key, const QJsonValue &value);
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<QPair<QString, QJsonValue>> &entries() const { return m_entries; }
    QStringList keys() const;

    OrderedJson toOrderedJson() const;
    QByteArray toJson() const { return toOrderedJson().toJson(); }
    QVariantMap toVariantMap() const;

    // The object of a stored text, keys in their written order. Raises
    // std::runtime_error when the text is not a JSON object.
    static Payload fromJson(const QByteArray &text);

    bool operator==(const Payload &other) const = default;

private:
    QList<QPair<QString, QJsonValue>> m_entries;
};

// An ordered object for a nested value: nested objects inside a payload
// (the checkout's cart lines) are written with their keys in order too.
OrderedJson orderedObject(std::initializer_list<QPair<QString, QJsonValue>> entries);
