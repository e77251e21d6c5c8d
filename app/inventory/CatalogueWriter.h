#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class InventoryController;
class LocalRepository;

// The catalogue's writes that several panels share: categories and
// subcategories (their tabs and dialogs) and the deletion of a listing (the
// listings tab). Each goes through the local repository, which queues it for
// the backend, then reads its table again; each answers whether it was
// written, failures logged. The flows run for the catalogue's controller.
class CatalogueWriter
{
public:
    explicit CatalogueWriter(InventoryController &catalogue)
        : m_catalogue(catalogue)
    {}

    QCoro::Task<bool> addCategory(QString name);
    QCoro::Task<bool> updateCategory(QString id, QString name);
    QCoro::Task<bool> deleteCategory(QString id);
    QCoro::Task<bool> addSubcategory(QString categoryId, QString name);
    QCoro::Task<bool> updateSubcategory(QString id, QString categoryId, QString name);
    QCoro::Task<bool> deleteSubcategory(QString id);
    QCoro::Task<bool> deleteListing(QString id);

private:
    // Runs one write on the repository, then reads its table again; false
    // (the failure logged after `failure`) when either raised.
    QCoro::Task<bool> written(std::function<QCoro::Task<>(LocalRepository &)> write,
                              QCoro::Task<> (InventoryController::*reread)(), const char *failure);

    InventoryController &m_catalogue;
};
