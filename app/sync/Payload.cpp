/*
 * Holds a JSON object as a list of key and value pairs, so that it is written out in the order it
 * was built or read. Reading a stored text takes two passes: QJsonDocument checks it and yields
 * the values, then a scan of the same bytes yields the order of the keys. Lookups walk the list
 * from its start, and set() keeps every key single.
 */
#include "sync/Payload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

// The keys of a JSON object's top level in the order they appear. The text
// has already been checked by QJsonDocument, so only strings and nesting need
// to be followed.
QStringList topLevelKeys(const QByteArray &text)
{
    QStringList keys;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const qsizetype start = i;
            ++i;
            while (i < text.size() && text[i] != '"') {
                // A backslash takes the next byte with it, so an escaped quote does not end the
                // string. The index stops on the closing quote and the loop's own step moves past
                // it.
                if (text[i] == '\\')
                    ++i;
                ++i;
            }
            // Strings that are values or lie deeper are passed over: in {"b":"x","a":{"c":2}} the
            // brace expects a key and takes b, "x" finds expectKey false, the comma expects again
            // and takes a, and c is met at depth 2.
            if (depth == 1 && expectKey) {
                const QByteArrayView inner = QByteArrayView(text).sliced(start + 1, i - start - 1);
                if (!inner.contains('\\')) {
                    // Nothing escaped: the key is its bytes.
                    keys.append(QString::fromUtf8(inner));
                } else {
                    // Decode the key exactly as QJsonDocument would.
                    const QByteArray literal = "[" + text.mid(start, i - start + 1) + "]";
                    keys.append(QJsonDocument::fromJson(literal).array().at(0).toString());
                }
                expectKey = false;
            }
            continue;
        }
        switch (c) {
        case '{':
            ++depth;
            if (depth == 1)
                expectKey = true;
            break;
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            break;
        case ',':
            if (depth == 1)
                expectKey = true;
            break;
        default:
            break;
        }
    }
    return keys;
}

} // namespace

Payload::Payload(std::initializer_list<QPair<QString, QJsonValue>> entries)
{
    for (const auto &entry : entries)
        set(entry.first, entry.second);
}

Payload &Payload::set(const QString &key, const QJsonValue &value)
{
    // Setting a, b and then a again leaves the order a, b with the newer value of a.
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    m_entries.append({key, value});
    return *this;
}

bool Payload::contains(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QJsonValue Payload::value(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    // Undefined tells an absent key from one stored as null.
    return QJsonValue(QJsonValue::Undefined);
}

QStringList Payload::keys() const
{
    QStringList result;
    for (const auto &entry : m_entries)
        result.append(entry.first);
    return result;
}

OrderedJson Payload::toOrderedJson() const
{
    OrderedJson json;
    for (const auto &entry : m_entries)
        json.add(entry.first, entry.second);
    return json;
}

QVariantMap Payload::toVariantMap() const
{
    // QVariantMap sorts by key, so the written order is lost here.
    QVariantMap map;
    for (const auto &entry : m_entries)
        map.insert(entry.first, entry.second.toVariant());
    return map;
}

Payload Payload::fromJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // This check must come before topLevelKeys(), which follows quotes and brackets without
    // testing them.
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    if (!document.isObject())
        throw std::runtime_error("the payload is not a JSON object");
    const QJsonObject object = document.object();
    Payload payload;
    // A key written twice is listed twice, but set() keeps it once, at its first place, with the
    // value QJsonObject holds.
    for (const QString &key : topLevelKeys(text))
        payload.set(key, object.value(key));
    return payload;
}

OrderedJson orderedObject(std::initializer_list<QPair<QString, QJsonValue>> entries)
{
    OrderedJson json;
    for (const auto &entry : entries)
        json.add(entry.first, entry.second);
    return json;
}
