#pragma once

#include "core/KeyedListModel.h"
#include "core/ListSync.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "ui/Controller.h"

#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>

// The open business's rows of one table (its staff, its branches) shown as
// cards of a keyed list model: followed live while the directory is shown,
// read again on demand, and each time brought to the model without a reset.
template<class Table, class Row>
class DirectoryRows
{
public:
    DirectoryRows(KeyedListModel *model, std::function<QVariantMap(const Row &)> card)
        : m_model(model)
        , m_card(std::move(card))
    {}

    // Follows the rows as the database changes, for as long as `context` lives or until stop().
    void follow(QObject *context)
    {
        auto *db = Services::find<AppDatabase>();
        if (!db)
            return;
        auto watch = db->watch(Table::instance().ofBusiness(SessionManager::getBusinessId()));
        auto *live = watch.get();
        QObject::connect(live, &storage::QueryWatch::updated, context, [this, live] { show(live->value()); });
        m_watch = std::move(watch);
    }
    void stop() { m_watch.reset(); }

    // Reads the rows again for the page of `owner`.
    QCoro::Task<> reload(Controller &owner)
    {
        auto *db = Services::find<AppDatabase>();
        if (!db)
            co_return;
        show(co_await owner.guarded(db->get(Table::instance().ofBusiness(SessionManager::getBusinessId()))));
    }

    // Shows these rows, each as its card.
    void show(const QList<Row> &rows)
    {
        m_rows = rows;
        QList<QVariantMap> cards;
        for (const Row &row : m_rows)
            cards << m_card(row);
        syncRows(*m_model, cards, QStringLiteral("id"));
    }

    const QList<Row> &rows() const { return m_rows; }
    // The row shown with this id, or null.
    const Row *find(const QString &id) const
    {
        for (const Row &row : m_rows) {
            if (row.id == id)
                return &row;
        }
        return nullptr;
    }

private:
    KeyedListModel *m_model;
    std::function<QVariantMap(const Row &)> m_card;
    QList<Row> m_rows;
    std::unique_ptr<storage::QueryWatch> m_watch;
};
