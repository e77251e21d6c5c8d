#include "core/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

OrderedJson &OrderedJson::add(const QString &key, const QJsonValue &value)
{
    m_entries.append({key, encode(value)});
    return *this;
}

OrderedJson &OrderedJson::add(const QString &key, const OrderedJson &object)
{
    m_entries.append({key, object.toJson()});
    return *this;
}

OrderedJson &OrderedJson::add(const QString &key, const QList<OrderedJson> &array)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (i > 0)
            out += ',';
        out += array[i].toJson();
    }
    out += ']';
    m_entries.append({key, out});
    return *this;
}

QByteArray OrderedJson::toJson() const
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            out += ',';
        out += encode(m_entries[i].first);
        out += ':';
        out += m_entries[i].second;
    }
    out += '}';
    return out;
}

QByteArray OrderedJson::encode(const QJsonValue &value)
{
    // QJsonDocument only serialises arrays and objects: wrap the value in a
    // one-element array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
