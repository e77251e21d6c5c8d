#include "inventory/CatalogueWriter.h"

#include "inventory/CatalogueRules.h"
#include "inventory/InventoryController.h"
#include "net/SessionManager.h"
#include "sync/LocalRepository.h"

#include <QDebug>

namespace {

void debugLine(const char *what, const std::exception &error)
{
    qDebug().noquote() << QLatin1String(what) + QString::fromUtf8(error.what());
}

} // namespace

QCoro::Task<bool> CatalogueWriter::addCategory(QString name)
{
    try {
        CategoriesCompanion values;
        values.id = QString();
        values.businessId = SessionManager::getBusinessId();
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await m_catalogue.guarded(m_catalogue.repository().createCategory(values));
        co_await m_catalogue.fetchCategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error adding category: ", error);
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::updateCategory(QString id, QString name)
{
    try {
        CategoriesCompanion values;
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await m_catalogue.guarded(m_catalogue.repository().updateCategory(id, values));
        co_await m_catalogue.fetchCategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error updating category: ", error);
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::deleteCategory(QString id)
{
    try {
        co_await m_catalogue.guarded(m_catalogue.repository().deleteCategory(id));
        co_await m_catalogue.fetchCategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error deleting category: ", error);
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::addSubcategory(QString categoryId, QString name)
{
    try {
        SubcategoriesCompanion values;
        values.id = QString();
        values.businessId = SessionManager::getBusinessId();
        values.categoryId = categoryId;
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await m_catalogue.guarded(m_catalogue.repository().createSubcategory(values));
        co_await m_catalogue.fetchSubcategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error adding subcategory: ", error);
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::updateSubcategory(QString id, QString categoryId, QString name)
{
    try {
        SubcategoriesCompanion values;
        values.categoryId = categoryId;
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await m_catalogue.guarded(m_catalogue.repository().updateSubcategory(id, values));
        co_await m_catalogue.fetchSubcategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error updating subcategory: ", error);
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::deleteSubcategory(QString id)
{
    try {
        co_await m_catalogue.guarded(m_catalogue.repository().deleteSubcategory(id));
        co_await m_catalogue.fetchSubcategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error deleting subcategory: ", error);
        co_return false;
    }
}

QCoro::Task<bool> CatalogueWriter::deleteListing(QString id)
{
    try {
        co_await m_catalogue.guarded(m_catalogue.repository().deleteListing(id));
        co_await m_catalogue.fetchListings();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error deleting listing: ", error);
        co_return false;
    }
}
