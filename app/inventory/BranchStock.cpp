/*
 * Builds and edits one row per branch for the listing form, each row a map holding id, name,
 * address, primary mark, tick and quantity. load() gathers branches and stock across several
 * awaits and replaces the rows in one assignment at the end, so readers see the old list until
 * then. Edits by the user copy a row, write it back and set the edited flag; showMoved() changes a
 * figure without setting it. Quantities stay text in the rows and become numbers when
 * selectedStock() or showMoved() reads them.
 */
#include "inventory/BranchStock.h"

#include "api/BusinessApi.h"
#include "inventory/CatalogueRules.h"
#include "inventory/InventoryController.h"
#include "inventory/ListingFormController.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "ui/ToastHelper.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

BranchStock::BranchStock(ListingFormController &form)
    : QObject(&form)
    , m_form(form)
{}

void BranchStock::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    // The isLoadingLocations property notifies through changed(), so this signal is needed beside
    // loadingChanged() for its bindings to update.
    Q_EMIT changed();
    Q_EMIT loadingChanged();
}

bool BranchStock::anySelected() const
{
    for (const QVariant &row : m_rows) {
        if (row.toMap().value(QStringLiteral("selected")).toBool())
            return true;
    }
    return false;
}

QJsonArray BranchStock::selectedStock() const
{
    QJsonArray stocks;
    for (const QVariant &r : m_rows) {
        const QVariantMap row = r.toMap();
        if (!row.value(QStringLiteral("selected")).toBool())
            continue;
        bool ok = false;
        // Text that is no whole number is sent as 0: " 12 " gives 12, while "" and "2.5" give 0.
        const qint64 quantity = row.value(QStringLiteral("qty")).toString().trimmed().toLongLong(&ok);
        stocks.append(QJsonObject{{"location_id", row.value(QStringLiteral("location_id")).toString()},
                                  {"quantity", ok ? quantity : 0},
                                  {"is_available", true}});
    }
    return stocks;
}

QVariantList BranchStock::choices() const
{
    QVariantList list;
    for (const QVariant &r : m_rows) {
        const QVariantMap row = r.toMap();
        list.append(QVariantMap{{"value", row.value(QStringLiteral("location_id"))},
                                {"name", row.value(QStringLiteral("name"))},
                                {"subtitle", row.value(QStringLiteral("address"))}});
    }
    return list;
}

QString BranchStock::defaultBranch() const
{
    // Holds the first ticked row while the search for a primary one goes on; a primary row wins
    // even when unticked. With A unticked, B ticked and C primary the answer is C; without C it is
    // B; with nothing ticked it is A. No rows give an empty string.
    QString branch;
    for (const QVariant &r : m_rows) {
        const QVariantMap row = r.toMap();
        if (row.value(QStringLiteral("is_primary")).toBool())
            return row.value(QStringLiteral("location_id")).toString();
        if (branch.isEmpty() && row.value(QStringLiteral("selected")).toBool())
            branch = row.value(QStringLiteral("location_id")).toString();
    }
    if (branch.isEmpty() && !m_rows.isEmpty())
        branch = m_rows.first().toMap().value(QStringLiteral("location_id")).toString();
    return branch;
}

void BranchStock::showMoved(const QString &locationId, qint64 delta)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QVariantMap row = m_rows.at(i).toMap();
        // The empty id is refused first, as it would otherwise match a row whose own location_id
        // is empty.
        if (locationId.isEmpty() || row.value(QStringLiteral("location_id")).toString() != locationId
            || !row.value(QStringLiteral("selected")).toBool())
            continue;
        const qint64 shown = row.value(QStringLiteral("qty")).toString().trimmed().toLongLong();
        // Never shows less than 0: a row at 3 with a delta of -5 becomes 0. Text that does not
        // parse counts as 0, so a delta of 4 then shows 4.
        row.insert(QStringLiteral("qty"), QString::number(std::max<qint64>(0, shown + delta)));
        m_rows[i] = row;
        Q_EMIT changed();
    }
}

