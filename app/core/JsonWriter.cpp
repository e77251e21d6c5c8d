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

namespace {

// A text of printable ASCII without a quote or a backslash is written as it
// is between quotes: QJsonDocument escapes nothing in it. Those are most keys
// and values (every queued change goes through here), and writing them
// directly saves building a document for each.
bool appendPlainText(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == u'"' || u == u'\\')
            return false;
    }
    out += '"';
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *cursor = out.data() + start;
    for (const QChar c : text)
        *cursor++ = char(c.unicode());
    out += '"';
    return true;
}

void appendEncoded(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::String: {
        const QString text = value.toString();
        if (appendPlainText(out, text))
            return;
        break;
    }
    default:
        break;
    }
    // Anything else as QJsonDocument writes it. It only serialises arrays
    // and objects: the value is wrapped in a one-element array and the
    // brackets stripped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out += QByteArrayView(wrapped).sliced(1, wrapped.size() - 2);
}

void appendKey(QByteArray &out, const QString &key)
{
    if (!appendPlainText(out, key))
        appendEncoded(out, QJsonValue(key));
}

} // namespace

QByteArray OrderedJson::toJson() const
{
    qsizetype size = 2;
    for (const auto &[key, value] : m_entries)
        size += key.size() + value.size() + 4;
    QByteArray out;
    out.reserve(size);
    out += '{';
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            out += ',';
        appendKey(out, m_entries[i].first);
        out += ':';
        out += m_entries[i].second;
    }
    out += '}';
    return out;
}

QByteArray OrderedJson::encode(const QJsonValue &value)
{
    QByteArray out;
    appendEncoded(out, value);
    return out;
}
