/*
 * Turns values in server replies into typed values or text, and decides whether a path belongs to
 * the media folder. The strict readers raise ReplyFormatError on a wrong kind, and their optional
 * forms first give nothing for a missing key or null. Times pass through parseServerTime, which
 * tries a hand-written parser before Qt's general one. readWhole stands apart: it answers 0 where
 * the others would raise.
 */
#include "sync/SyncSupport.h"

#include "core/JsonWriter.h"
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

QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(OrderedJson::encode(value));
}

QString replyText(const QJsonObject &reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

QString wireTime(const QDateTime &time)
{
    // The shift to UTC must come before formatting, because the Z is only appended text: 14:00 at
    // +02:00 becomes "12:00:00.000Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

namespace {

// Reads exactly count ASCII digits, with no sign or space allowed. The end is checked first, so a
// caller may pass a position near or past the end; out is written only on success.
bool readDigits(QStringView text, qsizetype pos, int count, int &out)
{
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    out = value;
    return true;
}

// The common form "yyyy-MM-ddTHH:mm:ss[.fff][Z|+hh:mm]" read by hand: the pull
// reads two of these per row, and the general parser is several times slower.
std::optional<QDateTime> parseCommonForm(QStringView text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    // The length test must stay ahead of the separator tests, which index up to position 16
    // without checking. 19 is the length of "yyyy-MM-ddTHH:mm:ss".
    if (!readDigits(text, 0, 4, year) || text.size() < 19 || text[4] != u'-' || !readDigits(text, 5, 2, month)
        || text[7] != u'-' || !readDigits(text, 8, 2, day) || text[10] != u'T' || !readDigits(text, 11, 2, hour)
        || text[13] != u':' || !readDigits(text, 14, 2, minute) || text[16] != u':' || !readDigits(text, 17, 2, second))
        return std::nullopt;
    qsizetype pos = 19;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos].isDigit()) {
            // Digits after the third are consumed but dropped, so ".123987" gives 123 ms, cut
            // rather than rounded.
            if (digits < 3)
                millis = millis * 10 + text[pos].digitValue();
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        // Scales short fractions up to milliseconds: ".5" reads as 5 after one digit and is
        // multiplied twice to 500.
        for (int i = digits; i < 3; ++i)
            millis *= 10;
    }
    int offsetSeconds = 0;
    if (pos < text.size()) {
        const QChar zone = text[pos];
        if ((zone == u'Z' || zone == u'z') && pos + 1 == text.size()) {
            ++pos;
        } else if (zone == u'+' || zone == u'-') {
            int hours = 0, minutes = 0;
            if (!readDigits(text, pos + 1, 2, hours))
                return std::nullopt;
            pos += 3;
            // The colon and the minutes may both be left out, so "+05:30", "+0530" and "+05" are
            // all read.
            if (pos < text.size() && text[pos] == u':')
                ++pos;
            if (pos < text.size()) {
                if (!readDigits(text, pos, 2, minutes))
                    return std::nullopt;
                pos += 2;
            }
            offsetSeconds = (hours * 3600 + minutes * 60) * (zone == u'-' ? -1 : 1);
        }
        // Catches leftover text, including an unknown zone letter, for which pos has not moved.
        if (pos != text.size())
            return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The offset is subtracted to reach UTC: 12:00+02:00 has 7200 seconds and becomes 10:00. Text
    // with no zone has offset 0 and so counts as UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

std::optional<QDateTime> parseServerTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const auto common = parseCommonForm(trimmed))
        return common;
    const qsizetype t = trimmed.indexOf(u'T');
    if (t < 0)
        return std::nullopt;
    // A zone is "Z" or a sign followed by the offset, after the time part.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}(:?\\d{2})?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only the part after the T is searched, since the "-10" ending a date such as 2024-01-10
    // would otherwise pass for an offset.
    const bool hasZone = zone.match(trimmed.mid(t + 1)).hasMatch();
    // Without the added Z, Qt would take a time with no zone as local time.
    const QDateTime parsed = QDateTime::fromString(hasZone ? trimmed : trimmed + u'Z', Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

void wrongKind(const QString &key, const char *expected)
{
    throw ReplyFormatError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(expected)));
}

namespace {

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
    // An empty text is not absent: it comes back as an empty string, not as nothing.
    if (isAbsent(object.value(key)))
        return std::nullopt;
    return readText(object, key);
}

QDateTime readTime(const QJsonObject &object, const QString &key)
{
    const QString text = readText(object, key);
    const auto time = parseServerTime(text);
    if (!time)
        throw ReplyFormatError(QStringLiteral("\"%1\" is not a time: %2").arg(key, text));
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
    // Up to 9.0e15, just under 2^53, a double holds every whole number exactly, so the cast loses
    // nothing. 2.0 passes as 2, and 2.5 raises.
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
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // QJsonDocument takes only an array or object at its top, so a lone number or boolean is
    // wrapped in an array and the brackets are cut off: [true] becomes true.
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
    // Refuses a leading plus, a fraction or an exponent, so a number whose JSON text has an
    // exponent gives 0 too.
    if (!whole.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 result = text.toLongLong(&ok);
    // Digits alone do not ensure a fit: a 20-digit number matches the pattern but overflows qint64
    // and gives 0.
    return ok ? result : 0;
}

QString mediaFolder()
{
    QString documents;
    if (auto *paths = Platform::find<StandardPaths>())
        documents = paths->documentsPath();
    // Covers both a missing StandardPaths service and one that returns an empty path. The media
    // folder is only named here, not created.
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
    // An empty folder must be refused before the prefix test, which would then compare against "/"
    // alone and accept any absolute path to a file. A directory is refused as well.
    if (folder.isEmpty() || path.isEmpty() || !file.isFile())
        return false;
    // Both sides are canonical, so links and ".." are already resolved. The added slash keeps a
    // sibling such as "media2" from matching "media".
    return path.startsWith(folder + u'/');
}

bool namesMediaFolder(const QString &entry)
{
    if (entry.isEmpty() || !QDir::isAbsolutePath(entry))
        return false;
    // cleanPath works on the text alone, so ".." is resolved even when the file is gone, but links
    // are not followed.
    const QString path = QDir::cleanPath(entry);
    const QString folder = QDir::cleanPath(mediaFolder());
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Matches the folder as spelled or with its links resolved, since an entry may use either
    // form. The canonical form is empty while the folder does not exist and must then be skipped.
    return path.startsWith(folder + u'/') || (!canonical.isEmpty() && path.startsWith(canonical + u'/'));
}

} // namespace syncutil
