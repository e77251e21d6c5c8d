#include "inventory/ListingFormController.h"

#include "core/Observable.h"
#include "core/Services.h"
#include "inventory/CatalogueRules.h"
#include "inventory/CategoryDirectory.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryNotices.h"
#include "inventory/ListingMedia.h"
#include "inventory/ListingPrices.h"
#include "net/SessionManager.h"
#include "platform/Platform.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "ui/Navigator.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QVariantMap packageEntry(const QString &name)
{
    return {{"name", name}, {"description", QString()}, {"price", QStringLiteral("0.00")},
            {"affiliate_price", QStringLiteral("0.00")}};
}

QString optionalText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString priceText(const std::optional<double> &minor)
{
    return minor ? CatalogueRules::majorText(*minor) : QString();
}

std::optional<double> storedMinor(const std::optional<Money> &amount)
{
    return amount ? std::optional(double(amount->minor())) : std::nullopt;
}

void errorNotice(const QString &message)
{
    showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), message);
}

} // namespace

ListingFormController::ListingFormController(QObject *parent)
    : Controller(parent)
{
    connect(this, &ListingFormController::formChanged, this, &ListingFormController::optionsChanged);
    connect(&m_branches, &BranchStock::loadingChanged, this, &ListingFormController::canSaveChanged);
}

InventoryController *ListingFormController::catalogue() const { return m_inventory; }

void ListingFormController::init()
{
    m_inventory = Services::find<InventoryController>();
    if (!m_inventory)
        m_inventory = InventoryController::obtain();
    connect(m_inventory, &InventoryController::categoriesChanged, this, &ListingFormController::optionsChanged);
    // The page read its pickers' choices before there was a catalogue to
    // read them from.
    Q_EMIT optionsChanged();
    const QString id = argumentMap().value(QStringLiteral("listing_id")).toString();
    if (!id.isEmpty())
        m_existing = m_inventory->listingById(id);
    launch(m_branches.load(), QStringLiteral("Branch load"));
    fill();
}

void ListingFormController::fill()
{
    if (!m_existing) {
        m_packages = {packageEntry(QStringLiteral("Basic"))};
        Q_EMIT packagesChanged();
        return;
    }
    const LocalListing &l = *m_existing;
    m_itemType = l.itemType;
    m_pricingModel = l.pricingModel == QLatin1String("QUOTE_BASED") ? QStringLiteral("FIXED") : l.pricingModel;
    m_globalCategoryId = l.globalCategoryId;
    m_globalSubcategoryId = l.globalSubcategoryId;
    m_categoryId = l.categoryId;
    m_subcategoryId = l.subcategoryId;
    m_name = l.name;
    m_model = optionalText(l.model);
    m_brand = optionalText(l.brand);
    m_description = optionalText(l.description);
    m_barcode = optionalText(l.barcode);
    m_serviceLocation = optionalText(l.serviceLocation);
    m_costPrice = priceText(l.costPrice);
    m_wholesalePrice = priceText(l.wholesalePrice);
    m_affiliatePrice = priceText(l.affiliatePrice);
    m_sellingPrice = CatalogueRules::majorText(l.sellingPrice);
    m_duration = l.durationMinutes ? QString::number(*l.durationMinutes) : QString();
    m_photos.fill(ListingMedia::listOf(l.mediaUrls));
    m_packages.clear();
    if (l.packages) {
        const QJsonDocument doc = QJsonDocument::fromJson(l.packages->toUtf8());
        QVariantList entries;
        bool readable = doc.isArray();
        for (const QJsonValue &value : doc.array()) {
            // A package is an object; anything else makes the column unreadable.
            if (!value.isObject())
                readable = false;
            const QJsonObject object = value.toObject();
            QVariantMap entry = object.toVariantMap();
            for (const char *key : {"price", "affiliate_price"}) {
                const QJsonValue price = object.value(QLatin1String(key));
                if (!price.isUndefined() && !price.isDouble())
                    readable = false;
                entry.insert(QLatin1String(key), CatalogueRules::majorText(price.toDouble(0)));
            }
            entries.append(entry);
        }
        if (readable)
            m_packages = entries;
    }
    m_isPublic = l.isPublic;
    Q_EMIT formChanged();
    Q_EMIT textsChanged();
    Q_EMIT packagesChanged();
}

// ---- simple setters ----

