#pragma once

#include "storage/ListingsTable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

class Controller;
class DesktopScannerController;
class KeyedListModel;
class PosBarcodeIndex;
class PosCart;
class PosRowList;

// How the counter finds a product: the keyboard-wedge scanner and the
// barcode look-up behind it (an in-memory index of the business's barcodes,
// the database while the index catches up), the search of the local
// catalogue, and the price check, which shows a scanned product instead of
// selling it. A product found for the sale is handed on with picked(). Its
// flows run for the counter's page: they end quietly once it has closed.
class PosProductLookup : public QObject
{
    Q_OBJECT

public:
    // `cart`: the sale, whose currency the prices are shown in.
    PosProductLookup(Controller *page, const PosCart &cart);

    // Follows the business's barcodes from now on (needs the database).
    void start();
    // Stops listening to the scanner and lets the barcodes go.
    void close();

    // ---- the scanner ----
    // The wedge scanner listens on this window while the screen is shown.
    void listenOn(QObject *window, QObject *scope);
    DesktopScannerController *scanner() const { return m_scanner; }
    // The in-memory barcode look-up; null until started (or without a database).
    PosBarcodeIndex *barcodeIndex() const { return m_barcodes; }
    void addScanResult(const QString &code);
    QCoro::Task<> addScanResultAsync(QString code);

    // ---- the price check ----
    bool isCheckPriceMode() const { return m_checkPriceMode; }
    void setCheckPriceMode(bool on);
    std::optional<LocalListing> lastChecked() const { return m_lastChecked; }
    // What the price-check card shows; empty when nothing was checked.
    QVariantMap lastCheckedListing() const;
    void clearLastChecked();

    // ---- the search ----
    QString query() const { return m_query; }
    KeyedListModel *resultsModel() const;
    const QList<LocalListing> &resultRows() const { return m_results; }
    bool isSearching() const { return m_isSearching; }
    void search(const QString &query);
    QCoro::Task<> searchAsync(QString query);
    // The result of `listingId` goes to the sale, and the search ends.
    void pickResult(const QString &listingId);

Q_SIGNALS:
    void checkPriceModeChanged();
    void lastCheckedChanged();
    void queryChanged();
    void isSearchingChanged();
    // A product found by a scan or chosen among the results, for the sale.
    void picked(const LocalListing &listing);
    // A scan or a search has finished (tests wait on it).
    void flowFinished();

private:
    void setSearching(bool on);
    QCoro::Task<std::optional<LocalListing>> findByBarcode(QString code);
    QString sellingPriceText(const LocalListing &listing) const;

    QPointer<Controller> m_page;
    const PosCart &m_cart;
    bool m_checkPriceMode = false;
    std::optional<LocalListing> m_lastChecked;
    QString m_query;
    QList<LocalListing> m_results;
    PosRowList *m_resultsModel;
    bool m_isSearching = false;
    DesktopScannerController *m_scanner;
    PosBarcodeIndex *m_barcodes = nullptr;
};
