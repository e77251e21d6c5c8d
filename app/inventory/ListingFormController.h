#pragma once

#include "storage/InventoryLedgerTable.h"
#include "storage/ListingsTable.h"
#include "ui/Controller.h"

#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class InventoryController;

// The listing editor: fills the form from a stored listing or with a new
// listing's defaults, loads the business's branches with the listing's stock
// per branch, edits packages, pictures and visibility, saves through the
// repository, and adjusts an existing product's stock.
class ListingFormController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route InventoryRoutes::listingForm")
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY formChanged)
    Q_PROPERTY(bool showsAdjustCard READ showsAdjustCard NOTIFY formChanged)
    Q_PROPERTY(QString itemType READ itemType WRITE setItemType NOTIFY formChanged)
    Q_PROPERTY(QString pricingModel READ pricingModel WRITE setPricingModel NOTIFY formChanged)
    Q_PROPERTY(QString selectedGlobalCategoryId READ selectedGlobalCategoryId WRITE setSelectedGlobalCategoryId NOTIFY formChanged)
    Q_PROPERTY(QString selectedGlobalSubcategoryId READ selectedGlobalSubcategoryId WRITE setSelectedGlobalSubcategoryId NOTIFY formChanged)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId WRITE setSelectedCategoryId NOTIFY formChanged)
    Q_PROPERTY(QString selectedSubcategoryId READ selectedSubcategoryId WRITE setSelectedSubcategoryId NOTIFY formChanged)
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
    Q_PROPERTY(QStringList mediaPaths READ mediaPaths NOTIFY mediaChanged)
    Q_PROPERTY(QVariantList mediaChips READ mediaChips NOTIFY mediaChanged)
    Q_PROPERTY(QVariantList packages READ packages NOTIFY packagesChanged)
    Q_PROPERTY(QVariantList storeLocations READ storeLocations NOTIFY storeLocationsChanged)
    Q_PROPERTY(bool isLoadingLocations READ isLoadingLocations NOTIFY storeLocationsChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    // Save waits for the branch rows: a save before them would store an
    // empty stock list over the listing's stock per branch.
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QVariantList globalCategoryOptions READ globalCategoryOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList globalSubcategoryOptions READ globalSubcategoryOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList localCategoryOptions READ localCategoryOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList localSubcategoryOptions READ localSubcategoryOptions NOTIFY optionsChanged)
    // The shown choices: empty when the stored id is not among those offered.
    Q_PROPERTY(QString shownGlobalCategoryId READ shownGlobalCategoryId NOTIFY optionsChanged)
    Q_PROPERTY(QString shownGlobalSubcategoryId READ shownGlobalSubcategoryId NOTIFY optionsChanged)
    Q_PROPERTY(QString shownCategoryId READ shownCategoryId NOTIFY optionsChanged)
    Q_PROPERTY(QString shownSubcategoryId READ shownSubcategoryId NOTIFY optionsChanged)
    Q_PROPERTY(QString globalCategoryError READ globalCategoryError NOTIFY errorsChanged)
    Q_PROPERTY(QString globalSubcategoryError READ globalSubcategoryError NOTIFY errorsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    // Messages of the price fields that failed the last save's checks, by
    // field: "sellingPrice", "costPrice", "wholesalePrice", "affiliatePrice",
    // and "package.N.price" / "package.N.affiliate_price" for package N.
    Q_PROPERTY(QVariantMap priceErrors READ priceErrors NOTIFY errorsChanged)
    // The stock adjustment dialog.
    Q_PROPERTY(QVariantList adjustReasons READ adjustReasons CONSTANT)
    Q_PROPERTY(bool adjustOpen READ adjustOpen NOTIFY adjustChanged)
    Q_PROPERTY(QString adjustReasonKey READ adjustReasonKey WRITE setAdjustReasonKey NOTIFY adjustChanged)
    Q_PROPERTY(bool isAdjusting READ isAdjusting NOTIFY adjustChanged)
    // The branch whose stock the adjustment moves: the primary one unless
    // the user picks another; empty when the business has no branches.
    Q_PROPERTY(QVariantList adjustLocations READ adjustLocations NOTIFY storeLocationsChanged)
    Q_PROPERTY(QString adjustLocationId READ adjustLocationId WRITE setAdjustLocationId NOTIFY adjustChanged)

public:
    explicit ListingFormController(QObject *parent = nullptr);

    void init() override;

    bool isEdit() const { return m_existing.has_value(); }
    bool showsAdjustCard() const { return m_existing && m_existing->itemType == QLatin1String("PRODUCT"); }
    QString itemType() const { return m_itemType; }
    void setItemType(const QString &type);
    QString pricingModel() const { return m_pricingModel; }
    void setPricingModel(const QString &model);
    QString selectedGlobalCategoryId() const { return m_globalCategoryId.value_or(QString()); }
    void setSelectedGlobalCategoryId(const QString &id);
    QString selectedGlobalSubcategoryId() const { return m_globalSubcategoryId.value_or(QString()); }
    void setSelectedGlobalSubcategoryId(const QString &id);
    QString selectedCategoryId() const { return m_categoryId.value_or(QString()); }
    void setSelectedCategoryId(const QString &id);
    QString selectedSubcategoryId() const { return m_subcategoryId.value_or(QString()); }
    void setSelectedSubcategoryId(const QString &id);
    QStringList mediaPaths() const { return m_mediaPaths; }
    QVariantList mediaChips() const;
    QVariantList packages() const { return m_packages; }
    QVariantList storeLocations() const { return m_storeLocations; }
    bool isLoadingLocations() const { return m_isLoadingLocations; }
    bool isSaving() const { return m_isSaving; }
    bool canSave() const { return !m_isSaving && !m_isLoadingLocations; }
    QVariantList globalCategoryOptions() const;
    QVariantList globalSubcategoryOptions() const;
    QVariantList localCategoryOptions() const;
    QVariantList localSubcategoryOptions() const;
    QString shownGlobalCategoryId() const;
    QString shownGlobalSubcategoryId() const;
    QString shownCategoryId() const;
    QString shownSubcategoryId() const;
    QString globalCategoryError() const { return m_globalCategoryError; }
    QString globalSubcategoryError() const { return m_globalSubcategoryError; }
    QString nameError() const { return m_nameError; }
    QVariantMap priceErrors() const { return m_priceErrors; }
    QVariantList adjustReasons() const;
    bool adjustOpen() const { return m_adjustOpen; }
    QString adjustReasonKey() const { return m_adjustReasonKey; }
    void setAdjustReasonKey(const QString &key);
    bool isAdjusting() const { return m_isAdjusting; }
    QVariantList adjustLocations() const;
    QString adjustLocationId() const { return m_adjustLocationId; }
    void setAdjustLocationId(const QString &id);

    // The stored listing being edited, as it was when the editor opened.
    const std::optional<LocalListing> &existingListing() const { return m_existing; }

    QCoro::Task<> loadStoreLocations();
    QCoro::Task<> save();
    // locationId: the branch whose stock moves; empty for none.
    QCoro::Task<bool> adjustStock(qint64 signedQuantity, QString notes, ReasonCode reason, QString locationId = {});
    // The fields' checks; sets their messages. True when all pass.
    bool validate();

    Q_INVOKABLE void toggleLocationSelection(int index);
    Q_INVOKABLE void setLocationQuantity(int index, const QString &text);
    Q_INVOKABLE void addPackage();
    Q_INVOKABLE void removePackage(int index);
    Q_INVOKABLE void setPackageField(int index, const QString &key, const QString &value);
    Q_INVOKABLE void pickMedia();
    Q_INVOKABLE void removeMedia(int index);
    Q_INVOKABLE void requestSave();
    Q_INVOKABLE void openAdjustDialog();
    Q_INVOKABLE void closeAdjustDialog();
    // "Apply Adjustment": ignored while an adjustment runs.
    Q_INVOKABLE void applyAdjustment(const QString &quantityText, const QString &notes);

    // The stock adjustment reasons: key, label, stored code, adds or takes.
    struct AdjustmentReason
    {
        QString key;
        QString label;
        ReasonCode code;
        bool isAdd;
    };
    static const QList<AdjustmentReason> &reasons();

Q_SIGNALS:
    void formChanged();
    void textsChanged();
    void mediaChanged();
    void packagesChanged();
    void storeLocationsChanged();
    void isSavingChanged();
    void canSaveChanged();
    void optionsChanged();
    void errorsChanged();
    void adjustChanged();

private:
    void fill();
    void setIsSaving(bool saving);
    void setIsLoadingLocations(bool loading);
    void setIsAdjusting(bool adjusting);
    QCoro::Task<> adjustFlow(qint64 signedQuantity, QString notes, ReasonCode reason, QString locationId);
    QCoro::Task<> pickFlow();
    QString defaultAdjustLocation() const;

    QPointer<InventoryController> m_inventory;
    std::optional<LocalListing> m_existing;
    QString m_itemType = QStringLiteral("PRODUCT");
    QString m_pricingModel = QStringLiteral("FIXED");
    std::optional<QString> m_globalCategoryId;
    std::optional<QString> m_globalSubcategoryId;
    std::optional<QString> m_categoryId;
    std::optional<QString> m_subcategoryId;
    QString m_name, m_model, m_brand, m_description, m_barcode, m_costPrice, m_sellingPrice, m_wholesalePrice,
            m_affiliatePrice, m_duration, m_serviceLocation;
    bool m_isPublic = true;
    QStringList m_mediaPaths;
    QVariantList m_packages;
    QVariantList m_storeLocations;
    bool m_isLoadingLocations = false;
    bool m_isSaving = false;
    QString m_globalCategoryError, m_globalSubcategoryError, m_nameError;
    QVariantMap m_priceErrors;
    bool m_adjustOpen = false;
    QString m_adjustReasonKey = QStringLiteral("SPOILT_MINUS");
    bool m_isAdjusting = false;
    QString m_adjustLocationId;
    // A branch was ticked, unticked or its quantity edited: only then does a
    // save of a stored product send the stock per branch, which would
    // otherwise put back the device's copy over stock moved since.
    bool m_stockEdited = false;
};
