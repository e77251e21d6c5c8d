#pragma once

#include "core/MinorUnits.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJsonValue;
class QVariant;

// An amount of money: whole minor units (hundredths of the major unit, as
// the backend and the local store keep them) and the currency it is in.
//
// Every amount that comes in (typed text, a JSON figure, a stored REAL) and
// every amount that is shown goes through here, so that a figure is rounded
// once, the same way, and never travels as a double. The currency is an ISO
// 4217 code ("NGN"), a sign ("₦") or empty; what it means for the text is
// told by each form below.
class Money
{
    Q_GADGET
    QML_VALUE_TYPE(money)
    Q_PROPERTY(qint64 minor READ minor CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)

public:
    Money() = default;
    explicit Money(qint64 minor, QString currency = {})
        : m_minor(minor)
        , m_currency(std::move(currency))
    {}

    qint64 minor() const { return m_minor; }
    QString currency() const { return m_currency; }
    Money in(const QString &currency) const { return Money(m_minor, currency); }

    bool isZero() const { return m_minor == 0; }
    bool isPositive() const { return m_minor > 0; }
    bool isNegative() const { return m_minor < 0; }

    // --- Coming in ---

    // Typed text ("19.99", "5000", "1.005"), read from the digits themselves:
    // see MinorUnits::parse for what is refused.
    static std::optional<Money> parse(QStringView text, const QString &currency = {},
                                      qint64 bound = MinorUnits::kDefaultBound);

    // A figure in major units as a double (a JSON number, a decimal that
    // QML hands over): the shortest decimal that reads back as the value is
    // rounded to hundredths, halves away from zero, so 19.99 is 1999 and
    // 0.1 + 0.2 is 30. Not finite or past 64 bits: 0.
    static Money fromMajor(double major, const QString &currency = {});
    // The same, but nullopt when not finite or when the magnitude is past
    // `bound`.
    static std::optional<Money> checkedFromMajor(double major, const QString &currency = {},
                                                 qint64 bound = MinorUnits::kDefaultBound);

    // A figure already in minor units but held as a double (a REAL column of
    // the local store, a JSON number): rounded to whole units. Not finite or
    // past 64 bits: 0.
    static Money fromStoredMinor(double minor, const QString &currency = {});

    // A minor-unit figure of a reply: a number, or text holding a decimal
    // number ("2500"); anything else is 0.
    static Money fromMinorValue(const QVariant &value, const QString &currency = {});
    static Money fromMinorJson(const QJsonValue &value, const QString &currency = {});

    // --- Arithmetic: a result past `bound` (or 64 bits) is refused ---

    std::optional<Money> plus(const Money &other, qint64 bound = MinorUnits::kDefaultBound) const;
    std::optional<Money> times(qint64 count, qint64 bound = MinorUnits::kDefaultBound) const;

    // This amount x percent / 100, computed on the exact decimal of `percent`
    // (7.5, 15) and rounded once, halves away from zero: 50 at 15 % is 8.
    // nullopt when the result would not fit 64 bits.
    std::optional<Money> checkedPercent(double percent) const;
    Money percent(double percent) const { return checkedPercent(percent).value_or(Money(0, m_currency)); }

    // --- Going out: one form per place that shows money ---

    // Screens in general: English (United States) digits grouped by ",".
    //  - no currency:      "1,234.50"
    //  - a known code:     the currency's usual sign and its usual number of
    //                      decimals, "$1,234.50", "¥1,235"
    //  - an unknown code:  "XYZ 1,234.50"
    //  - anything else:    the trimmed text then the amount, "₦1,234.50"
    Q_INVOKABLE QString grouped() const;

    // The counter: the sign as grouped() picks it (an unknown code followed
    // by a blank), then exactly two decimals and no grouping: "₦1500.00",
    // "-$3.10".
    Q_INVOKABLE QString counter() const;

    // Wallet ledgers and withdrawals: the currency as given, a blank, then
    // decimal(): "NGN 45000.00", "NGN -3.10"; no currency, decimal() alone.
    Q_INVOKABLE QString coded() const;

    // What counter() writes before the digits: "₦", "$", "XYZ " (an unknown
    // code keeps its blank), or nothing.
    Q_INVOKABLE QString symbol() const;

    // The printed price list: the currency as given (a sign) glued to the
    // amount with "#,##0.00": "₦1,234.50", "₦0.05".
    Q_INVOKABLE QString priceList() const;

    // The bare figure with two decimals and no grouping, for an editing
    // field: "1500.00", "-3.10".
    Q_INVOKABLE QString decimal() const;

    // The figure in major units, for a view or a record that holds it as a
    // number (a slider, a chart, a field the backend reads in major units).
    // Never for arithmetic: that stays in minor units.
    Q_INVOKABLE double major() const;

    // The icon shown beside an amount in this currency: the dollar glyph
    // only for a currency whose sign is "$", a plain payments glyph for the
    // rest (the naira among them).
    Q_INVOKABLE QString icon() const { return iconFor(m_currency); }
    static QString iconFor(const QString &currency);

    friend bool operator==(const Money &a, const Money &b)
    {
        return a.m_minor == b.m_minor && a.m_currency == b.m_currency;
    }

private:
    qint64 m_minor = 0;
    QString m_currency;
};

Q_DECLARE_METATYPE(Money)

// Money's forms for QML, which holds an amount as whole minor units and a
// currency code: views call these and do no money arithmetic or formatting
// of their own.
class MoneyFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString grouped(qint64 minor, const QString &currency) const
    {
        return Money(minor, currency).grouped();
    }
    Q_INVOKABLE QString counter(qint64 minor, const QString &currency) const
    {
        return Money(minor, currency).counter();
    }
    Q_INVOKABLE QString coded(qint64 minor, const QString &currency) const { return Money(minor, currency).coded(); }
    Q_INVOKABLE QString icon(const QString &currency) const { return Money::iconFor(currency); }
};
