#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ListingFormController;
struct LocalListing;

// The listing editor's four category pickers: the marketplace's global
// category and subcategory (offered by the item type; the category is
// required, and the subcategory too when the category has any) and the
// business's own category and subcategory (optional). A choice that is no
// longer offered shows empty and does not count.
class ListingCategories : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of ListingFormController")
    Q_PROPERTY(
        QString selectedGlobalCategoryId READ selectedGlobalCategoryId WRITE setSelectedGlobalCategoryId NOTIFY changed)
    Q_PROPERTY(QString selectedGlobalSubcategoryId READ selectedGlobalSubcategoryId WRITE setSelectedGlobalSubcategoryId
                   NOTIFY changed)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId WRITE setSelectedCategoryId NOTIFY changed)
    Q_PROPERTY(QString selectedSubcategoryId READ selectedSubcategoryId WRITE setSelectedSubcategoryId NOTIFY changed)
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

public:
    explicit ListingCategories(ListingFormController &form);

    QString selectedGlobalCategoryId() const { return m_globalCategoryId.value_or(QString()); }
    void setSelectedGlobalCategoryId(const QString &id);
    QString selectedGlobalSubcategoryId() const { return m_globalSubcategoryId.value_or(QString()); }
    void setSelectedGlobalSubcategoryId(const QString &id);
    QString selectedCategoryId() const { return m_categoryId.value_or(QString()); }
    void setSelectedCategoryId(const QString &id);
    QString selectedSubcategoryId() const { return m_subcategoryId.value_or(QString()); }
    void setSelectedSubcategoryId(const QString &id);

    // The choices as stored: none when nothing was chosen.
    const std::optional<QString> &globalCategory() const { return m_globalCategoryId; }
    const std::optional<QString> &globalSubcategory() const { return m_globalSubcategoryId; }
    const std::optional<QString> &category() const { return m_categoryId; }
    const std::optional<QString> &subcategory() const { return m_subcategoryId; }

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

    // The stored listing's choices.
    void fill(const LocalListing &listing);
    // The pickers' checks; sets their messages. True when both pass.
    bool validate();

Q_SIGNALS:
    void changed();
    void optionsChanged();
    void errorsChanged();

private:
    ListingFormController &m_form;
    std::optional<QString> m_globalCategoryId;
    std::optional<QString> m_globalSubcategoryId;
    std::optional<QString> m_categoryId;
    std::optional<QString> m_subcategoryId;
    QString m_globalCategoryError, m_globalSubcategoryError;
};