void ListingFormController::setItemType(const QString &type)
{
    if (m_itemType == type)
        return;
    m_itemType = type;
    Q_EMIT formChanged();
}

void ListingFormController::setPricingModel(const QString &model)
{
    if (m_pricingModel == model)
        return;
    m_pricingModel = model;
    Q_EMIT formChanged();
}

void ListingFormController::setSelectedGlobalCategoryId(const QString &id)
{
    m_globalCategoryId = id.isEmpty() ? std::nullopt : std::optional(id);
    m_globalSubcategoryId.reset();
    Q_EMIT formChanged();
}

void ListingFormController::setSelectedGlobalSubcategoryId(const QString &id)
{
    m_globalSubcategoryId = id.isEmpty() ? std::nullopt : std::optional(id);
    Q_EMIT formChanged();
}

void ListingFormController::setSelectedCategoryId(const QString &id)
{
    m_categoryId = id.isEmpty() ? std::nullopt : std::optional(id);
    m_subcategoryId.reset();
    Q_EMIT formChanged();
}

void ListingFormController::setSelectedSubcategoryId(const QString &id)
{
    m_subcategoryId = id.isEmpty() ? std::nullopt : std::optional(id);
    Q_EMIT formChanged();
}

void ListingFormController::setIsSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    assignAndNotify(this, m_isSaving, saving, &ListingFormController::isSavingChanged);
    Q_EMIT canSaveChanged();
}

// ---- options offered by the pickers ----

QVariantList ListingFormController::globalCategoryOptions() const
{
    QVariantList options;
    if (!m_inventory)
        return options;
    for (const LocalGlobalCategory &c : m_inventory->globalCategories()) {
        if (c.type == QLatin1String("BOTH") || c.type == m_itemType)
            options.append(QVariantMap{{"value", c.id}, {"name", c.name}});
    }
    return options;
}

QVariantList ListingFormController::globalSubcategoryOptions() const
{
    QVariantList options;
    if (!m_inventory || !m_globalCategoryId)
        return options;
    for (const LocalGlobalSubcategory &s : m_inventory->globalSubcategories()) {
        if (s.globalCategoryId == *m_globalCategoryId)
            options.append(QVariantMap{{"value", s.id}, {"name", s.name}});
    }
    return options;
}

QVariantList ListingFormController::localCategoryOptions() const
{
    QVariantList options{QVariantMap{{"value", QString()}, {"name", QStringLiteral("None")}}};
    if (m_inventory)
        options.append(m_inventory->directory()->categoryChoices());
    return options;
}

QVariantList ListingFormController::localSubcategoryOptions() const
{
    QVariantList options{QVariantMap{{"value", QString()}, {"name", QStringLiteral("None")}}};
    if (!m_inventory)
        return options;
    for (const LocalSubcategory &s : m_inventory->subcategories()) {
        if (!m_categoryId || s.categoryId == *m_categoryId)
            options.append(QVariantMap{{"value", s.id}, {"name", s.name}});
    }
    return options;
}

namespace {
QString shownAmong(const std::optional<QString> &id, const QVariantList &options)
{
    if (!id)
        return {};
    for (const QVariant &option : options) {
        if (option.toMap().value(QStringLiteral("value")).toString() == *id)
            return *id;
    }
    return {};
}
} // namespace

QString ListingFormController::shownGlobalCategoryId() const { return shownAmong(m_globalCategoryId, globalCategoryOptions()); }
QString ListingFormController::shownGlobalSubcategoryId() const
{
    return shownAmong(m_globalSubcategoryId, globalSubcategoryOptions());
}
QString ListingFormController::shownCategoryId() const { return shownAmong(m_categoryId, localCategoryOptions()); }
QString ListingFormController::shownSubcategoryId() const
{
    return shownAmong(m_subcategoryId, localSubcategoryOptions());
}

bool ListingFormController::validate()
{
    m_globalCategoryError = shownGlobalCategoryId().isEmpty() ? QStringLiteral("Global Category is required") : QString();
    m_globalSubcategoryError.clear();
    if (m_globalCategoryError.isEmpty() && !globalSubcategoryOptions().isEmpty() && shownGlobalSubcategoryId().isEmpty())
        m_globalSubcategoryError = QStringLiteral("Global Subcategory is required");
    m_nameError = m_name.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
    m_priceErrors = prices().errors();
    Q_EMIT errorsChanged();
    return m_globalCategoryError.isEmpty() && m_globalSubcategoryError.isEmpty() && m_nameError.isEmpty()
           && m_priceErrors.isEmpty();
}

