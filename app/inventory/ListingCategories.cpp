/*
 * Keeps the four category choices of the listing editor and works out what each picker may offer.
 * The choices are stored as plain ids, while the options are computed on every read from the
 * form's item type and catalogue. What a picker shows is the stored id checked against those
 * options, and validation judges the global pickers by that shown value. Until the form has a
 * catalogue the lists are empty, or hold "None" alone for the business's own pickers.
 */
#include "inventory/ListingCategories.h"

#include "inventory/CategoryDirectory.h"
#include "inventory/InventoryController.h"
#include "inventory/ListingFormController.h"
#include "storage/ListingsTable.h"

namespace {

// Pickers speak in strings, so an empty id, such as that of the "None" entry, becomes no choice.
std::optional<QString> chosen(const QString &id) { return id.isEmpty() ? std::nullopt : std::optional(id); }

// Gives the id back only if an option carries it. With "c1" stored and options "c2" and "c3" the
// result is empty, yet "c1" stays stored and shows again once it is offered.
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

ListingCategories::ListingCategories(ListingFormController &form)
    : QObject(&form)
    , m_form(form)
{
    // Options and shown ids depend on the choices, so one changed() from a setter refreshes both
    // groups of properties.
    connect(this, &ListingCategories::changed, this, &ListingCategories::optionsChanged);
}

void ListingCategories::fill(const LocalListing &listing)
{
    // Assigned directly, since the category setters would clear the subcategories; one signal then
    // covers all four.
    m_globalCategoryId = listing.globalCategoryId;
    m_globalSubcategoryId = listing.globalSubcategoryId;
    m_categoryId = listing.categoryId;
    m_subcategoryId = listing.subcategoryId;
    Q_EMIT changed();
}

void ListingCategories::setSelectedGlobalCategoryId(const QString &id)
{
    m_globalCategoryId = chosen(id);
    // A subcategory belongs to one category, so it must not outlive a change of its parent.
    m_globalSubcategoryId.reset();
    Q_EMIT changed();
}

void ListingCategories::setSelectedGlobalSubcategoryId(const QString &id)
{
    m_globalSubcategoryId = chosen(id);
    Q_EMIT changed();
}

void ListingCategories::setSelectedCategoryId(const QString &id)
{
    m_categoryId = chosen(id);
    m_subcategoryId.reset();
    Q_EMIT changed();
}

void ListingCategories::setSelectedSubcategoryId(const QString &id)
{
    m_subcategoryId = chosen(id);
    Q_EMIT changed();
}

// ---- options offered by the pickers ----

QVariantList ListingCategories::globalCategoryOptions() const
{
    QVariantList options;
    const InventoryController *inventory = m_form.catalogue();
    if (!inventory)
        return options;
    for (const LocalGlobalCategory &c : inventory->globalCategories()) {
        if (c.type == QLatin1String("BOTH") || c.type == m_form.itemType())
            options.append(QVariantMap{{"value", c.id}, {"name", c.name}});
    }
    return options;
}

QVariantList ListingCategories::globalSubcategoryOptions() const
{
    QVariantList options;
    const InventoryController *inventory = m_form.catalogue();
    // Without a global category no subcategory is offered, unlike the business's own list below.
    if (!inventory || !m_globalCategoryId)
        return options;
    for (const LocalGlobalSubcategory &s : inventory->globalSubcategories()) {
        if (s.globalCategoryId == *m_globalCategoryId)
            options.append(QVariantMap{{"value", s.id}, {"name", s.name}});
    }
    return options;
}

QVariantList ListingCategories::localCategoryOptions() const
{
    QVariantList options{QVariantMap{{"value", QString()}, {"name", QStringLiteral("None")}}};
    if (const InventoryController *inventory = m_form.catalogue())
        options.append(inventory->directory()->categoryChoices());
    return options;
}

QVariantList ListingCategories::localSubcategoryOptions() const
{
    QVariantList options{QVariantMap{{"value", QString()}, {"name", QStringLiteral("None")}}};
    const InventoryController *inventory = m_form.catalogue();
    if (!inventory)
        return options;
    for (const LocalSubcategory &s : inventory->subcategories()) {
        // With no category chosen every own subcategory is offered; with one chosen, only its
        // children.
        if (!m_categoryId || s.categoryId == *m_categoryId)
            options.append(QVariantMap{{"value", s.id}, {"name", s.name}});
    }
    return options;
}

QString ListingCategories::shownGlobalCategoryId() const
{
    return shownAmong(m_globalCategoryId, globalCategoryOptions());
}

QString ListingCategories::shownGlobalSubcategoryId() const
{
    return shownAmong(m_globalSubcategoryId, globalSubcategoryOptions());
}

QString ListingCategories::shownCategoryId() const { return shownAmong(m_categoryId, localCategoryOptions()); }

QString ListingCategories::shownSubcategoryId() const { return shownAmong(m_subcategoryId, localSubcategoryOptions()); }

bool ListingCategories::validate()
{
    // Uses the shown id, not the stored one: a category of type PRODUCT, chosen before the item
    // type became SERVICE, counts as missing.
    m_globalCategoryError =
        shownGlobalCategoryId().isEmpty() ? QStringLiteral("Global Category is required") : QString();
    m_globalSubcategoryError.clear();
    // Asked only once the category passes, so a missing category gives one message, and a category
    // without subcategories needs none.
    if (m_globalCategoryError.isEmpty() && !globalSubcategoryOptions().isEmpty()
        && shownGlobalSubcategoryId().isEmpty())
        m_globalSubcategoryError = QStringLiteral("Global Subcategory is required");
    Q_EMIT errorsChanged();
    return m_globalCategoryError.isEmpty() && m_globalSubcategoryError.isEmpty();
}
