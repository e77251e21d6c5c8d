#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reading JSON texts where the order of an object's members matters.
// QJsonObject sorts its keys, so the order can only be read from the text.
namespace JsonScanner {

// The members of a JSON object text in the order they are written, each value
// as its own JSON text. The text must already be known to be a valid object.
QList<std::pair<QString, QByteArray>> memberTexts(const QByteArray &object);

// Any one JSON value (object, list, text, number, literal); none when the text
// is not exactly one valid value.
std::optional<QJsonValue> parseValue(const QByteArray &text);

} // namespace JsonScanner