QCoro::Task<> BranchStock::load()
{
    // The callback can outlive the form across the awaits below, so it holds QPointers, which turn
    // null on destruction, and it leaves a closed page alone.
    BusyScope busy([self = QPointer<BranchStock>(this), page = QPointer<Controller>(&m_form)](bool on) {
        if (self && page && !page->isClosed())
            self->setLoading(on);
    });
    const std::optional<LocalListing> &existing = m_form.existingListing();
    try {
        QList<QVariantMap> branches;
        // Without the backend's list the local branches below stand in.
        const ApiResult<QVariantList> listed = co_await m_form.guarded(BusinessApi::locations());
        for (const QVariant &branch : listed.value())
            branches.append(branch.toMap());
        if (branches.isEmpty()) {
            InventoryController *catalogue = m_form.catalogue();
            AppDatabase *db = catalogue ? catalogue->database() : nullptr;
            if (db) {
                const auto rows =
                    co_await m_form.guarded(db->get(db->locations().ofBusiness(SessionManager::getBusinessId())));
                for (const LocalLocation &row : rows)
                    branches.append({{"id", row.id},
                                     {"name", row.name},
                                     {"address", row.address.value_or(QString())},
                                     {"is_primary", false}});
            }
        }

        // Stock entries keyed by branch id as text, to match the id strings of the rows; a second
        // entry for the same branch replaces the first.
        QHash<QString, QJsonObject> stock;
        if (existing) {
            const auto enter = [&stock](const QJsonArray &entries) {
                for (const QJsonValue &value : entries) {
                    const QJsonObject object = value.toObject();
                    // Entries that are not objects or carry no location_id are skipped. Going
                    // through toVariant() lets a numeric id such as 7 match the text "7".
                    if (value.isObject() && object.contains(QStringLiteral("location_id")))
                        stock.insert(object.value(QStringLiteral("location_id")).toVariant().toString(), object);
                }
            };
            if (existing->storeStocks && !existing->storeStocks->isEmpty()) {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(existing->storeStocks->toUtf8(), &error);
                if (error.error != QJsonParseError::NoError)
                    qDebug().noquote() << QStringLiteral("Error parsing local storeStocks: ") + error.errorString();
                else
                    enter(doc.array());
            }
            // The backend is asked only when the local copy gave no usable entry: absent, empty,
            // unparsable or without location ids.
            if (stock.isEmpty()) {
                const ApiResult<QVariantMap> listing = co_await m_form.guarded(BusinessApi::listing(existing->id));
                const QVariant stocks = listing.value().value(QStringLiteral("store_stocks"));
                if (stocks.typeId() == QMetaType::QVariantList)
                    enter(QJsonArray::fromVariantList(stocks.toList()));
            }
        }

        // The total over all branches, used below when no entry per branch was found. A negative
        // result is raised to 0: 10 bought and 12 sold gives 0, not -2.
        const qint64 available = existing
            ? std::max<qint64>(
                0,
                CatalogueRules::stockOf(existing->storeStocks, existing->totalQuantityBought, existing->totalSoldSoFar))
            : 0;
        QVariantList rows;
        for (const QVariantMap &branch : branches) {
            const QString id = branch.value(QStringLiteral("id")).toString();
            const bool primary = branch.value(QStringLiteral("is_primary")).toBool();
            QString address = branch.value(QStringLiteral("formatted_address")).toString();
            if (address.isEmpty())
                address = branch.value(QStringLiteral("address")).toString();
            QString name = branch.value(QStringLiteral("name")).toString();
            bool selected = false;
            qint64 quantity = 0;
            // With entries at hand, a branch is ticked exactly when it has one. Without them, or
            // for a new listing, the tick goes to a primary branch or to the sole one.
            if (existing && !stock.isEmpty()) {
                selected = stock.contains(id);
                quantity = selected ? CatalogueRules::quantityOf(stock.value(id).value(QStringLiteral("quantity"))) : 0;
            } else {
                selected = primary || branches.size() == 1;
                quantity = existing ? available : 0;
            }
            rows.append(QVariantMap{{"location_id", id},
                                    {"name", name.isEmpty() ? QStringLiteral("Store") : name},
                                    {"address", address},
                                    {"is_primary", primary},
                                    {"selected", selected},
                                    {"qty", QString::number(quantity)}});
        }
        bool anySelected = false;
        for (const QVariant &row : rows)
            anySelected = anySelected || row.toMap().value(QStringLiteral("selected")).toBool();
        // Keeps the rule of at least one tick. It is needed when the entries name only branches
        // missing from the list, or when two or more local branches are used, as those are all
        // marked not primary.
        if (!rows.isEmpty() && !anySelected) {
            QVariantMap first = rows.first().toMap();
            first.insert(QStringLiteral("selected"), true);
            rows[0] = first;
        }
        m_rows = rows;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        // The rows are assigned after the last await, so an exception before that leaves the
        // earlier ones in place.
        qDebug().noquote() << QStringLiteral("Error loading store locations: ") + QString::fromUtf8(error.what());
    }
}

void BranchStock::toggleLocationSelection(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    QVariantMap row = m_rows.at(index).toMap();
    if (row.value(QStringLiteral("selected")).toBool()) {
        int selected = 0;
        for (const QVariant &r : std::as_const(m_rows))
            selected += r.toMap().value(QStringLiteral("selected")).toBool() ? 1 : 0;
        // The last tick cannot be removed: the return comes before the row or the edited flag is
        // touched.
        if (selected == 1) {
            ToastHelper::showNotice(ToastHelper::Kind::Warning, QStringLiteral("Location Required"),
                                    QStringLiteral("All listings must have at least one assigned store location."));
            Q_EMIT changed(); // the box shows the row ticked again
            return;
        }
    }
    row.insert(QStringLiteral("selected"), !row.value(QStringLiteral("selected")).toBool());
    m_rows[index] = row;
    m_edited = true;
    Q_EMIT changed();
}

void BranchStock::setLocationQuantity(int index, const QString &text)
{
    if (index < 0 || index >= m_rows.size())
        return;
    QVariantMap row = m_rows.at(index).toMap();
    // Writing back the text already shown must not count as an edit.
    if (row.value(QStringLiteral("qty")).toString() == text)
        return;
    row.insert(QStringLiteral("qty"), text);
    m_rows[index] = row;
    // No changed() follows, unlike after a toggle, so views bound to storeLocations are not told
    // of each new text.
    m_edited = true;
}
