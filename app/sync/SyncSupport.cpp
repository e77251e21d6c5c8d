#include "sync/SyncSupport.h"

#include "platform/Platform.h"
#include "platform/StandardPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

namespace syncutil {

QString wireTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

std::optional<QDateTime> parseServerTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype t = trimmed.indexOf(u'T');
    if (t < 0)
        return std::nullopt;
    // A zone is "Z" or a sign followed by the offset, after the time part.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}(:?\\d{2})?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const bool hasZone = zone.match(trimmed.mid(t + 1)).hasMatch();
    const QDateTime parsed = QDateTime::fromString(hasZone ? trimmed : trimmed + u'Z', Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

namespace {

[[noreturn]] void wrongKind(const QString &key, const char *expected)
{
    throw ReplyFormatError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(expected)).toStdString());
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString readText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        wrongKind(key, "a text");
    return value.toString();
}

std::optional<QString> readOptionalText(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object.value(key)))
        return std::nullopt;
    return readText(object, key);
}

QDateTime readTime(const QJsonObject &object, const QString &key)
{
    const QString text = readText(object, key);
    const auto time = parseServerTime(text);
    if (!time)
        throw ReplyFormatError(QStringLiteral("\"%1\" is not a time: %2").arg(key, text).toStdString());
    return *time;
}

std::optional<QDateTime> readOptionalTime(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object.value(key)))
        return std::nullopt;
    return readTime(object, key);
}

double readReal(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        wrongKind(key, "a number");
    return value.toDouble();
}

std::optional<double> readOptionalReal(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object.value(key)))
        return std::nullopt;
    return readReal(object, key);
}

qint64 readInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number || std::abs(number) > 9.0e15)
        wrongKind(key, "an integer");
    return qint64(number);
}

std::optional<qint64> readOptionalInteger(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object.value(key)))
        return std::nullopt;
    return readInteger(object, key);
}

std::optional<bool> readOptionalBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isBool())
        wrongKind(key, "a boolean");
    return value.toBool();
}

std::optional<QString> readJsonText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (value.isString())
        return value.toString();
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

qint64 readWhole(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    QString text;
    if (value.isString()) {
        text = value.toString().trimmed();
    } else if (value.isDouble()) {
        // The number's own text: 1500 is "1500", 1500.5 is "1500.5".
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    } else {
        return 0;
    }
    static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    if (!whole.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 result = text.toLongLong(&ok);
    return ok ? result : 0;
}

QString mediaFolder()
{
    QString documents;
    if (auto *paths = Platform::find<StandardPaths>())
        documents = paths->documentsPath();
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(documents).filePath(QStringLiteral("media"));
}

bool isLocalMediaFile(const QString &entry)
{
    if (entry.isEmpty() || !QDir::isAbsolutePath(entry))
        return false;
    const QFileInfo file(entry);
    const QString folder = QFileInfo(mediaFolder()).canonicalFilePath();
    const QString path = file.canonicalFilePath(); // empty when missing; resolves ".." and links
    if (folder.isEmpty() || path.isEmpty() || !file.isFile())
        return false;
    return path.startsWith(folder + u'/');
}

} // namespace syncutil
