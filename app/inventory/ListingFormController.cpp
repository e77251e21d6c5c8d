#include "inventory/ListingFormController.h"

#include "core/Observable.h"
#include "core/Services.h"
#include "inventory/CatalogueRules.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryNotices.h"
#include "net/SessionManager.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "storage/AppDatabase.h"
#include "sync/BusinessApi.h"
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

std::optional<double> minorOf(const QString &text)
{
    const auto minor = CatalogueRules::toMinorUnits(text);
    return minor ? std::optional<double>(double(*minor)) : std::nullopt;
}

void errorNotice(const QString &message)
{
    showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), message);
}

} // namespace

const QList<ListingFormController::AdjustmentReason> &ListingFormController::reasons()
{
    static const QList<AdjustmentReason> all{
            {"FOUND_ADD", "Found Extra Stock (Add)", ReasonCode::CORRECTION, true},
            {"SPOILT_MINUS", "Spoilt / Damaged (Minus)", ReasonCode::SPOILT, false},
            {"MISSING_MINUS", "Missing / Stolen (Minus)", ReasonCode::MISSING, false},
            {"EXPIRED_MINUS", "Expired (Minus)", ReasonCode::EXPIRED, false},
            {"INTERNAL_MINUS", "Internal Use (Minus)", ReasonCode::INTERNAL_USE, false},
            {"PROMO_MINUS", "Promotional Giveaway (Minus)", ReasonCode::PROMO, false},
            {"CORRECTION_MINUS", "Count Correction (Minus)", ReasonCode::CORRECTION, false},
    };
    return all;
}

ListingFormController::ListingFormController(QObject *parent)
    : Controller(parent)
{
    connect(this, &ListingFormController::formChanged, this, &ListingFormController::optionsChanged);
}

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
    launch(loadStoreLocations(), QStringLiteral("Branch load"));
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
    m_mediaPaths = InventoryController::mediaListOf(l.mediaUrls);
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
    Q_EMIT mediaChanged();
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

void ListingFormController::setIsLoadingLocations(bool loading)
{
    if (m_isLoadingLocations == loading)
        return;
    assignAndNotify(this, m_isLoadingLocations, loading, &ListingFormController::storeLocationsChanged);
    Q_EMIT canSaveChanged();
}

void ListingFormController::setIsAdjusting(bool adjusting)
{
    assignAndNotify(this, m_isAdjusting, adjusting, &ListingFormController::adjustChanged);
}

void ListingFormController::setAdjustReasonKey(const QString &key)
{
    assignAndNotify(this, m_adjustReasonKey, key, &ListingFormController::adjustChanged);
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
        options.append(m_inventory->categoryChoices());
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
    // The backend refuses a negative price; queued offline, such a listing
    // would only be refused later, so it is not saved at all.
    m_priceErrors.clear();
    const auto checkPrice = [this](const QString &key, const QString &text) {
        const auto minor = minorOf(text);
        if (minor && *minor < 0)
            m_priceErrors.insert(key, QStringLiteral("Price cannot be negative"));
    };
    const bool packagesTier = m_pricingModel == QLatin1String("PACKAGES_TIER");
    if (!packagesTier || m_packages.isEmpty())
        checkPrice(QStringLiteral("sellingPrice"), m_sellingPrice);
    if (m_itemType != QLatin1String("SERVICE")) {
        checkPrice(QStringLiteral("costPrice"), m_costPrice);
        checkPrice(QStringLiteral("wholesalePrice"), m_wholesalePrice);
    }
    checkPrice(QStringLiteral("affiliatePrice"), m_affiliatePrice);
    if (packagesTier) {
        for (int i = 0; i < m_packages.size(); ++i) {
            const QVariantMap entry = m_packages.at(i).toMap();
            for (const QString &key : {QStringLiteral("price"), QStringLiteral("affiliate_price")})
                checkPrice(QStringLiteral("package.%1.%2").arg(i).arg(key), entry.value(key).toString());
        }
    }
    Q_EMIT errorsChanged();
    return m_globalCategoryError.isEmpty() && m_globalSubcategoryError.isEmpty() && m_nameError.isEmpty()
           && m_priceErrors.isEmpty();
}

