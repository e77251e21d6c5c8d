/*
 * Maps the business_settings table to C++ in three matching lists: the fields of a row, the fields
 * of a set of changes, and the column objects that tie an SQL name to one member of each. A
 * setting that is optional in the row is optional in the other two lists as well, which makes its
 * column nullable; id, name and subdomain are the three that cannot be NULL. A setting that is
 * added or changes type has to be altered in all three lists alike. Queries start from a table
 * object, and withId narrows them to one business.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Declared ahead because the row and the change set name the table as a template argument, while
// the table needs both of them complete to take pointers to their members.
class BusinessSettingsTable;

// A business's settings as the backend knows them, one row per business id.
struct LocalBusinessSetting : storage::RowRecord<LocalBusinessSetting, BusinessSettingsTable>
{
    QString id;
    QString name;
    QString subdomain;
    // From here on an empty optional stands for NULL, which is not the same as 0, false or an
    // empty text; code that reads a setting has to choose its own fallback.
    std::optional<double> vatPercentage;
    std::optional<QString> feeBearer;
    std::optional<QString> description;
    std::optional<QString> logoUrl;
    std::optional<QString> bannerUrl;
    std::optional<QString> defaultCurrency;
    std::optional<double> labelWidthMm;
    std::optional<double> labelHeightMm;
    std::optional<bool> labelShowPrice;
    std::optional<bool> labelShowName;
    std::optional<QString> labelPrintType;
    std::optional<bool> enableVouchers;
    std::optional<double> voucherProfitSpendAmount;
    std::optional<double> voucherRewardAmount;
    std::optional<double> voucherMaxUsagePercentage;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
};

struct BusinessSettingsCompanion : storage::ChangeSet<BusinessSettingsCompanion, BusinessSettingsTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> name;
    Value<QString> subdomain;
    // Two layers: the inner optional is the column's NULL, and Value wraps it as it wraps the
    // plain types above.
    Value<std::optional<double>> vatPercentage;
    Value<std::optional<QString>> feeBearer;
    Value<std::optional<QString>> description;
    Value<std::optional<QString>> logoUrl;
    Value<std::optional<QString>> bannerUrl;
    Value<std::optional<QString>> defaultCurrency;
    Value<std::optional<double>> labelWidthMm;
    Value<std::optional<double>> labelHeightMm;
    Value<std::optional<bool>> labelShowPrice;
    Value<std::optional<bool>> labelShowName;
    Value<std::optional<QString>> labelPrintType;
    Value<std::optional<bool>> enableVouchers;
    Value<std::optional<double>> voucherProfitSpendAmount;
    Value<std::optional<double>> voucherRewardAmount;
    Value<std::optional<double>> voucherMaxUsagePercentage;
    Value<std::optional<QDateTime>> createdAt;
    Value<std::optional<QDateTime>> updatedAt;
    Value<std::optional<QDateTime>> deletedAt;
    // Has no counterpart in LocalBusinessSetting and no column object in the table below.
    Value<qint64> rowid;
};

class BusinessSettingsTable
    : public storage::Table<BusinessSettingsTable, LocalBusinessSetting, BusinessSettingsCompanion>
{
public:
    // With an alias, expressions name the columns through it: for alias b, the id column is
    // written "b"."id" instead of "business_settings"."id".
    explicit BusinessSettingsTable(const QString &alias = {})
        : Table("business_settings", "LocalBusinessSetting", "BusinessSettingsCompanion", alias)
    {
    }

    // The SQL name in camelCase has to give the member's name, because the column derives its
    // field name from it: voucher_max_usage_percentage becomes voucherMaxUsagePercentage. Many
    // columns share a type, so pointers to another setting's members would still compile.
    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<QString> subdomain{this, "subdomain", &Row::subdomain, &Changes::subdomain};
    Col<std::optional<double>> vatPercentage{this, "vat_percentage", &Row::vatPercentage, &Changes::vatPercentage};
    Col<std::optional<QString>> feeBearer{this, "fee_bearer", &Row::feeBearer, &Changes::feeBearer};
    Col<std::optional<QString>> description{this, "description", &Row::description, &Changes::description};
    Col<std::optional<QString>> logoUrl{this, "logo_url", &Row::logoUrl, &Changes::logoUrl};
    Col<std::optional<QString>> bannerUrl{this, "banner_url", &Row::bannerUrl, &Changes::bannerUrl};
    Col<std::optional<QString>> defaultCurrency{this, "default_currency", &Row::defaultCurrency,
                                                &Changes::defaultCurrency};
    Col<std::optional<double>> labelWidthMm{this, "label_width_mm", &Row::labelWidthMm, &Changes::labelWidthMm};
    Col<std::optional<double>> labelHeightMm{this, "label_height_mm", &Row::labelHeightMm, &Changes::labelHeightMm};
    // A boolean column is an INTEGER with a CHECK for 0 or 1. NULL passes that CHECK in SQLite, so
    // an unset flag can be stored.
    Col<std::optional<bool>> labelShowPrice{this, "label_show_price", &Row::labelShowPrice,
                                            &Changes::labelShowPrice};
    Col<std::optional<bool>> labelShowName{this, "label_show_name", &Row::labelShowName, &Changes::labelShowName};
    Col<std::optional<QString>> labelPrintType{this, "label_print_type", &Row::labelPrintType,
                                               &Changes::labelPrintType};
    Col<std::optional<bool>> enableVouchers{this, "enable_vouchers", &Row::enableVouchers,
                                            &Changes::enableVouchers};
    Col<std::optional<double>> voucherProfitSpendAmount{this, "voucher_profit_spend_amount",
                                                        &Row::voucherProfitSpendAmount,
                                                        &Changes::voucherProfitSpendAmount};
    Col<std::optional<double>> voucherRewardAmount{this, "voucher_reward_amount", &Row::voucherRewardAmount,
                                                   &Changes::voucherRewardAmount};
    Col<std::optional<double>> voucherMaxUsagePercentage{this, "voucher_max_usage_percentage",
                                                         &Row::voucherMaxUsagePercentage,
                                                         &Changes::voucherMaxUsagePercentage};
    Col<std::optional<QDateTime>> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<std::optional<QDateTime>> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};

    // The comparison builds an SQL condition with the id as a bound value, not a C++ bool. As id
    // is the primary key, at most one row matches. deletedAt is not tested, so a row that has it
    // set is returned too, and callers that care must look at the field.
    storage::Select<BusinessSettingsTable> withId(const QString &business) const
    {
        return select().where(id == business);
    }
};
