/*
 * Splits the text of a JSON object into its members without building a QJsonObject, which would
 * lose their order. memberTexts() moves a single index through the bytes, which its small helpers
 * share and advance; it checks no syntax itself and relies on valid input. Keys go through
 * parseValue() to have their escapes decoded, while values stay as raw text.
 */
#include "core/JsonScanner.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>

std::optional<QJsonValue> JsonScanner::parseValue(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    // The brackets let a bare value such as 5 be parsed as a document. The size check refuses
    // empty text, which gives [], and "1,2", which gives two elements.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

QList<std::pair<QString, QByteArray>> JsonScanner::memberTexts(const QByteArray &object)
{
    QList<std::pair<QString, QByteArray>> members;
    qsizetype i = object.indexOf('{') + 1;
    const auto skipSpace = [&] {
        while (i < object.size() && QChar::isSpace(uchar(object[i])))
            ++i;
    };
    const auto skipString = [&] { // from the opening quote to after the closing one
        for (++i; i < object.size() && object[i] != '"'; ++i) {
            // Steps over the escaped character, so \" does not end the string.
            if (object[i] == '\\')
                ++i;
        }
        ++i;
    };
    // Stops on the comma or closing bracket that ends the value, without consuming it. Strings are
    // skipped whole, so in {"a":"x,}","b":[1,2]} neither the comma and brace in the text nor the
    // comma at depth 1 ends a value.
    const auto skipValue = [&] {
        for (int depth = 0; i < object.size();) {
            const char c = object[i];
            if (c == '"') {
                skipString();
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return;
                --depth;
            } else if (c == ',' && depth == 0) {
                return;
            }
            ++i;
        }
    };
    for (;;) {
        skipSpace();
        if (i >= object.size() || object[i] != '"')
            break;
        const qsizetype keyStart = i;
        skipString();
        const QString key = parseValue(object.mid(keyStart, i - keyStart)).value_or(QJsonValue()).toString();
        skipSpace();
        ++i; // ':'
        skipSpace();
        const qsizetype valueStart = i;
        skipValue();
        // A key written twice yields two entries.
        members.append({key, object.mid(valueStart, i - valueStart).trimmed()});
        if (i < object.size() && object[i] == ',')
            ++i;
    }
    return members;
}
