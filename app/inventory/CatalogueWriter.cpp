/*
 * Turns each catalogue edit into one repository write followed by a fresh read of the table it
 * touched, and answers with a bool where the write or the read raises. The public methods fill a
 * companion or take an id, then pass the write to written() as a function, along with the matching
 * fetch method of the controller and a log prefix. That fetch replaces the controller's list and
 * rebuilds what is shown from it, so a caller that gets true already sees the new rows.
 */
#include "inventory/CatalogueWriter.h"

#include "inventory/CatalogueRules.h"
#include "inventory/InventoryController.h"
#include "net/SessionManager.h"
#include "sync/LocalRepository.h"

#include <QDebug>

// The write arrives as a function, not a started task, so that repository(), which throws without
// a database, is called inside the try and also ends as false. `write` is taken by value: it lives
// in this coroutine's frame, and with it the captures that a suspended lambda coroutine still
// reads.
QCoro::Task<bool> CatalogueWriter::written(std::function<QCoro::Task<>(LocalRepository &)> write,
                                           QCoro::Task<> (InventoryController::*reread)(), const char *failure)
{
    try {
        co_await m_catalogue.guarded(write(m_catalogue.repository()));
        co_await (m_catalogue.*reread)();
        co_return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QLatin1String(failure) + QString::fromUtf8(error.what());
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::addCategory(QString name)
{
    CategoriesCompanion values;
    values.id = QString();
    values.businessId = SessionManager::getBusinessId();
    values.name = name;
    values.slug = CatalogueRules::slugOf(name);
    // Awaiting inside the lambda drops any result of the create, which leaves the plain Task<>
    // that written() takes.
    return written([values](LocalRepository &repo) -> QCoro::Task<> { co_await repo.createCategory(values); },
                   &InventoryController::fetchCategories, "Error adding category: ");
}

QCoro::Task<bool> CatalogueWriter::updateCategory(QString id, QString name)
{
    CategoriesCompanion values;
    values.name = name;
    // The slug follows every rename: "Home & Garden" gives "home-garden", the blank, "&" and blank
    // being one run.
    values.slug = CatalogueRules::slugOf(name);
    return written([id, values](LocalRepository &repo) { return repo.updateCategory(id, values); },
                   &InventoryController::fetchCategories, "Error updating category: ");
}

QCoro::Task<bool> CatalogueWriter::deleteCategory(QString id)
{
    return written([id](LocalRepository &repo) { return repo.deleteCategory(id); },
                   &InventoryController::fetchCategories, "Error deleting category: ");
}

QCoro::Task<bool> CatalogueWriter::addSubcategory(QString categoryId, QString name)
{
    SubcategoriesCompanion values;
    values.id = QString();
    values.businessId = SessionManager::getBusinessId();
    values.categoryId = categoryId;
    values.name = name;
    values.slug = CatalogueRules::slugOf(name);
    return written([values](LocalRepository &repo) -> QCoro::Task<> { co_await repo.createSubcategory(values); },
                   &InventoryController::fetchSubcategories, "Error adding subcategory: ");
}

QCoro::Task<bool> CatalogueWriter::updateSubcategory(QString id, QString categoryId, QString name)
{
    SubcategoriesCompanion values;
    // The parent is written along with the name, so an edit can move the subcategory to another
    // category.
    values.categoryId = categoryId;
    values.name = name;
    values.slug = CatalogueRules::slugOf(name);
    return written([id, values](LocalRepository &repo) { return repo.updateSubcategory(id, values); },
                   &InventoryController::fetchSubcategories, "Error updating subcategory: ");
}

QCoro::Task<bool> CatalogueWriter::deleteSubcategory(QString id)
{
    return written([id](LocalRepository &repo) { return repo.deleteSubcategory(id); },
                   &InventoryController::fetchSubcategories, "Error deleting subcategory: ");
}

QCoro::Task<bool> CatalogueWriter::deleteListing(QString id)
{
    return written([id](LocalRepository &repo) { return repo.deleteListing(id); }, &InventoryController::fetchListings,
                   "Error deleting listing: ");
}
