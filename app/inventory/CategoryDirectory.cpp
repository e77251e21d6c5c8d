/*
 * Turns the controller's category lists into rows for two keyed models and runs the dialogs' saves
 * and the deletes. Data comes in through rebuild(), which the controller calls whenever either
 * list was read again; nothing here edits the rows directly. An action goes the other way: input
 * is checked, runOnce() starts a flow under a fixed key, the CatalogueWriter writes and re-reads,
 * and that re-read leads back to rebuild(). Success is then announced by a notice, and for the
 * dialogs by dialogDone first.
 */
#include "inventory/CategoryDirectory.h"

#include "core/ListSync.h"
#include "inventory/CatalogueWriter.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryNotices.h"

// The catalogue is also the QObject parent, so it owns this object and the reference cannot
// outlive it. The role names must match the keys of the maps built in rebuild(), with "id" as the
// key that tells rows apart.
CategoryDirectory::CategoryDirectory(InventoryController &catalogue)
    : QObject(&catalogue)
    , m_catalogue(catalogue)
    , m_categoriesModel(QStringLiteral("id"), {"id", "name", "slug"})
    , m_subcategoriesModel(QStringLiteral("id"), {"id", "name", "slug", "category_id", "parent_line"})
{}

QVariantList CategoryDirectory::categoryChoices() const
{
    QVariantList choices;
    for (const LocalCategory &category : m_catalogue.categories())
        choices.append(QVariantMap{{"value", category.id}, {"name", category.name}});
    return choices;
}

// Both models are synced even if only one list changed, because a renamed category also alters the
// parent line of its subcategories.
void CategoryDirectory::rebuild()
{
    QList<QVariantMap> categories;
    for (const LocalCategory &c : m_catalogue.categories())
        categories.append({{"id", c.id}, {"name", c.name}, {"slug", c.slug}});
    QList<QVariantMap> subcategories;
    for (const LocalSubcategory &s : m_catalogue.subcategories()) {
        // Stays "General" when no loaded category has the subcategory's categoryId, for instance
        // while the subcategories have been read and the categories have not. The next rebuild
        // puts the name in. With a match, "Cases" under "Phones" with slug "cases" reads
        // "Category: Phones • Slug: cases".
        QString parent = QStringLiteral("General");
        for (const LocalCategory &c : m_catalogue.categories()) {
            if (c.id == s.categoryId) {
                parent = c.name;
                break;
            }
        }
        subcategories.append(
            {{"id", s.id},
             {"name", s.name},
             {"slug", s.slug},
             {"category_id", s.categoryId},
             {"parent_line", QStringLiteral("Category: ") + parent + QStringLiteral(" • Slug: ") + s.slug}});
    }
    syncRows(m_categoriesModel, categories, QStringLiteral("id"));
    syncRows(m_subcategoriesModel, subcategories, QStringLiteral("id"));
    // categoryChoices() is computed from the controller's list on each read, so this signal is
    // what makes QML bindings ask for it again.
    Q_EMIT choicesChanged();
}

void CategoryDirectory::submitCategory(const QString &id, const QString &name)
{
    // The trimmed name is both checked and saved, so a name of blanks only is refused and outer
    // blanks never reach the slug.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Category name is required"));
        return;
    }
    m_catalogue.runOnce(QStringLiteral("saveCategory"), [&] {
        // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters
        // are copied into the coroutine's frame, while captures would stay in the temporary
        // closure, which is gone once the flow first suspends. The strings are by value for the
        // same reason.
        return [](InventoryController *catalogue, CategoryDirectory *self, QString id, QString name) -> QCoro::Task<> {
            // An empty id means a new category; otherwise the category with that id is renamed.
            // Only the chosen branch of the conditional below is evaluated, so one write is
            // started.
            const bool added = id.isEmpty();
            CatalogueWriter &writer = catalogue->writer();
            const bool ok =
                co_await catalogue->guarded(added ? writer.addCategory(name) : writer.updateCategory(id, name));
            // The writer has logged the failure by now. Without dialogDone the dialog is not told
            // to close, so the typed name can be submitted again.
            if (!ok)
                co_return;
            Q_EMIT self->dialogDone(QStringLiteral("category"));
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                                added ? QStringLiteral("Category created successfully")
                                      : QStringLiteral("Category updated successfully"));
        }(&m_catalogue, this, id, trimmed);
    });
}

void CategoryDirectory::submitSubcategory(const QString &id, const QString &parentId, const QString &name)
{
    // The parent is checked first: with neither, only the parent is asked for.
    if (parentId.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Please select a parent category"));
        return;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Subcategory name is required"));
        return;
    }
    // A key of its own, so a category save still running does not hold back a subcategory save.
    m_catalogue.runOnce(QStringLiteral("saveSubcategory"), [&] {
        return [](InventoryController *catalogue, CategoryDirectory *self, QString id, QString parent,
                  QString name) -> QCoro::Task<> {
            const bool added = id.isEmpty();
            CatalogueWriter &writer = catalogue->writer();
            const bool ok = co_await catalogue->guarded(added ? writer.addSubcategory(parent, name)
                                                              : writer.updateSubcategory(id, parent, name));
            if (!ok)
                co_return;
            Q_EMIT self->dialogDone(QStringLiteral("subcategory"));
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                                added ? QStringLiteral("Subcategory created successfully")
                                      : QStringLiteral("Subcategory updated successfully"));
        }(&m_catalogue, this, id, parentId, trimmed);
    });
}

void CategoryDirectory::confirmDeleteCategory(const QString &id)
{
    // Once per press: a second confirmation while the first delete runs
    // would queue a second delete of the same category.
    m_catalogue.runOnce(QStringLiteral("deleteCategory"), [&] {
        // Deletes have no dialogDone; the row goes when the writer's re-read rebuilds the models.
        return [](InventoryController *catalogue, QString id) -> QCoro::Task<> {
            if (co_await catalogue->guarded(catalogue->writer().deleteCategory(id)))
                showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Deleted"),
                                    QStringLiteral("Category deleted successfully"));
        }(&m_catalogue, id);
    });
}

void CategoryDirectory::confirmDeleteSubcategory(const QString &id)
{
    // The key leaves out the id, so it covers the deletion of any subcategory and not just a
    // repeat for this one.
    m_catalogue.runOnce(QStringLiteral("deleteSubcategory"), [&] {
        return [](InventoryController *catalogue, QString id) -> QCoro::Task<> {
            if (co_await catalogue->guarded(catalogue->writer().deleteSubcategory(id)))
                showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Deleted"),
                                    QStringLiteral("Subcategory deleted successfully"));
        }(&m_catalogue, id);
    });
}
