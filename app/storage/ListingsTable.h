/*
 * Describes the listings table three times over: as a record that reads fill, as a set of changes
 * that writes carry, and as typed columns that tie the two to their SQL names. A new column
 * therefore has to be added in all three places with matching types. Queries start from the table
 * class, whose columns build conditions and joins, and ofBusiness() is the usual way into a
 * catalogue. Deletion is a timestamp on the row, so a deleted listing can still be present in the
 * table.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Declared early because the record and the change set name the table as a template argument
// before it is defined.
class ListingsTable;

// A product or service of a business's catalogue. Prices are hundredths of the
// currency unit; packages, media_urls and store_stocks hold JSON texts.
struct LocalListing : storage::RowRecord<LocalListing, ListingsTable>
{
    // Other tables refer to a listing by this id; the restock history joins its listing_id to it.
    QString id;
    QString businessId;
    std::optional<QString> categoryId;
    std::optional<QString> subcategoryId;
    std::optional<QString> globalCategoryId;
    std::optional<QString> globalSubcategoryId;
    QString itemType;
    QString pricingModel;
    // Kept as raw JSON text, so a reader has to parse it; null is possible here, unlike for
    // mediaUrls.
    std::optional<QString> packages;
    QString name;
    std::optional<QString> model;
    std::optional<QString> brand;
    std::optional<QString> description;
    std::optional<QString> barcode;
    // A missing cost price is distinct from a cost of 0. With the hundredths rule, 1250 stands for
    // 12.50 currency units.
    std::optional<double> costPrice;
    // The one price that cannot be null; the cost, wholesale and affiliate prices may be missing
    // and need a check before use.
    double sellingPrice = 0;
    std::optional<double> wholesalePrice;
    std::optional<double> affiliatePrice;
    std::optional<qint64> durationMinutes;
    std::optional<QString> serviceLocation;
    // Both totals are stored on the listing and read as they stand; nothing here sums them from
    // ledger rows or order items.
    qint64 totalQuantityBought = 0;
    qint64 totalSoldSoFar = 0;
    // A record built in code starts as not public, so isOfferedToBuyers() refuses it until this is
    // set.
    bool isPublic = false;
    // Free text and not an enum. isOfferedToBuyers() compares it with APPROVED ignoring case, and
    // a null status counts as not approved.
    std::optional<QString> approvalStatus;
    std::optional<QString> rejectionReason;
    QString mediaUrls;
    std::optional<QString> storeStocks;
    // Null while the listing is live. Once set, the row stays readable by id, so a join that does
    // not test this field, such as the restock history's, can still show the listing.
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
};

// What an insert or update carries. Where a column can be null, the Value wraps an optional, so
// null is a value that can be written and is a separate matter from the Value around it.
struct ListingsCompanion : storage::ChangeSet<ListingsCompanion, ListingsTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<std::optional<QString>> categoryId;
    Value<std::optional<QString>> subcategoryId;
    Value<std::optional<QString>> globalCategoryId;
    Value<std::optional<QString>> globalSubcategoryId;
    Value<QString> itemType;
    Value<QString> pricingModel;
    Value<std::optional<QString>> packages;
    Value<QString> name;
    Value<std::optional<QString>> model;
    Value<std::optional<QString>> brand;
    Value<std::optional<QString>> description;
    Value<std::optional<QString>> barcode;
    Value<std::optional<double>> costPrice;
    Value<double> sellingPrice;
    Value<std::optional<double>> wholesalePrice;
    Value<std::optional<double>> affiliatePrice;
    Value<std::optional<qint64>> durationMinutes;
    Value<std::optional<QString>> serviceLocation;
    Value<qint64> totalQuantityBought;
    Value<qint64> totalSoldSoFar;
    Value<bool> isPublic;
    Value<std::optional<QString>> approvalStatus;
    Value<std::optional<QString>> rejectionReason;
    Value<QString> mediaUrls;
    Value<std::optional<QString>> storeStocks;
    Value<std::optional<QDateTime>> deletedAt;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    // Has no field in LocalListing and no column object in the table class, so a record read
    // through the columns does not carry it.
    Value<qint64> rowid;
};

class ListingsTable : public storage::Table<ListingsTable, LocalListing, ListingsCompanion>
{
public:
    // An alias lets the same table stand twice in one query under different names; ordinary
    // queries leave it empty.
    explicit ListingsTable(const QString &alias = {})
        : Table("listings", "LocalListing", "ListingsCompanion", alias)
    {
    }

    // Ties together the SQL name, the record field and the change-set field. The column's type
    // must agree with both members, optional included, or the nullability of reads and writes
    // would differ.
    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<std::optional<QString>> categoryId{this, "category_id", &Row::categoryId, &Changes::categoryId};
    Col<std::optional<QString>> subcategoryId{this, "subcategory_id", &Row::subcategoryId, &Changes::subcategoryId};
    Col<std::optional<QString>> globalCategoryId{this, "global_category_id", &Row::globalCategoryId,
                                                 &Changes::globalCategoryId};
    Col<std::optional<QString>> globalSubcategoryId{this, "global_subcategory_id", &Row::globalSubcategoryId,
                                                    &Changes::globalSubcategoryId};
    Col<QString> itemType{this, "item_type", &Row::itemType, &Changes::itemType};
    Col<QString> pricingModel{this, "pricing_model", &Row::pricingModel, &Changes::pricingModel};
    // The flag marks the text as JSON for the table code; the C++ type stays a plain string.
    Col<std::optional<QString>> packages{this, "packages", &Row::packages, &Changes::packages, {.json = true}};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<std::optional<QString>> model{this, "model", &Row::model, &Changes::model};
    Col<std::optional<QString>> brand{this, "brand", &Row::brand, &Changes::brand};
    Col<std::optional<QString>> description{this, "description", &Row::description, &Changes::description};
    Col<std::optional<QString>> barcode{this, "barcode", &Row::barcode, &Changes::barcode};
    Col<std::optional<double>> costPrice{this, "cost_price", &Row::costPrice, &Changes::costPrice};
    Col<double> sellingPrice{this, "selling_price", &Row::sellingPrice, &Changes::sellingPrice};
    Col<std::optional<double>> wholesalePrice{this, "wholesale_price", &Row::wholesalePrice, &Changes::wholesalePrice};
    Col<std::optional<double>> affiliatePrice{this, "affiliate_price", &Row::affiliatePrice, &Changes::affiliatePrice};
    Col<std::optional<qint64>> durationMinutes{this, "duration_minutes", &Row::durationMinutes,
                                               &Changes::durationMinutes};
    Col<std::optional<QString>> serviceLocation{this, "service_location", &Row::serviceLocation,
                                                &Changes::serviceLocation};
    // The declared default matches the 0 that a fresh LocalListing holds.
    Col<qint64> totalQuantityBought{this, "total_quantity_bought", &Row::totalQuantityBought,
                                    &Changes::totalQuantityBought, {.defaultValue = 0}};
    Col<qint64> totalSoldSoFar{this, "total_sold_so_far", &Row::totalSoldSoFar, &Changes::totalSoldSoFar,
                               {.defaultValue = 0}};
    // This default belongs to the column and is separate from the false that a fresh LocalListing
    // starts with, so code that needs a certain visibility should set it.
    Col<bool> isPublic{this, "is_public", &Row::isPublic, &Changes::isPublic, {.defaultValue = true}};
    // A listing left at this default is not offered to buyers, as only APPROVED passes that test.
    Col<std::optional<QString>> approvalStatus{this, "approval_status", &Row::approvalStatus,
                                               &Changes::approvalStatus,
                                               {.defaultValue = QStringLiteral("PENDING")}};
    Col<std::optional<QString>> rejectionReason{this, "rejection_reason", &Row::rejectionReason,
                                                &Changes::rejectionReason};
    Col<QString> mediaUrls{this, "media_urls", &Row::mediaUrls, &Changes::mediaUrls, {.json = true}};
    Col<std::optional<QString>> storeStocks{this, "store_stocks", &Row::storeStocks, &Changes::storeStocks,
                                            {.json = true}};
    // No default: a row written without it is a live one.
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};
    // Neither timestamp declares a default here, so the writer of a new row has to supply both.
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    // The business's catalogue as every screen reads it: not deleted.
    storage::Select<ListingsTable> ofBusiness(const QString &business) const
    {
        // Asks for no sort order here, and does not look at approval or visibility;
        // isOfferedToBuyers() makes that narrower test on a record already read.
        return storage::liveRowsOf(*this, business);
    }
};
