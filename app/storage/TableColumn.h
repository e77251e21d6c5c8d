/*
 * Binds one SQL column to a member of a row struct and to the matching slot of a change set,
 * through two pointers to members. Code that knows just Row and Changes works through the
 * FieldAccess interface, while TableColumn supplies the typed side and leaves conversion,
 * comparison and hashing to Field<T>. Values from SQL go straight to F::fromSql, but values handed
 * in by callers pass through fromValue, which enforces the null rule. A column takes its index
 * from its table while being constructed, so declaration order matters.
 */
#pragma once

#include "storage/Column.h"
#include "storage/TableInfo.h"
#include "storage/Value.h"

#include <QJsonValue>

#include <optional>

namespace storage {

// How the generic engine reaches one field of a row record and the matching
// slot of its change set.
template<class Row, class Changes>
class FieldAccess
{
public:
    virtual ~FieldAccess() = default;
    virtual QVariant rowSql(const Row &row) const = 0;
    virtual void setFromSql(Row &row, const QVariant &value) const = 0;
    virtual std::optional<QVariant> slotSql(const Changes &changes) const = 0;
    virtual QJsonValue rowJson(const Row &row) const = 0;
    virtual QString rowText(const Row &row) const = 0;
    virtual QString slotText(const Changes &changes) const = 0;
    virtual bool rowsEqual(const Row &a, const Row &b) const = 0;
    virtual size_t rowHash(const Row &row, size_t seed) const = 0;
    virtual bool slotsEqual(const Changes &a, const Changes &b) const = 0;
    virtual void overrideSlot(Changes &target, const Changes &source) const = 0;
    // Sets the field, or fills the slot, from a value of the field's own type
    // (a QDateTime, not its stored seconds); an invalid QVariant is null,
    // which only a nullable field takes.
    virtual void setRowValue(Row &row, const QVariant &value) const = 0;
    virtual void setSlotValue(Changes &changes, const QVariant &value) const = 0;
};

template<class Row, class Changes>
class TableOf;

// A column declared in a table class: it binds the SQL column to its row field
// and change-set slot, and registers itself with its table in declaration order.
template<class Row, class Changes, class T>
class TableColumn final : public TypedColumn<T>, public FieldAccess<Row, Changes>
{
    using F = Field<T>;

public:
    // The index is the number of columns the table holds at this moment: with two already adopted,
    // the new one gets index 2. TableInfo::verify matches values to columns by this index, so
    // reordering the declarations renumbers the columns.
    TableColumn(TableOf<Row, Changes> *table, const char *name, T Row::*field, Value<T> Changes::*slot,
                ColumnOptions options = {})
        : TypedColumn<T>(table->aliasedName(), table->actualTableName(), int(table->columns().size()), name,
                         TypedColumn<T>::kindFor(options), F::nullable, std::move(options))
        , m_field(field)
        , m_slot(slot)
    {
        // Must come after the base class has read the column count, or the column would count
        // itself and its index would be one too high.
        table->adoptColumn(this, this);
    }

    QVariant rowSql(const Row &row) const override { return F::toSql(row.*m_field); }
    void setFromSql(Row &row, const QVariant &value) const override { row.*m_field = F::fromSql(value); }
    // Keeps two cases apart: std::nullopt means the slot is absent and the column is not written,
    // while a present null still yields a QVariant, so NULL is written.
    std::optional<QVariant> slotSql(const Changes &changes) const override
    {
        const Value<T> &slot = changes.*m_slot;
        if (!slot.isPresent())
            return std::nullopt;
        return F::toSql(slot.value());
    }
    QJsonValue rowJson(const Row &row) const override { return F::toJson(row.*m_field); }
    QString rowText(const Row &row) const override { return F::toText(row.*m_field); }
    QString slotText(const Changes &changes) const override
    {
        const Value<T> &slot = changes.*m_slot;
        return slot.isPresent() ? QStringLiteral("Value(") + F::toText(slot.value()) + u')'
                                : QStringLiteral("Value.absent()");
    }
    bool rowsEqual(const Row &a, const Row &b) const override { return F::equal(a.*m_field, b.*m_field); }
    size_t rowHash(const Row &row, size_t seed) const override { return F::hash(row.*m_field, seed); }
    bool slotsEqual(const Changes &a, const Changes &b) const override
    {
        const Value<T> &x = a.*m_slot;
        const Value<T> &y = b.*m_slot;
        // With at least one side absent, the slots are equal only if both are. An absent slot thus
        // differs from one holding null, and value() is not reached on an empty optional.
        if (!x.isPresent() || !y.isPresent())
            return x.isPresent() == y.isPresent();
        return F::equal(x.value(), y.value());
    }
    void overrideSlot(Changes &target, const Changes &source) const override
    {
        // An absent source slot leaves the target as it was; a present null does replace the
        // target's value.
        if ((source.*m_slot).isPresent())
            target.*m_slot = source.*m_slot;
    }
    void setRowValue(Row &row, const QVariant &value) const override { row.*m_field = fromValue(value); }
    void setSlotValue(Changes &changes, const QVariant &value) const override { changes.*m_slot = fromValue(value); }

private:
    // Throws before the caller assigns, so a refused null leaves the row or change set untouched.
    T fromValue(const QVariant &value) const
    {
        using Plain = typename F::Plain;
        if (!value.isValid()) {
            if constexpr (F::nullable)
                return std::nullopt;
            else
                throw DatabaseError(QStringLiteral("No value for the column \"%1\" of %2, which cannot be null")
                                        .arg(this->name(), this->actualTableName()));
        }
        // Named enums are converted from their stored form. Other types rely on QVariant::value,
        // which returns a default-constructed value when it cannot convert, so the caller must
        // pass a matching type.
        if constexpr (NamedEnum<Plain>)
            return F::Traits::fromSql(value);
        else
            return value.value<Plain>();
    }

    T Row::*m_field;
    Value<T> Changes::*m_slot;
};

} // namespace storage
