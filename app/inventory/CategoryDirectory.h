#pragma once

#include "core/KeyedListModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class InventoryController;

// The categories and subcategories tabs of the inventory: the business's
// own categories and subcategories as rows, the parent choices of the
// subcategory dialog, the two dialogs' checks and writes, and the deletes.
// Its actions run as the catalogue controller's.
class CategoryDirectory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of InventoryController")
    Q_PROPERTY(KeyedListModel *categories READ categoriesModel CONSTANT)
    Q_PROPERTY(KeyedListModel *subcategories READ subcategoriesModel CONSTANT)
    // Parent choices of the subcategory dialogs: {"value", "name"} per category.
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices NOTIFY choicesChanged)

public:
    explicit CategoryDirectory(InventoryController &catalogue);

    KeyedListModel *categoriesModel() { return &m_categoriesModel; }
    KeyedListModel *subcategoriesModel() { return &m_subcategoriesModel; }
    QVariantList categoryChoices() const;

    // Builds the rows again from the catalogue's categories.
    void rebuild();

    // The dialogs: checks in order, the write, the notice. Each emits
    // dialogDone(kind) when its dialog may close.
    Q_INVOKABLE void submitCategory(const QString &id, const QString &name);
    Q_INVOKABLE void submitSubcategory(const QString &id, const QString &parentId, const QString &name);
    Q_INVOKABLE void confirmDeleteCategory(const QString &id);
    Q_INVOKABLE void confirmDeleteSubcategory(const QString &id);

Q_SIGNALS:
    void choicesChanged();
    // A dialog's write succeeded ("category", "subcategory").
    void dialogDone(const QString &kind);

private:
    InventoryController &m_catalogue;
    KeyedListModel m_categoriesModel;
    KeyedListModel m_subcategoriesModel;
};
