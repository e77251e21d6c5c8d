/*
 * Turns typed text or a scanned code into a listing. A search fills m_results and the row model
 * together, and acting on a row looks its id up in m_results and emits picked(). A scan asks the
 * in-memory barcode index first and the listings table second, then emits picked() or, in
 * price-check mode, keeps the listing for the card. The index exists only after start(); without
 * it scans read the database. Database waits go through the page's guarded(), and caught errors
 * end in a log line or a notice.
 */
#include "pos/PosProductLookup.h"

#include "core/KeyedListModel.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "pos/DesktopScannerController.h"
#include "pos/PosBarcodeIndex.h"
#include "pos/PosCart.h"
#include "pos/PosCustomerChoice.h"
#include "pos/PosParts.h"
#include "storage/AppDatabase.h"
#include "ui/Controller.h"

#include <QDebug>
#include <QQuickItem>
#include <QWindow>

#include <stdexcept>

PosProductLookup::PosProductLookup(Controller *page, const PosCart &cart)
    : QObject(page)
    , m_page(page)
    , m_cart(cart)
    , m_resultsModel(new PosRowList(QStringLiteral("id"),
                                    {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("subtitle")}, this))
    , m_scanner(new DesktopScannerController(this))
{
    connect(m_scanner, &DesktopScannerController::scanned, this, &PosProductLookup::addScanResult);
    // The key a row emits is its "id" field, as named in the model above, which is what
    // pickResult() compares.
    connect(m_resultsModel, &PosRowList::acted, this, &PosProductLookup::pickResult);
}

KeyedListModel *PosProductLookup::resultsModel() const { return m_resultsModel; }

QString PosProductLookup::sellingPriceText(const LocalListing &listing) const
{
    // The text carries the cart's currency at the time of the call, so texts already in the result
    // rows keep the old currency until the next search.
    return m_cart.money(Money::fromStoredMinor(listing.sellingPrice).minor()).counter();
}

void PosProductLookup::start()
{
    auto *found = Services::find<AppDatabase>();
    // m_barcodes then stays null, which close() and findByBarcode() both allow for.
    if (!found)
        return;
    // Scans read the business's barcodes from memory, kept in step with the
    // listings table, instead of waiting for the database thread each time.
    m_barcodes = new PosBarcodeIndex(found, this);
    m_barcodes->open(SessionManager::getBusinessId());
    // With the index as context object the connection ends when the index is destroyed, so the
    // captured pointer is not used after that. The business id is read when the signal arrives,
    // since a new token may belong to another business.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, m_barcodes,
            [index = m_barcodes] { index->open(SessionManager::getBusinessId()); });
    connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, m_barcodes,
            [index = m_barcodes] { index->open(QString()); });
}

void PosProductLookup::close()
{
    m_scanner->listenOn(nullptr);
    // The catalogue's barcodes are not kept in memory for a closed counter.
    if (m_barcodes)
        m_barcodes->open(QString());
}

void PosProductLookup::listenOn(QObject *window, QObject *scope)
{
    // An object that is not a QWindow casts to null, the same value close() passes to stop
    // listening.
    m_scanner->listenOn(qobject_cast<QWindow *>(window), qobject_cast<QQuickItem *>(scope));
}

// ---- the price check ----

void PosProductLookup::setCheckPriceMode(bool on)
{
    // Leaving the mode also drops the checked listing, so no price from an earlier check stays on
    // the card.
    assignAndNotify(this, m_checkPriceMode, on, &PosProductLookup::checkPriceModeChanged);
    if (!on)
        clearLastChecked();
}

void PosProductLookup::clearLastChecked()
{
    if (!m_lastChecked)
        return;
    m_lastChecked.reset();
    Q_EMIT lastCheckedChanged();
}

QVariantMap PosProductLookup::lastCheckedListing() const
{
    if (!m_lastChecked)
        return {};
    const LocalListing &l = *m_lastChecked;
    return {{QStringLiteral("id"), l.id},
            {QStringLiteral("name"), l.name},
            {QStringLiteral("brand"), l.brand.value_or(QString())},
            {QStringLiteral("model"), l.model.value_or(QString())},
            {QStringLiteral("item_type"), l.itemType},
            {QStringLiteral("has_barcode"), l.barcode.has_value()},
            {QStringLiteral("barcode"), l.barcode.value_or(QString())},
            {QStringLiteral("description"), l.description.value_or(QString())},
            {QStringLiteral("price_text"), sellingPriceText(l)},
            // The price-check card always asks the network for the picture.
            {QStringLiteral("picture"), PosParts::firstPicture(l.mediaUrls)}};
}

// ---- the search ----

void PosProductLookup::setSearching(bool on)
{
    assignAndNotify(this, m_isSearching, on, &PosProductLookup::isSearchingChanged);
}

void PosProductLookup::search(const QString &query)
{
    m_page->launch(searchAsync(query), QStringLiteral("Search listings error"));
}