ListingPrices ListingFormController::prices() const
{
    return ListingPrices{.itemType = m_itemType,
                         .pricingModel = m_pricingModel,
                         .selling = m_sellingPrice,
                         .cost = m_costPrice,
                         .wholesale = m_wholesalePrice,
                         .affiliate = m_affiliatePrice,
                         .packages = m_packages};
}

// ---- packages ----

void ListingFormController::addPackage()
{
    m_packages.append(packageEntry(QStringLiteral("New Package")));
    Q_EMIT packagesChanged();
}

void ListingFormController::removePackage(int index)
{
    if (index < 0 || index >= m_packages.size())
        return;
    m_packages.removeAt(index);
    Q_EMIT packagesChanged();
}

void ListingFormController::setPackageField(int index, const QString &key, const QString &value)
{
    if (index < 0 || index >= m_packages.size())
        return;
    QVariantMap entry = m_packages.at(index).toMap();
    entry.insert(key, value);
    // No change signal: the card's field holds the text already, and a
    // rebuilt card would take the caret away while typing.
    m_packages[index] = entry;
}

// ---- save ----

void ListingFormController::requestSave()
{
    if (!canSave())
        return;
    runOnce(QStringLiteral("saveListing"), [&] { return save(); });
}

QCoro::Task<> ListingFormController::save()
{
    if (!canSave() || !validate())
        co_return;
    auto busy = holdBusy(&ListingFormController::setIsSaving);
    try {
        const QString business = SessionManager::getBusinessId();

        const ListingPrices::Stored amounts = prices().stored(m_inventory->businessCurrency());
        const QStringList media = co_await guarded(m_photos.uploaded());

        ListingsCompanion values;
        values.businessId = business;
        values.name = m_name.trimmed();
        values.model = std::optional(m_model.trimmed());
        values.brand = std::optional(m_brand.trimmed());
        values.description = std::optional(m_description.trimmed());
        values.barcode = std::optional(m_barcode.trimmed());
        values.itemType = m_itemType;
        values.pricingModel = amounts.pricingModel;
        values.costPrice = storedMinor(amounts.cost);
        values.wholesalePrice = storedMinor(amounts.wholesale);
        values.sellingPrice = storedMinor(amounts.selling).value_or(0);
        values.affiliatePrice = storedMinor(amounts.affiliate);
        bool durationOk = false;
        const qint64 duration = m_duration.trimmed().toLongLong(&durationOk);
        values.durationMinutes = durationOk ? std::optional(duration) : std::nullopt;
        values.serviceLocation = std::optional(m_serviceLocation.trimmed());
        values.categoryId = m_categoryId;
        values.subcategoryId = m_subcategoryId;
        values.globalCategoryId = m_globalCategoryId;
        values.globalSubcategoryId = m_globalSubcategoryId;
        values.isPublic = m_isPublic;
        values.mediaUrls = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(media)).toJson(QJsonDocument::Compact));
        if (amounts.storesPackages)
            values.packages =
                std::optional(QString::fromUtf8(QJsonDocument(amounts.packages).toJson(QJsonDocument::Compact)));

        const bool product = m_itemType == QLatin1String("PRODUCT");
        if (product && !m_branches.isEmpty() && !m_branches.anySelected()) {
            errorNotice(QStringLiteral("At least one store location must be assigned."));
            co_return;
        }
        // Without any branch rows there is nothing to say about stock per
        // branch: an update keeps the stored list instead of wiping it. A
        // stored product's list goes out only when a branch was changed here:
        // stock moves at the backend (restocks, sales) while the editor holds
        // the figures it opened with.
        const bool sendsStock = !m_existing || m_branches.edited() || m_existing->itemType != m_itemType;
        const std::optional<QJsonArray> stockList =
            product && !m_branches.isEmpty() && sendsStock ? std::optional(m_branches.selectedStock()) : std::nullopt;

        LocalRepository &repo = m_inventory->repository();
        if (m_existing)
            co_await guarded(repo.updateListing(m_existing->id, values, stockList));
        else
            co_await guarded(repo.createListing(values, stockList));
        busy.release();
        Navigator::instance().pop();
        showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                            QStringLiteral("Listing saved successfully."));
    } catch (const std::exception &error) {
        errorNotice(QString::fromUtf8(error.what()));
    }
}
