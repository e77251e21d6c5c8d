#pragma once

#include "storage/DatabaseError.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <type_traits>

// How each kind of value travels between a row record field, SQL, JSON and text.
// SQL values are QVariants: an invalid QVariant is NULL, otherwise qint64, double
// or QString.

namespace storage {

enum class ValueKind { Text, Integer, Real, Boolean, DateTime, JsonText, EnumByName };

// Enumerations stored by name specialise this with the type's name and the
// names of its values in declaration order.
template<class E>
struct EnumNames;

template<class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    { EnumNames<E>::typeName } -> std::convertible_to<const char *>;
    EnumNames<E>::names.size();
};

template<NamedEnum E>
QString enumName(E value)
{
    return QString::fromLatin1(EnumNames<E>::names[static_cast<std::size_t>(value)]);
}

// The value of that exact (case-sensitive) name, if any.
template<NamedEnum E>
std::optional<E> enumFromName(QStringView name)
{
    const auto &names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1StringView(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Doubles print the way the rest of the system shows them: 1250.0, 12.5.
QString realText(double value);
// Date-times print as local "yyyy-MM-dd HH:mm:ss.zzz", with "Z" for UTC.
QString dateTimeText(const QDateTime &value);
// Whole seconds since the epoch; the part below one second is dropped.
qint64 wholeSecondsSinceEpoch(const QDateTime &value);

template<class T>
struct FieldTraits;

template<>
struct FieldTraits<QString>
{
    static constexpr ValueKind kind = ValueKind::Text;
    static QVariant toSql(const QString &v) { return v; }
    static QString fromSql(const QVariant &v) { return v.toString(); }
    static QJsonValue toJson(const QString &v) { return v; }
    static QString toText(const QString &v) { return v; }
    static bool equal(const QString &a, const QString &b) { return a == b; }
    static size_t hash(const QString &v, size_t seed) { return qHash(v, seed); }
};

template<>
struct FieldTraits<qint64>
{
    static constexpr ValueKind kind = ValueKind::Integer;
    static QVariant toSql(qint64 v) { return v; }
    static qint64 fromSql(const QVariant &v) { return v.toLongLong(); }
    static QJsonValue toJson(qint64 v) { return v; }
    static QString toText(qint64 v) { return QString::number(v); }
    static bool equal(qint64 a, qint64 b) { return a == b; }
    static size_t hash(qint64 v, size_t seed) { return qHash(v, seed); }
};

template<>
struct FieldTraits<double>
{
    static constexpr ValueKind kind = ValueKind::Real;
    static QVariant toSql(double v) { return v; }
    // An integer stored in a REAL column is widened.
    static double fromSql(const QVariant &v) { return v.toDouble(); }
    static QJsonValue toJson(double v) { return v; }
    static QString toText(double v) { return realText(v); }
    static bool equal(double a, double b) { return a == b; }
    static size_t hash(double v, size_t seed) { return qHash(v, seed); }
};

template<>
struct FieldTraits<bool>
{
    static constexpr ValueKind kind = ValueKind::Boolean;
    static QVariant toSql(bool v) { return qint64(v ? 1 : 0); }
    static bool fromSql(const QVariant &v) { return v.toLongLong() != 0; }
    static QJsonValue toJson(bool v) { return v; }
    static QString toText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static bool equal(bool a, bool b) { return a == b; }
    static size_t hash(bool v, size_t seed) { return qHash(v, seed); }
};

template<>
struct FieldTraits<QDateTime>
{
    static constexpr ValueKind kind = ValueKind::DateTime;
    // An invalid date-time is no date at all: it is stored as NULL.
    static QVariant toSql(const QDateTime &v)
    {
        return v.isValid() ? QVariant(wholeSecondsSinceEpoch(v)) : QVariant();
    }
    // Stored instants come back in local time.
    static QDateTime fromSql(const QVariant &v) { return QDateTime::fromSecsSinceEpoch(v.toLongLong()); }
    static QJsonValue toJson(const QDateTime &v) { return v.toMSecsSinceEpoch(); }
    static QString toText(const QDateTime &v) { return dateTimeText(v); }
    // Same instant and same UTC flag.
    static bool equal(const QDateTime &a, const QDateTime &b)
    {
        return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch() && isUtc(a) == isUtc(b);
    }
    static size_t hash(const QDateTime &v, size_t seed)
    {
        return qHashMulti(seed, v.toMSecsSinceEpoch(), isUtc(v));
    }
    static bool isUtc(const QDateTime &v) { return v.timeSpec() == Qt::UTC; }
};

template<NamedEnum E>
struct FieldTraits<E>
{
    static constexpr ValueKind kind = ValueKind::EnumByName;
    static QVariant toSql(E v) { return enumName(v); }
    static E fromSql(const QVariant &v)
    {
        const QString text = v.toString();
        if (const auto value = enumFromName<E>(text))
            return *value;
        throw DatabaseError(QStringLiteral("\"%1\" is not a value of %2")
                                    .arg(text, QLatin1StringView(EnumNames<E>::typeName)));
    }
    static QJsonValue toJson(E v) { return enumName(v); }
    static QString toText(E v)
    {
        return QLatin1StringView(EnumNames<E>::typeName) + u'.' + enumName(v);
    }
    static bool equal(E a, E b) { return a == b; }
    static size_t hash(E v, size_t seed) { return qHash(static_cast<int>(v), seed); }
};

// Nullable fields are std::optional of the plain field type.
template<class T>
struct Nullability
{
    using Plain = T;
    static constexpr bool nullable = false;
};

template<class T>
struct Nullability<std::optional<T>>
{
    using Plain = T;
    static constexpr bool nullable = true;
};

// The conversions of a field of type T, null-aware.
template<class T>
struct Field
{
    using Plain = typename Nullability<T>::Plain;
    using Traits = FieldTraits<Plain>;
    static constexpr bool nullable = Nullability<T>::nullable;

    static bool isNull(const T &v)
    {
        if constexpr (nullable)
            return !v.has_value();
        else
            return false;
    }
    static const Plain &plain(const T &v)
    {
        if constexpr (nullable)
            return *v;
        else
            return v;
    }
    static QVariant toSql(const T &v) { return isNull(v) ? QVariant() : Traits::toSql(plain(v)); }
    static T fromSql(const QVariant &v)
    {
        if constexpr (nullable) {
            if (!v.isValid())
                return std::nullopt;
        }
        return Traits::fromSql(v);
    }
    static QJsonValue toJson(const T &v) { return isNull(v) ? QJsonValue() : Traits::toJson(plain(v)); }
    static QString toText(const T &v) { return isNull(v) ? QStringLiteral("null") : Traits::toText(plain(v)); }
    static bool equal(const T &a, const T &b)
    {
        if (isNull(a) || isNull(b))
            return isNull(a) == isNull(b);
        return Traits::equal(plain(a), plain(b));
    }
    static size_t hash(const T &v, size_t seed)
    {
        return isNull(v) ? qHash(0, seed) : Traits::hash(plain(v), seed);
    }
};

} // namespace storage
