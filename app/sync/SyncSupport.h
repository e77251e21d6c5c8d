#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "net/ReplyDecoder.h"

#include <optional>
#include <stdexcept>

// Times, strict JSON reads and the media-folder rule shared by the sync
// services.
namespace syncutil {

// A value of the wrong kind, or a required one that is missing, in a reply:
// the reply decoder's error.
using ::ReplyFormatError;

// A device time as the backend takes it: UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ".
QString wireTime(const QDateTime &time);

// A server time: "Z", an offset, or no zone at all, which the backend means as
// UTC. Gives nothing when the text is not an ISO-8601 time.
std::optional<QDateTime> parseServerTime(const QString &text);

// Raises the reply decoder's error for a key whose value is not what it must
// be ("a text", "an integer", ...).
[[noreturn]] void wrongKind(const QString &key, const char *expected);

// Strict readers of one key of a reply object. "Optional" readers take an
// absent key and null as nothing; any other wrong kind raises.
QString readText(const QJsonObject &object, const QString &key);
std::optional<QString> readOptionalText(const QJsonObject &object, const QString &key);
QDateTime readTime(const QJsonObject &object, const QString &key);
std::optional<QDateTime> readOptionalTime(const QJsonObject &object, const QString &key);
double readReal(const QJsonObject &object, const QString &key);
std::optional<double> readOptionalReal(const QJsonObject &object, const QString &key);
// A JSON number with no fractional part.
qint64 readInteger(const QJsonObject &object, const QString &key);
std::optional<qint64> readOptionalInteger(const QJsonObject &object, const QString &key);
std::optional<bool> readOptionalBool(const QJsonObject &object, const QString &key);
// A text kept as it is, any other value as its compact JSON text; nothing
// when absent or null.
std::optional<QString> readJsonText(const QJsonObject &object, const QString &key);
// A number written as a whole decimal number in its text form ("1500",
// 1500); anything else (absent, null, "1500.5", 1500.5) gives 0.
qint64 readWhole(const QJsonObject &object, const QString &key);

// A reply's value as a log line or a person reads it: a text as it is, any
// other value as its compact JSON.
QString jsonText(const QJsonValue &value);
// A whole reply object as one line of compact JSON.
QString replyText(const QJsonObject &reply);

// The folder where the listing editor keeps the pictures picked on this
// device until they are uploaded.
QString mediaFolder();
// True for a media entry that names an existing file inside the media
// folder: only such files are ever read and uploaded by the sync services.
bool isLocalMediaFile(const QString &entry);
// True when the entry is a path inside the media folder, whether or not the
// file is still there.
bool namesMediaFolder(const QString &entry);

} // namespace syncutil