// ---- media and packages ----

QVariantList ListingFormController::mediaChips() const
{
    QVariantList chips;
    for (const QString &entry : m_mediaPaths)
        chips.append(entry.mid(entry.lastIndexOf(u'/') + 1));
    return chips;
}

void ListingFormController::pickMedia()
{
    launch(pickFlow(), QStringLiteral("Media pick"));
}

QCoro::Task<> ListingFormController::pickFlow()
{
    const auto path = co_await guarded(m_inventory->pickMedia());
    if (!path)
        co_return;
    m_mediaPaths.append(*path);
    Q_EMIT mediaChanged();
}

void ListingFormController::removeMedia(int index)
{
    if (index < 0 || index >= m_mediaPaths.size())
        return;
    m_mediaPaths.removeAt(index);
    Q_EMIT mediaChanged();
}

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

// ---- branches ----

QCoro::Task<> ListingFormController::loadStoreLocations()
{
    auto busy = holdBusy(&ListingFormController::setIsLoadingLocations);
    try {
        QList<QVariantMap> branches;
        try {
            const QJsonObject reply = co_await guarded(BusinessApi::getLocations());
            if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success")
                && reply.value(QStringLiteral("data")).isArray()) {
                for (const QJsonValue &value : reply.value(QStringLiteral("data")).toArray())
                    branches.append(value.toObject().toVariantMap());
            }
        } catch (const std::exception &) {
            // The local branches below stand in.
        }
        if (branches.isEmpty()) {
            AppDatabase *db = m_inventory ? m_inventory->database() : nullptr;
            if (db) {
                const auto rows = co_await guarded(db->get(db->locations().ofBusiness(SessionManager::getBusinessId())));
                for (const LocalLocation &row : rows)
                    branches.append({{"id", row.id}, {"name", row.name}, {"address", row.address.value_or(QString())},
                                     {"is_primary", false}});
            }
        }

        QHash<QString, QJsonObject> stock;
        if (m_existing) {
            const auto enter = [&stock](const QJsonArray &entries) {
                for (const QJsonValue &value : entries) {
                    const QJsonObject object = value.toObject();
                    if (value.isObject() && object.contains(QStringLiteral("location_id")))
                        stock.insert(object.value(QStringLiteral("location_id")).toVariant().toString(), object);
                }
            };
            if (m_existing->storeStocks && !m_existing->storeStocks->isEmpty()) {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(m_existing->storeStocks->toUtf8(), &error);
                if (error.error != QJsonParseError::NoError)
                    qDebug().noquote() << QStringLiteral("Error parsing local storeStocks: ") + error.errorString();
                else
                    enter(doc.array());
            }
            if (stock.isEmpty()) {
                try {
                    const QJsonObject reply = co_await guarded(BusinessApi::getListing(m_existing->id));
                    const QJsonValue stocks = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("store_stocks"));
                    if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success") && stocks.isArray())
                        enter(stocks.toArray());
                } catch (const std::exception &) {
                }
            }
        }

        const qint64 available = m_existing ? std::max<qint64>(0, CatalogueRules::stockOf(m_existing->storeStocks,
                                                                                      m_existing->totalQuantityBought,
                                                                                      m_existing->totalSoldSoFar))
                                            : 0;
        QVariantList rows;
        for (const QVariantMap &branch : branches) {
            const QString id = branch.value(QStringLiteral("id")).toString();
            const bool primary = branch.value(QStringLiteral("is_primary")).toBool();
            QString address = branch.value(QStringLiteral("formatted_address")).toString();
            if (address.isEmpty())
                address = branch.value(QStringLiteral("address")).toString();
            QString name = branch.value(QStringLiteral("name")).toString();
            bool selected = false;
            qint64 quantity = 0;
            if (m_existing && !stock.isEmpty()) {
                selected = stock.contains(id);
                quantity = selected ? CatalogueRules::quantityOf(stock.value(id).value(QStringLiteral("quantity"))) : 0;
            } else {
                selected = primary || branches.size() == 1;
                quantity = m_existing ? available : 0;
            }
            rows.append(QVariantMap{{"location_id", id},
                                    {"name", name.isEmpty() ? QStringLiteral("Store") : name},
                                    {"address", address},
                                    {"is_primary", primary},
                                    {"selected", selected},
                                    {"qty", QString::number(quantity)}});
        }
        bool anySelected = false;
        for (const QVariant &row : rows)
            anySelected = anySelected || row.toMap().value(QStringLiteral("selected")).toBool();
        if (!rows.isEmpty() && !anySelected) {
            QVariantMap first = rows.first().toMap();
            first.insert(QStringLiteral("selected"), true);
            rows[0] = first;
        }
        m_storeLocations = rows;
        Q_EMIT storeLocationsChanged();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error loading store locations: ") + QString::fromUtf8(error.what());
    }
}

