/*
 * Runs the listing editor, from loading a stored listing into text fields to writing the edited
 * values back. init() finds the catalogue, looks up the listing and fills the form; without a
 * listing the form keeps its initial values. Fields stay as typed text until save(), which
 * validates them, uploads the photos, converts prices and duration, and creates or updates the row
 * through the catalogue's repository. Categories, photos, packages and branch stock are kept by
 * helper objects that save() reads at the end.
 */
#include "inventory/ListingFormController.h"

#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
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

namespace {

QString optionalText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// A stored price (minor units) as its field shows it: two decimals, blank
// for none.
QString priceText(const std::optional<double> &storedMinor)
{
    return storedMinor ? Money::fromStoredMinor(*storedMinor).decimal() : QString();
}

// An amount as the listings table keeps it: minor units in a REAL column.
std::optional<double> storedMinor(const std::optional<Money> &amount)
{
    // The reverse of priceText() above: 12.50 is kept as 1250.0, and no amount stays none.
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
    // The item type decides which global categories are offered.
    connect(this, &ListingFormController::formChanged, &m_categories, &ListingCategories::optionsChanged);
    // The branch load takes part in whether saving is allowed, so bindings on canSave are told
    // when it starts or ends.
    connect(&m_branches, &BranchStock::loadingChanged, this, &ListingFormController::canSaveChanged);
}

InventoryController *ListingFormController::catalogue() const { return m_inventory; }

void ListingFormController::init()
{
    // Prefers a catalogue controller that is already registered. Until this runs catalogue() is
    // null, which the category pickers check for.
    m_inventory = Services::find<InventoryController>();
    if (!m_inventory)
        m_inventory = InventoryController::obtain();
    connect(m_inventory, &InventoryController::categoriesChanged, &m_categories, &ListingCategories::optionsChanged);
    // The page read its pickers' choices before there was a catalogue to
    // read them from.
    Q_EMIT m_categories.optionsChanged();
    const QString id = argumentMap().value(QStringLiteral("listing_id")).toString();
    if (!id.isEmpty())
        m_existing = m_inventory->listingById(id);
    // Launched, not awaited: fill() goes on without waiting for the branches.
    launch(m_branches.load(), QStringLiteral("Branch load"));
    fill();
}

void ListingFormController::fill()
{
    // A new listing needs only its package editor started.
    if (!m_existing) {
        m_packages.start();
        return;
    }
    const LocalListing &l = *m_existing;
    // Set before the categories are filled, because filling them refreshes the global options,
    // which are filtered by this type.
    m_itemType = l.itemType;
    // A quote-based listing opens as FIXED; other models are kept as stored.
    m_pricingModel = l.pricingModel == QLatin1String("QUOTE_BASED") ? QStringLiteral("FIXED") : l.pricingModel;
    m_name = l.name;
    m_model = optionalText(l.model);
    m_brand = optionalText(l.brand);
    m_description = optionalText(l.description);
    m_barcode = optionalText(l.barcode);
    m_serviceLocation = optionalText(l.serviceLocation);
    m_costPrice = priceText(l.costPrice);
    m_wholesalePrice = priceText(l.wholesalePrice);
    m_affiliatePrice = priceText(l.affiliatePrice);
    m_sellingPrice = Money::fromStoredMinor(l.sellingPrice).decimal();
    m_duration = l.durationMinutes ? QString::number(*l.durationMinutes) : QString();
    m_photos.fill(ListingMedia::listOf(l.mediaUrls));
    m_packages.fill(l.packages);
    m_categories.fill(l);
    m_isPublic = l.isPublic;
    // The fields were written without their setters, so the signals are raised here, once
    // everything is in place.
    Q_EMIT formChanged();
    Q_EMIT textsChanged();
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

void ListingFormController::setIsSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    assignAndNotify(this, m_isSaving, saving, &ListingFormController::isSavingChanged);
    // canSave has its own signal, so the change of isSaving alone would not refresh what is bound
    // to it.
    Q_EMIT canSaveChanged();
}

bool ListingFormController::validate()
{
    // Run first and kept in a variable: inside the && below, a failing category would be fine, but
    // a different order could skip this call and leave old picker messages standing.
    const bool categoriesPass = m_categories.validate();
    m_nameError = m_name.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
    m_priceErrors = prices().errors();
    Q_EMIT errorsChanged();
    return categoriesPass && m_nameError.isEmpty() && m_priceErrors.isEmpty();
}

ListingPrices ListingFormController::prices() const
{
    // Built afresh from the current texts for both validate() and save(), so the checks and the
    // stored amounts follow the same rules.
    return ListingPrices{.itemType = m_itemType,
                         .pricingModel = m_pricingModel,
                         .selling = m_sellingPrice,
                         .cost = m_costPrice,
                         .wholesale = m_wholesalePrice,
                         .affiliate = m_affiliatePrice,
                         .packages = m_packages.entries()};
}

// ---- save ----

void ListingFormController::requestSave()
{
    if (!canSave())
        return;
    // The key lets one save run at a time, so a second press cannot create the listing twice.
    runOnce(QStringLiteral("saveListing"), [&] { return save(); });
}

QCoro::Task<> ListingFormController::save()
{
    // A form that fails stops here with its messages set, before the saving state begins or
    // anything is uploaded.
    if (!canSave() || !validate())
        co_return;
    auto busy = holdBusy(&ListingFormController::setIsSaving);
    try {
        const QString business = SessionManager::getBusinessId();

        const ListingPrices::Stored amounts = prices().stored(m_inventory->businessCurrency());
        // Uploading comes before the repository call, so an exception here reaches the catch below
        // with no row written.
        const QStringList media = co_await guarded(m_photos.uploaded());

        ListingsCompanion values;
        values.businessId = business;
        values.name = m_name.trimmed();
        // The optional wraps the text even when it is blank, so a cleared field goes out as empty
        // text, not as none.
        values.model = std::optional(m_model.trimmed());
        values.brand = std::optional(m_brand.trimmed());
        values.description = std::optional(m_description.trimmed());
        values.barcode = std::optional(m_barcode.trimmed());
        values.itemType = m_itemType;
        values.pricingModel = amounts.pricingModel;
        values.costPrice = storedMinor(amounts.cost);
        values.wholesalePrice = storedMinor(amounts.wholesale);
        // The selling price falls back to 0 when there is none, while the other prices may stay
        // empty.
        values.sellingPrice = storedMinor(amounts.selling).value_or(0);
        values.affiliatePrice = storedMinor(amounts.affiliate);
        bool durationOk = false;
        // "90" is stored as 90; a blank field or "1h" does not parse and is stored as no duration.
        const qint64 duration = m_duration.trimmed().toLongLong(&durationOk);
        values.durationMinutes = durationOk ? std::optional(duration) : std::nullopt;
        values.serviceLocation = std::optional(m_serviceLocation.trimmed());
        values.categoryId = m_categories.category();
        values.subcategoryId = m_categories.subcategory();
        values.globalCategoryId = m_categories.globalCategory();
        values.globalSubcategoryId = m_categories.globalSubcategory();
        values.isPublic = m_isPublic;
        // Stored as compact JSON text; without photos that is "[]".
        values.mediaUrls = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(media)).toJson(QJsonDocument::Compact));
        // Otherwise packages is left unset in the values sent.
        if (amounts.storesPackages)
            values.packages =
                std::optional(QString::fromUtf8(QJsonDocument(amounts.packages).toJson(QJsonDocument::Compact)));

        const bool product = m_itemType == QLatin1String("PRODUCT");
        // Other item types, and a form without branch rows, need no location.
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
        // One set of values serves both cases; only the update names an existing row.
        if (m_existing)
            co_await guarded(repo.updateListing(m_existing->id, values, stockList));
        else
            co_await guarded(repo.createListing(values, stockList));
        // Reached only when the write did not throw. The saving state ends before the page is
        // popped.
        busy.release();
        Navigator::instance().pop();
        showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                            QStringLiteral("Listing saved successfully."));
    } catch (const std::exception &error) {
        // The pop was skipped if the upload or the write threw, so the page stays open with the
        // user's input.
        errorNotice(QString::fromUtf8(error.what()));
    }
}
