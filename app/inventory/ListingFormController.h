#pragma once

#include "inventory/BranchStock.h"
#include "inventory/ListingCategories.h"
#include "inventory/ListingPackages.h"
#include "inventory/ListingPhotos.h"
#include "inventory/StockAdjustment.h"
#include "storage/ListingsTable.h"
#include "ui/Controller.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class InventoryController;
struct ListingPrices;

// The listing editor: fills the form from a stored listing or with a new
// listing's defaults, edits its fields, prices and visibility, checks them
// and saves through the repository. Its sections of their own are parts: the
// category pickers, the packages, the pictures, the stock per branch and an
// existing product's stock adjustment.
class ListingFormController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route InventoryRoutes::listingForm")
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY formChanged)
    Q_PROPERTY(bool showsAdjustCard READ showsAdjustCard NOTIFY formChanged)
    Q_PROPERTY(QString itemType READ itemType WRITE setItemType NOTIFY formChanged)
    Q_PROPERTY(QString pricingModel READ pricingModel WRITE setPricingModel NOTIFY formChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY textsChanged)
    Q_PROPERTY(QString model MEMBER m_model NOTIFY textsChanged)
    Q_PROPERTY(QString brand MEMBER m_brand NOTIFY textsChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY textsChanged)
    Q_PROPERTY(QString barcode MEMBER m_barcode NOTIFY textsChanged)
    Q_PROPERTY(QString costPrice MEMBER m_costPrice NOTIFY textsChanged)
    Q_PROPERTY(QString sellingPrice MEMBER m_sellingPrice NOTIFY textsChanged)
    Q_PROPERTY(QString wholesalePrice MEMBER m_wholesalePrice NOTIFY textsChanged)
    Q_PROPERTY(QString affiliatePrice MEMBER m_affiliatePrice NOTIFY textsChanged)
    Q_PROPERTY(QString duration MEMBER m_duration NOTIFY textsChanged)
    Q_PROPERTY(QString serviceLocation MEMBER m_serviceLocation NOTIFY textsChanged)
    Q_PROPERTY(bool isPublic MEMBER m_isPublic NOTIFY formChanged)
    Q_PROPERTY(ListingCategories *categories READ categories CONSTANT)
    Q_PROPERTY(ListingPackages *packages READ packages CONSTANT)
    Q_PROPERTY(ListingPhotos *photos READ photos CONSTANT)
    Q_PROPERTY(BranchStock *branches READ branches CONSTANT)
    Q_PROPERTY(StockAdjustment *adjustment READ adjustment CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    // Save waits for the branch rows: a save before them would store an
    // empty stock list over the listing's stock per branch.
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    // Messages of the price fields that failed the last save's checks, by
    // field: "sellingPrice", "costPrice", "wholesalePrice", "affiliatePrice",
    // and "package.N.price" / "package.N.affiliate_price" for package N.
    Q_PROPERTY(QVariantMap priceErrors READ priceErrors NOTIFY errorsChanged)

public:
    explicit ListingFormController(QObject *parent = nullptr);

    void init() override;

    bool isEdit() const { return m_existing.has_value(); }
    bool showsAdjustCard() const { return m_existing && m_existing->itemType == QLatin1String("PRODUCT"); }
    QString itemType() const { return m_itemType; }
    void setItemType(const QString &type);
    QString pricingModel() const { return m_pricingModel; }
    void setPricingModel(const QString &model);
    ListingCategories *categories() { return &m_categories; }
    ListingPackages *packages() { return &m_packages; }
    ListingPhotos *photos() { return &m_photos; }
    BranchStock *branches() { return &m_branches; }
    StockAdjustment *adjustment() { return &m_adjustment; }
    bool isSaving() const { return m_isSaving; }
    bool canSave() const { return !m_isSaving && !m_branches.isLoadingLocations(); }
    QString nameError() const { return m_nameError; }
    QVariantMap priceErrors() const { return m_priceErrors; }
    // The stored listing being edited, as it was when the editor opened.
    const std::optional<LocalListing> &existingListing() const { return m_existing; }
    // The business's catalogue the editor reads its choices from and writes to.
    InventoryController *catalogue() const;

    QCoro::Task<> save();
    // The fields' checks; sets their messages. True when all pass.
    bool validate();

    Q_INVOKABLE void requestSave();

Q_SIGNALS:
    void formChanged();
    void textsChanged();
    void isSavingChanged();
    void canSaveChanged();
    void errorsChanged();

private:
    void fill();
    void setIsSaving(bool saving);
    ListingPrices prices() const;

    QPointer<InventoryController> m_inventory;
    std::optional<LocalListing> m_existing;
    QString m_itemType = QStringLiteral("PRODUCT");
    QString m_pricingModel = QStringLiteral("FIXED");
    QString m_name, m_model, m_brand, m_description, m_barcode, m_costPrice, m_sellingPrice, m_wholesalePrice,
            m_affiliatePrice, m_duration, m_serviceLocation;
    bool m_isPublic = true;
    bool m_isSaving = false;
    QString m_nameError;
    QVariantMap m_priceErrors;
    ListingCategories m_categories{*this};
    ListingPackages m_packages{*this};
    ListingPhotos m_photos{*this};
    BranchStock m_branches{*this};
    StockAdjustment m_adjustment{*this, m_branches};
};