void ListingFormController::toggleLocationSelection(int index)
{
    if (index < 0 || index >= m_storeLocations.size())
        return;
    QVariantMap row = m_storeLocations.at(index).toMap();
    if (row.value(QStringLiteral("selected")).toBool()) {
        int selected = 0;
        for (const QVariant &r : std::as_const(m_storeLocations))
            selected += r.toMap().value(QStringLiteral("selected")).toBool() ? 1 : 0;
        if (selected == 1) {
            ToastHelper::showNotice(ToastHelper::Kind::Warning, QStringLiteral("Location Required"),
                                    QStringLiteral("All listings must have at least one assigned store location."));
            Q_EMIT storeLocationsChanged(); // the box shows the row ticked again
            return;
        }
    }
    row.insert(QStringLiteral("selected"), !row.value(QStringLiteral("selected")).toBool());
    m_storeLocations[index] = row;
    m_stockEdited = true;
    Q_EMIT storeLocationsChanged();
}

void ListingFormController::setLocationQuantity(int index, const QString &text)
{
    if (index < 0 || index >= m_storeLocations.size())
        return;
    QVariantMap row = m_storeLocations.at(index).toMap();
    if (row.value(QStringLiteral("qty")).toString() == text)
        return;
    row.insert(QStringLiteral("qty"), text);
    m_storeLocations[index] = row;
    m_stockEdited = true;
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

        QJsonArray storedPackages;
        for (const QVariant &p : std::as_const(m_packages)) {
            const QVariantMap entry = p.toMap();
            storedPackages.append(QJsonObject{
                    {"name", entry.value(QStringLiteral("name")).toString()},
                    {"description", entry.value(QStringLiteral("description")).toString()},
                    {"price", minorOf(entry.value(QStringLiteral("price")).toString()).value_or(0)},
                    {"affiliate_price", minorOf(entry.value(QStringLiteral("affiliate_price")).toString()).value_or(0)},
            });
        }

        std::optional<double> selling = minorOf(m_sellingPrice);
        if (m_pricingModel == QLatin1String("PACKAGES_TIER") && !storedPackages.isEmpty())
            selling = storedPackages.first().toObject().value(QStringLiteral("price")).toDouble();
        std::optional<double> cost = minorOf(m_costPrice);
        std::optional<double> wholesale = minorOf(m_wholesalePrice);
        QString pricing = m_pricingModel;
        if (m_itemType == QLatin1String("SERVICE")) {
            if (pricing != QLatin1String("PACKAGES_TIER"))
                pricing = QStringLiteral("FIXED");
            cost.reset();
            wholesale.reset();
        }

        auto *connectivity = Platform::find<Connectivity>();
        const bool online = !connectivity || Connectivity::isOnline(connectivity->current());
        QStringList media;
        for (const QString &entry : std::as_const(m_mediaPaths)) {
            // Only our own copies are uploaded; any other text travels as is.
            if (!online || entry.startsWith(QLatin1String("http")) || InventoryController::shownMediaUrl(entry).isEmpty()) {
                media << entry;
                continue;
            }
            try {
                const QJsonObject reply = co_await guarded(BusinessApi::uploadMedia(entry));
                const QString url = reply.value(QStringLiteral("url")).toString();
                media << (reply.value(QStringLiteral("status")).toString() == QLatin1String("success") && !url.isEmpty()
                              ? url
                              : entry);
            } catch (const std::exception &error) {
                qDebug().noquote() << QStringLiteral("Foreground upload failed for ") + entry + QStringLiteral(": ")
                                + QString::fromUtf8(error.what());
                media << entry;
            }
        }

        ListingsCompanion values;
        values.businessId = business;
        values.name = m_name.trimmed();
        values.model = std::optional(m_model.trimmed());
        values.brand = std::optional(m_brand.trimmed());
        values.description = std::optional(m_description.trimmed());
        values.barcode = std::optional(m_barcode.trimmed());
        values.itemType = m_itemType;
        values.pricingModel = pricing;
        values.costPrice = cost;
        values.wholesalePrice = wholesale;
        values.sellingPrice = selling.value_or(0);
        values.affiliatePrice = minorOf(m_affiliatePrice);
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
        if (pricing == QLatin1String("PACKAGES_TIER"))
            values.packages = std::optional(QString::fromUtf8(QJsonDocument(storedPackages).toJson(QJsonDocument::Compact)));

        QJsonArray stocks;
        bool anySelected = false;
        for (const QVariant &r : std::as_const(m_storeLocations)) {
            const QVariantMap row = r.toMap();
            if (!row.value(QStringLiteral("selected")).toBool())
                continue;
            anySelected = true;
            bool ok = false;
            const qint64 quantity = row.value(QStringLiteral("qty")).toString().trimmed().toLongLong(&ok);
            stocks.append(QJsonObject{{"location_id", row.value(QStringLiteral("location_id")).toString()},
                                      {"quantity", ok ? quantity : 0},
                                      {"is_available", true}});
        }
        const bool product = m_itemType == QLatin1String("PRODUCT");
        if (product && !m_storeLocations.isEmpty() && !anySelected) {
            errorNotice(QStringLiteral("At least one store location must be assigned."));
            co_return;
        }
        // Without any branch rows there is nothing to say about stock per
        // branch: an update keeps the stored list instead of wiping it. A
        // stored product's list goes out only when a branch was changed here:
        // stock moves at the backend (restocks, sales) while the editor holds
        // the figures it opened with.
        const bool sendsStock = !m_existing || m_stockEdited || m_existing->itemType != m_itemType;
        const std::optional<QJsonArray> stockList =
                product && !m_storeLocations.isEmpty() && sendsStock ? std::optional(stocks) : std::nullopt;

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

// ---- stock adjustment ----

QVariantList ListingFormController::adjustReasons() const
{
    QVariantList list;
    for (const AdjustmentReason &r : reasons())
        list.append(QVariantMap{{"value", r.key}, {"name", r.label}});
    return list;
}

QVariantList ListingFormController::adjustLocations() const
{
    QVariantList list;
    for (const QVariant &r : m_storeLocations) {
        const QVariantMap row = r.toMap();
        list.append(QVariantMap{{"value", row.value(QStringLiteral("location_id"))},
                                {"name", row.value(QStringLiteral("name"))},
                                {"subtitle", row.value(QStringLiteral("address"))}});
    }
    return list;
}

void ListingFormController::setAdjustLocationId(const QString &id)
{
    assignAndNotify(this, m_adjustLocationId, id, &ListingFormController::adjustChanged);
}

QString ListingFormController::defaultAdjustLocation() const
{
    // The primary branch, else the first one stocking the listing, else the first.
    QString branch;
    for (const QVariant &r : m_storeLocations) {
        const QVariantMap row = r.toMap();
        if (row.value(QStringLiteral("is_primary")).toBool())
            return row.value(QStringLiteral("location_id")).toString();
        if (branch.isEmpty() && row.value(QStringLiteral("selected")).toBool())
            branch = row.value(QStringLiteral("location_id")).toString();
    }
    if (branch.isEmpty() && !m_storeLocations.isEmpty())
        branch = m_storeLocations.first().toMap().value(QStringLiteral("location_id")).toString();
    return branch;
}

void ListingFormController::openAdjustDialog()
{
    m_adjustLocationId = defaultAdjustLocation();
    m_adjustReasonKey = QStringLiteral("SPOILT_MINUS");
    m_adjustOpen = true;
    Q_EMIT adjustChanged();
}

void ListingFormController::closeAdjustDialog()
{
    m_adjustOpen = false;
    Q_EMIT adjustChanged();
}

void ListingFormController::applyAdjustment(const QString &quantityText, const QString &notes)
{
    // A second press while one runs would record the movement twice.
    if (m_isAdjusting)
        return;
    QString digits = quantityText;
    digits.remove(u'-').remove(u'+');
    bool ok = false;
    const qint64 quantity = digits.trimmed().toLongLong(&ok);
    if (!ok || quantity <= 0) {
        errorNotice(QStringLiteral("Please enter a valid quantity greater than zero."));
        return;
    }
    if (quantity > CatalogueRules::maxMovedQuantity) {
        errorNotice(CatalogueRules::tooLargeQuantityText());
        return;
    }
    const AdjustmentReason *reason = &reasons().at(1);
    for (const AdjustmentReason &r : reasons()) {
        if (r.key == m_adjustReasonKey)
            reason = &r;
    }
    setIsAdjusting(true);
    if (m_adjustLocationId.isEmpty())
        setAdjustLocationId(defaultAdjustLocation()); // the branches arrived after the dialog opened
    runOnce(QStringLiteral("adjustStock"), [&] {
        return adjustFlow(reason->isAdd ? quantity : -quantity, notes.trimmed(), reason->code, m_adjustLocationId);
    });
}

QCoro::Task<> ListingFormController::adjustFlow(qint64 signedQuantity, QString notes, ReasonCode reason,
                                                QString locationId)
{
    auto busy = holdBusy(&ListingFormController::setIsAdjusting);
    if (!co_await guarded(adjustStock(signedQuantity, notes, reason, locationId)))
        co_return;
    closeAdjustDialog();
    showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"), QStringLiteral("Stock adjusted successfully."));
}

QCoro::Task<bool> ListingFormController::adjustStock(qint64 signedQuantity, QString notes, ReasonCode reason,
                                                     QString locationId)
{
    if (!m_existing || !m_inventory)
        co_return false;
    try {
        const QString business = SessionManager::getBusinessId();
        const QString user = SessionManager::getUserId();
        if (user.isEmpty())
            throw std::runtime_error("No logged in user found.");
        AppDatabase *db = m_inventory->database();
        if (!db)
            throw std::runtime_error("No local database");
        const auto &staff = db->staff();
        const auto member = co_await guarded(db->getFirst(
                staff.select().where(staff.businessId == business && staff.userId == user && staff.isActive == true)));
        InventoryLedgerCompanion entry;
        entry.businessId = business;
        entry.listingId = m_existing->id;
        entry.staffId = member ? std::optional(member->id) : std::nullopt;
        entry.quantityDelta = signedQuantity;
        entry.unitCostPrice = std::optional<double>();
        entry.type = LedgerType::adjustment;
        entry.reasonCode = std::optional(reason);
        entry.notes = std::optional(notes);
        co_await guarded(m_inventory->repository().createLedgerEntryMovingStock(
                entry, locationId.isEmpty() ? std::nullopt : std::optional(locationId)));
        // The branch row shows the moved quantity as the store now holds it;
        // the move is no edit of the editor's own.
        for (qsizetype i = 0; i < m_storeLocations.size(); ++i) {
            QVariantMap row = m_storeLocations.at(i).toMap();
            if (locationId.isEmpty() || row.value(QStringLiteral("location_id")).toString() != locationId
                || !row.value(QStringLiteral("selected")).toBool())
                continue;
            const qint64 shown = row.value(QStringLiteral("qty")).toString().trimmed().toLongLong();
            row.insert(QStringLiteral("qty"), QString::number(std::max<qint64>(0, shown + signedQuantity)));
            m_storeLocations[i] = row;
            Q_EMIT storeLocationsChanged();
        }
        co_return true;
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("Failed to adjust stock: ") + QString::fromUtf8(error.what());
        qDebug().noquote() << message;
        errorNotice(message);
        co_return false;
    }
}