QCoro::Task<> PosProductLookup::searchAsync(QString query)
{
    // The text is kept untrimmed and before any wait, because the comparison after the query uses
    // it to spot an outdated search. If "ri" answers after "rice" was typed, m_query is "rice" and
    // the rows for "ri" are dropped.
    assignAndNotify(this, m_query, query, &PosProductLookup::queryChanged);
    const QString q = query.trimmed();
    // A blank query needs no database. An older search still waiting finds m_query changed and
    // cannot fill the emptied list again.
    if (q.isEmpty()) {
        m_results.clear();
        m_resultsModel->replaceAll({});
        setSearching(false);
        Q_EMIT flowFinished();
        co_return;
    }
    BusyScope searching(PosParts::busy(m_page.data(), this, &PosProductLookup::setSearching));
    try {
        AppDatabase *db = PosParts::database();
        const auto &t = db->listings();
        // "rice" becomes "%rice%" and matches anywhere in the name, brand or model, while a
        // barcode has to equal the whole trimmed text.
        const QString pattern = u'%' + q + u'%';
        // LIKE keeps "%" and "_" of the query as patterns, as the search box
        // always has; the values are bound, never spliced.
        const storage::Expr matches = storage::Expr(t.name.qualifiedName() + QStringLiteral(" LIKE ?"), {pattern})
            || t.barcode == q || storage::Expr(t.brand.qualifiedName() + QStringLiteral(" LIKE ?"), {pattern})
            || storage::Expr(t.model.qualifiedName() + QStringLiteral(" LIKE ?"), {pattern});
        const QList<LocalListing> rows =
            co_await m_page->guarded(db->get(t.ofBusiness(SessionManager::getBusinessId()).where(matches)));
        // A later keystroke's search may have finished first; its text wins.
        if (m_query == query) {
            m_results = rows;
            QList<QVariantMap> records;
            for (const LocalListing &row : rows) {
                records.append({{QStringLiteral("id"), row.id},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("subtitle"),
                                 row.brand.value_or(QString()) + u' ' + row.model.value_or(QString())
                                     + QStringLiteral(" • ") + sellingPriceText(row)}});
            }
            m_resultsModel->replaceAll(records);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Search listings error: ") + QString::fromUtf8(e.what());
    }
    // Sent after a caught failure too, in which case the previous results stay in place.
    Q_EMIT flowFinished();
}

void PosProductLookup::pickResult(const QString &listingId)
{
    for (const LocalListing &row : std::as_const(m_results)) {
        if (row.id == listingId) {
            // Copied because `row` refers into m_results, which the blank search below clears. An
            // id no longer among the results does nothing.
            const LocalListing chosen = row;
            Q_EMIT picked(chosen);
            search(QString());
            return;
        }
    }
}

// ---- scans ----

QCoro::Task<std::optional<LocalListing>> PosProductLookup::findByBarcode(QString code)
{
    AppDatabase *db = PosParts::database();
    const QString business = SessionManager::getBusinessId();
    std::optional<QList<LocalListing>> indexed;
    // The index was built on the database found by start(); if another one is registered now, its
    // rows do not count.
    if (m_barcodes && m_barcodes->database() == db) {
        // No value means the index cannot answer yet; an empty list is an answer, that no listing
        // has this code, and saves the query.
        indexed = m_barcodes->find(code, business);
        // Reads this business's rows if the index follows another one (or
        // none, since the counter closed); otherwise changes nothing.
        if (!indexed)
            m_barcodes->open(business);
    }
    QList<LocalListing> rows;
    if (indexed) {
        rows = std::move(*indexed);
    } else {
        // The index is still reading, has a change to catch up with, or
        // follows another business: the database answers after every commit.
        const auto &t = db->listings();
        // Two rows are enough to tell a unique barcode from a shared one.
        rows = co_await m_page->guarded(db->get(t.ofBusiness(business).where(t.barcode == code).limit(2)));
    }
    // A shared barcode is raised as an error instead of selling whichever row came first.
    if (rows.size() > 1)
        throw std::runtime_error(
            QStringLiteral("More than one listing has the barcode \"%1\"").arg(code).toStdString());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.constFirst();
}

void PosProductLookup::addScanResult(const QString &code)
{
    m_page->launch(addScanResultAsync(code), QStringLiteral("Scan"));
}

QCoro::Task<> PosProductLookup::addScanResultAsync(QString code)
{
    const QString trimmed = code.trimmed();
    // A blank code ends without a notice and without flowFinished().
    if (trimmed.isEmpty())
        co_return;
    // Read once before the wait, so switching the mode during the look-up does not turn this price
    // check into a sale or the reverse.
    const bool checking = m_checkPriceMode;
    // Cleared before the look-up, so a code that is not found does not leave the previous
    // product's price on the card.
    if (checking)
        clearLastChecked();
    try {
        const std::optional<LocalListing> found = co_await findByBarcode(trimmed);
        if (!found) {
            PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Product Not Found"),
                             QStringLiteral("No listing found for barcode \"%1\"").arg(trimmed), 3);
        } else if (checking) {
            m_lastChecked = *found;
            Q_EMIT lastCheckedChanged();
        } else {
            Q_EMIT picked(*found);
        }
    } catch (const std::exception &e) {
        // Covers a missing database, a shared barcode and a failed query alike; only the opening
        // words depend on the mode.
        PosParts::notify(
            ToastHelper::Kind::Error, QStringLiteral("Error"),
            (checking ? QStringLiteral("Failed to check product price: ") : QStringLiteral("Scan lookup failed: "))
                + QString::fromUtf8(e.what()));
    }
    Q_EMIT flowFinished();
}
