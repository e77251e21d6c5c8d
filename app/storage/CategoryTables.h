/*
 * Maps four tables to C++: categories and subcategories that belong to a business, and a global
 * pair that has no business id. Each table has a row type, a change set with the same fields plus
 * a rowid, and a table class whose columns point into both. In either pair the lower level holds
 * the id of its parent as plain text, and no query here joins the two, so callers match
 * subcategories to categories themselves. The business tables are read per business in order of
 * creation, the global ones whole and by name.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A business's own classification (categories with their subcategories), and
// the local copy of the marketplace-wide one, which is replaced as a whole.

class CategoriesTable;
class SubcategoriesTable;
class GlobalCategoriesTable;
class GlobalSubcategoriesTable;

// Only deletedAt may be empty. The other fields are NOT NULL columns without an SQL default, so an
// insert has to supply each of them, the two timestamps included.
struct LocalCategory : storage::RowRecord<LocalCategory, CategoriesTable>
{
    QString id;
    QString businessId;
    QString name;
    QString slug;
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct CategoriesCompanion : storage::ChangeSet<CategoriesCompanion, CategoriesTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<QString> name;
    Value<QString> slug;
    // The one nullable column of this table: the inner optional is its NULL, inside the Value that
    // wraps the plain fields too.
    Value<std::optional<QDateTime>> deletedAt;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    Value<qint64> rowid;
};

class CategoriesTable : public storage::Table<CategoriesTable, LocalCategory, CategoriesCompanion>
{
public:
    explicit CategoriesTable(const QString &alias = {})
        : Table("categories", "LocalCategory", "CategoriesCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    // The column itself declares no uniqueness, so two categories with the same slug are not
    // refused by its definition.
    Col<QString> slug{this, "slug", &Row::slug, &Changes::slug};
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    // The business's categories, oldest first.
    storage::Select<CategoriesTable> ofBusiness(const QString &business) const
    {
        // Two rows with the same created_at have no defined order between them; a list that must
        // be stable needs a second ordering term such as the id.
        return storage::liveRowsOf(*this, business).orderBy({createdAt.asc()});
    }
};

struct LocalSubcategory : storage::RowRecord<LocalSubcategory, SubcategoriesTable>
{
    QString id;
    QString businessId;
    // Holds the id of a LocalCategory. It is never NULL, so a subcategory always names a parent,
    // whether or not that row is present.
    QString categoryId;
    QString name;
    QString slug;
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct SubcategoriesCompanion : storage::ChangeSet<SubcategoriesCompanion, SubcategoriesTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<QString> categoryId;
    Value<QString> name;
    Value<QString> slug;
    Value<std::optional<QDateTime>> deletedAt;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    Value<qint64> rowid;
};

class SubcategoriesTable : public storage::Table<SubcategoriesTable, LocalSubcategory, SubcategoriesCompanion>
{
public:
    explicit SubcategoriesTable(const QString &alias = {})
        : Table("subcategories", "LocalSubcategory", "SubcategoriesCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    // The column definition adds no REFERENCES clause, so it does not tie the row to categories: a
    // subcategory can be stored before its category.
    Col<QString> categoryId{this, "category_id", &Row::categoryId, &Changes::categoryId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<QString> slug{this, "slug", &Row::slug, &Changes::slug};
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    // The business's subcategories, oldest first. A subcategory whose category
    // is missing or deleted is still listed.
    storage::Select<SubcategoriesTable> ofBusiness(const QString &business) const
    {
        // Works on this table alone, with no join to categories. That is why the state of the
        // parent has no influence on the result, and code that builds a tree must handle a
        // categoryId it cannot find.
        return storage::liveRowsOf(*this, business).orderBy({createdAt.asc()});
    }
};

// Unlike the business's own rows, these carry no timestamps and no deletion mark, so nothing in a
// row tells whether it is current or when it changed.
struct LocalGlobalCategory : storage::RowRecord<LocalGlobalCategory, GlobalCategoriesTable>
{
    QString id;
    QString name;
    QString slug;
    QString type; // "PRODUCT", "SERVICE" or "BOTH"
};

struct GlobalCategoriesCompanion : storage::ChangeSet<GlobalCategoriesCompanion, GlobalCategoriesTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> name;
    Value<QString> slug;
    Value<QString> type;
    Value<qint64> rowid;
};

class GlobalCategoriesTable
    : public storage::Table<GlobalCategoriesTable, LocalGlobalCategory, GlobalCategoriesCompanion>
{
public:
    explicit GlobalCategoriesTable(const QString &alias = {})
        : Table("global_categories", "LocalGlobalCategory", "GlobalCategoriesCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<QString> slug{this, "slug", &Row::slug, &Changes::slug};
    // Plain TEXT NOT NULL without a CHECK: the table accepts other texts than the three listed at
    // the field, so code that branches on it needs a case for an unknown one.
    Col<QString> type{this, "type", &Row::type, &Changes::type};

    // The column declares no collation, so SQLite compares the names byte by byte: "Zoo" comes
    // before "apple", and accented initials come after z. A list in the user's alphabetical order
    // has to be sorted again after reading.
    storage::Select<GlobalCategoriesTable> byName() const { return select().orderBy({name.asc()}); }
};

struct LocalGlobalSubcategory : storage::RowRecord<LocalGlobalSubcategory, GlobalSubcategoriesTable>
{
    QString id;
    // The id of a LocalGlobalCategory, not of a business's own category; both are QString, so the
    // compiler does not catch a mix-up.
    QString globalCategoryId;
    QString name;
    QString slug;
};

struct GlobalSubcategoriesCompanion : storage::ChangeSet<GlobalSubcategoriesCompanion, GlobalSubcategoriesTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> globalCategoryId;
    Value<QString> name;
    Value<QString> slug;
    Value<qint64> rowid;
};

class GlobalSubcategoriesTable
    : public storage::Table<GlobalSubcategoriesTable, LocalGlobalSubcategory, GlobalSubcategoriesCompanion>
{
public:
    explicit GlobalSubcategoriesTable(const QString &alias = {})
        : Table("global_subcategories", "LocalGlobalSubcategory", "GlobalSubcategoriesCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> globalCategoryId{this, "global_category_id", &Row::globalCategoryId, &Changes::globalCategoryId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<QString> slug{this, "slug", &Row::slug, &Changes::slug};

    // Sorts across all global categories at once, so the children of one parent are not adjacent;
    // group them by globalCategoryId where that matters.
    storage::Select<GlobalSubcategoriesTable> byName() const { return select().orderBy({name.asc()}); }
};
