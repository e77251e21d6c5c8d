#include "pos/PosScannerController.h"

#include "business/BusinessSettingsSource.h"
#include "core/Async.h"
#include "core/Clock.h"
#include "core/KeyedListModel.h"
#include "core/MinorUnits.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "inventory/InventoryRouteNames.h"
#include "net/SessionManager.h"
#include "pos/DesktopScannerController.h"
#include "pos/PosBarcodeIndex.h"
#include "pos/PosCheckoutService.h"
#include "pos/ReceiptPrinterService.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QCoroSignal>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QUrl>
#include <QUuid>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

// Sets an input of the cart's prices (the mode, the affiliate code) and
// prices the cart again. When the cart refuses its new prices the input goes
// back, and its control hears the value it must show again.
template<class T, class Reprice, class Changed>
void changeAndReprice(T &field, const T &value, Reprice reprice, Changed changed)
{
    const T before = field;
    field = value;
    if (!reprice()) {
        field = before;
        changed();
        return;
    }
    if (before != value)
        changed();
}

enum NoticeKind { ErrorNotice, SuccessNotice, InfoNotice, CartNotice };

// The first picture of a listing: the first entry of its media list when that
// is a non-empty text; anything else means no picture.
QString firstPicture(const QString &mediaUrls)
{
    const QJsonDocument document = QJsonDocument::fromJson(mediaUrls.toUtf8());
    if (!document.isArray() || document.array().isEmpty())
        return {};
    const QJsonValue first = document.array().first();
    return first.isString() ? first.toString() : QString();
}

bool isRemote(const QString &picture)
{
    return picture.startsWith(QLatin1String("http"));
}

QString pictureSource(const QString &picture)
{
    if (picture.isEmpty())
        return {};
    return isRemote(picture) ? picture : QUrl::fromLocalFile(picture).toString();
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QCoro::Task<> pushQueue(SyncEngineService *engine)
{
    co_await engine->processSyncQueue();
}

} // namespace

PosScannerController::PosScannerController(QObject *parent)
    : Controller(parent)
    , m_cartModel(new KeyedListModel(QStringLiteral("listing_id"),
                                     {QStringLiteral("listing_id"), QStringLiteral("name"), QStringLiteral("item_type"),
                                      QStringLiteral("quantity"), QStringLiteral("unit_price"),
                                      QStringLiteral("unit_price_text"), QStringLiteral("line_total_text"),
                                      QStringLiteral("below_cost_text"), QStringLiteral("picture"),
                                      QStringLiteral("picture_remote")},
                                     this))
    , m_searchModel(new PosRowList(QStringLiteral("id"),
                                   {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("subtitle")}, this))
    , m_customers(new PosCustomerChoice(this))
    , m_scanner(new DesktopScannerController(this))
    , m_uuid([] { return QUuid::createUuid(); })
{
    connect(m_scanner, &DesktopScannerController::scanned, this, &PosScannerController::addScanResult);
    connect(m_searchModel, &PosRowList::acted, this, &PosScannerController::addSearchResult);
    // The customer's part speaks through the counter's own signals, which
    // the screen binds to.
    connect(m_customers, &PosCustomerChoice::selectedChanged, this, [this] {
        Q_EMIT selectedCustomerChanged();
        repriceVoucher();
    });
    connect(m_customers, &PosCustomerChoice::queryChanged, this, &PosScannerController::customerQueryChanged);
    connect(m_customers, &PosCustomerChoice::isSearchingChanged, this,
            &PosScannerController::isSearchingCustomersChanged);
    connect(m_customers, &PosCustomerChoice::isSearchingUsersChanged, this,
            &PosScannerController::isSearchingUsersChanged);
    connect(m_customers, &PosCustomerChoice::isLinkingUserChanged, this, &PosScannerController::isLinkingUserChanged);
    connect(m_customers, &PosCustomerChoice::linkFinished, this, &PosScannerController::linkFinished);
    connect(m_customers, &PosCustomerChoice::flowFinished, this, &PosScannerController::flowFinished);
}

PosScannerController::~PosScannerController() = default;

PosScannerController *PosScannerController::obtain()
{
    if (auto *registered = Services::find<PosScannerController>())
        return registered;
    // Owned by the business home it serves (QML leaves it alone when the
    // tab's view goes).
    auto *made = new PosScannerController(Services::find<BusinessContext>());
    Services::add<PosScannerController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->start();
    return made;
}

void PosScannerController::start()
{
    if (m_started)
        return;
    m_started = true;
    init();
}

void PosScannerController::init()
{
    launch(loadLocations(), QStringLiteral("Load locations error"));
    followSettings();
    followBarcodes();
}

void PosScannerController::followBarcodes()
{
    auto *database = Services::find<AppDatabase>();
    if (!database)
        return;
    // Scans read the business's barcodes from memory, kept in step with the
    // listings table, instead of waiting for the database thread each time.
    m_barcodes = new PosBarcodeIndex(database, this);
    m_barcodes->open(SessionManager::getBusinessId());
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, m_barcodes,
            [index = m_barcodes] { index->open(SessionManager::getBusinessId()); });
    connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, m_barcodes,
            [index = m_barcodes] { index->open(QString()); });
}

void PosScannerController::close()
{
    m_scanner->listenOn(nullptr);
    // The catalogue's barcodes are not kept in memory for a closed counter.
    if (m_barcodes)
        m_barcodes->open(QString());
    if (m_saveOfferOpen)
        Q_EMIT saveOfferAnswered(false);
}

void PosScannerController::followSettings()
{
    // Asking for the settings makes them load from the backend in the
    // background, which stores them on this device. The counter itself sells
    // only on what was stored: defaults standing in for settings that never
    // arrived would tax and discount the sale wrongly, and the backend would
    // refuse it long after the customer left.
    BusinessSettingsSource::obtain();
    if (auto *database = Services::find<AppDatabase>()) {
        connect(database, &AppDatabase::tablesChanged, this, [this](const QStringList &tables) {
            if (tables.contains(QStringLiteral("business_settings")) && !isClosed())
                launch(loadStoredSettings(), QStringLiteral("Load settings error"));
        });
    }
    // A switch of business brings another business's settings.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this] {
        if (!isClosed())
            launch(loadStoredSettings(), QStringLiteral("Load settings error"));
    });
    launch(loadStoredSettings(), QStringLiteral("Load settings error"));
}

QCoro::Task<> PosScannerController::loadStoredSettings()
{
    try {
        AppDatabase *database = db();
        const auto &t = database->businessSettings();
        const auto row = co_await guarded(
                database->getFirst(t.select().where(t.id == SessionManager::getBusinessId())));
        // Settings count as stored once the voucher rules came with them: a
        // row written before they were kept says nothing about vouchers.
        const bool known = row && row->enableVouchers && row->voucherMaxUsagePercentage;
        const QString currency =
                known && row->defaultCurrency && !row->defaultCurrency->isEmpty() ? *row->defaultCurrency
                                                                                 : QStringLiteral("NGN");
        const bool otherCurrency = currency != m_cart.currency();
        m_cart.setCurrency(currency);
        m_voucherRules.limitText = known ? QString::number(*row->voucherMaxUsagePercentage) : QStringLiteral("0");
        m_voucherRules.enabled = known && *row->enableVouchers;
        const bool knownChanged = m_voucherRules.known != known;
        m_voucherRules.known = known;
        if (knownChanged)
            Q_EMIT settingsKnownChanged();
        const double vatRate = known ? row->vatPercentage.value_or(0.0) : 0.0;
        const bool vatChanged = m_cart.vatRate() != vatRate;
        m_cart.setVatRate(vatRate);
        if (vatChanged)
            Q_EMIT vatRateChanged();
        if (otherCurrency)
            Q_EMIT currencyChanged();
        repriceVoucher();
        refreshCart();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Load settings error: ") + QString::fromUtf8(e.what());
    }
}

AppDatabase *PosScannerController::db() const
{
    auto *database = Services::find<AppDatabase>();
    if (!database)
        throw std::runtime_error("No local database");
    return database;
}

void PosScannerController::notify(int kind, const QString &title, const QString &message, int seconds)
{
    ToastHelper::Kind preset = ToastHelper::Kind::Error;
    if (kind == SuccessNotice || kind == CartNotice)
        preset = ToastHelper::Kind::Success;
    else if (kind == InfoNotice)
        preset = ToastHelper::Kind::Info;
    ToastHelper::Options options = ToastHelper::preset(preset);
    options.duration = std::chrono::seconds(seconds);
    ToastHelper::show(title, message, options);
}

// ---- settings and figures ----

QString PosScannerController::currency() const { return m_cart.currency(); }

QString PosScannerController::currencySymbol() const { return Money(0, currency()).symbol(); }

QString PosScannerController::money(qint64 minor) const { return m_cart.money(minor).counter(); }

QString PosScannerController::settingsMessage() const
{
    return m_voucherRules.known ? QString() : QStringLiteral("Connect once to load this business's settings");
}

void PosScannerController::repriceVoucher()
{
    m_cart.setVoucher(PosVoucherCheck::voucherFor(m_appliedVoucherCode, m_voucherRules, m_customers->selected()));
    Q_EMIT figuresChanged();
}

void PosScannerController::refuseTooLarge() const
{
    notify(ErrorNotice, QStringLiteral("Amount Too Large"), tooLargeMessage(), 4);
}

QString PosScannerController::tooLargeMessage() const
{
    return QStringLiteral("A line or a sale cannot come to more than ")
        + Money(MinorUnits::kDefaultBound, currency()).grouped() + u'.';
}

QString PosScannerController::figureText(const Money &amount) const
{
    return figures().tooLarge ? QStringLiteral("Too large") : amount.counter();
}

QString PosScannerController::subtotalText() const
{
    return figureText(figures().subtotal);
}

QString PosScannerController::vatLabel() const
{
    return QStringLiteral("VAT: (%1%)").arg(QString::number(vatRate(), 'f', 1));
}

QString PosScannerController::vatText() const
{
    return figureText(figures().vat);
}

QString PosScannerController::discountText() const
{
    return u'-' + figureText(figures().discount);
}

QString PosScannerController::totalText() const
{
    return figureText(figures().total);
}

// ---- cart ----

qint64 PosScannerController::getPriceForListing(const LocalListing &listing) const
{
    if (m_pricingMode == PricingMode::wholesale && listing.wholesalePrice)
        return Money::fromStoredMinor(*listing.wholesalePrice).minor();
    return Money::fromStoredMinor(listing.sellingPrice).minor();
}

QVariantMap PosScannerController::lineRecord(const PosCartItem &line) const
{
    const LocalListing &listing = line.listing;
    QString belowCost;
    if (listing.itemType == QLatin1String("PRODUCT") && listing.costPrice
        && double(line.unitPrice) < *listing.costPrice) {
        belowCost = QStringLiteral("Below cost price (")
            + Money::fromStoredMinor(*listing.costPrice, currency()).counter() + u')';
    }
    const QString picture = firstPicture(listing.mediaUrls);
    const auto lineTotal = MinorUnits::times(line.unitPrice, line.quantity);
    return {{QStringLiteral("listing_id"), listing.id},
            {QStringLiteral("name"), listing.name},
            {QStringLiteral("item_type"), listing.itemType},
            {QStringLiteral("quantity"), line.quantity},
            {QStringLiteral("unit_price"), Money(line.unitPrice).major()},
            {QStringLiteral("unit_price_text"), money(line.unitPrice)},
            {QStringLiteral("line_total_text"), lineTotal ? money(*lineTotal) : QStringLiteral("Too large")},
            {QStringLiteral("below_cost_text"), belowCost},
            {QStringLiteral("picture"), pictureSource(picture)},
            {QStringLiteral("picture_remote"), isRemote(picture)}};
}

void PosScannerController::refreshLine(const QString &listingId)
{
    if (const PosCartItem *line = m_cart.line(listingId))
        m_cartModel->update(lineRecord(*line));
    Q_EMIT figuresChanged();
}

void PosScannerController::refreshCart()
{
    for (const PosCartItem &line : m_cart)
        m_cartModel->update(lineRecord(line));
    Q_EMIT figuresChanged();
}

void PosScannerController::addToCart(const LocalListing &listing)
{
    const bool added = !m_cart.line(listing.id);
    if (!m_cart.add(listing, getPriceForListing(listing))) {
        refuseTooLarge();
        return;
    }
    if (added) {
        m_cartModel->append({lineRecord(m_cart.lines().constLast())});
        Q_EMIT cartChanged();
        Q_EMIT figuresChanged();
    } else {
        refreshLine(listing.id);
    }
    notify(CartNotice, QStringLiteral("Added to Cart"), listing.name + QStringLiteral(" added to checkout cart."));
}

void PosScannerController::incrementQuantity(const QString &listingId)
{
    const PosCartItem *line = m_cart.line(listingId);
    if (!line)
        return;
    if (!m_cart.setQuantity(listingId, line->quantity + 1)) {
        refuseTooLarge();
        return;
    }
    refreshLine(listingId);
}

void PosScannerController::decrementQuantity(const QString &listingId)
{
    const PosCartItem *line = m_cart.line(listingId);
    if (!line)
        return;
    if (line->quantity < 2) {
        removeFromCart(listingId);
        return;
    }
    m_cart.setQuantity(listingId, line->quantity - 1);
    refreshLine(listingId);
}

void PosScannerController::removeFromCart(const QString &listingId)
{
    if (!m_cart.remove(listingId))
        return;
    m_cartModel->removeKey(listingId);
    Q_EMIT cartChanged();
    Q_EMIT figuresChanged();
}

void PosScannerController::clearCart()
{
    if (m_cart.isEmpty())
        return;
    m_cart.clear();
    m_cartModel->replaceAll({});
    Q_EMIT cartChanged();
    Q_EMIT figuresChanged();
}

void PosScannerController::removeSold(const QList<PosCartItem> &sold)
{
    const QStringList gone = m_cart.takeOut(sold);
    for (const PosCartItem &soldLine : sold) {
        if (const PosCartItem *line = m_cart.line(soldLine.listing.id))
            m_cartModel->update(lineRecord(*line));
    }
    for (const QString &listingId : gone)
        m_cartModel->removeKey(listingId);
    if (!gone.isEmpty())
        Q_EMIT cartChanged();
    Q_EMIT figuresChanged();
}

void PosScannerController::updateCustomPrice(const QString &listingId, double price)
{
    if (!(price >= 0) || !std::isfinite(price) || !m_cart.line(listingId))
        return;
    // Past the largest amount a price can hold is refused, not taken as a
    // price of 0.
    const auto checked = Money::checkedFromMajor(price);
    if (!checked || !m_cart.setUnitPrice(listingId, checked->minor())) {
        refuseTooLarge();
        return;
    }
    refreshLine(listingId);
}

bool PosScannerController::applyEditedPrice(const QString &listingId, const QString &typed)
{
    // Read from the decimal text itself: an amount the minor units cannot
    // hold ("1e30") is refused rather than becoming a price of 0.
    const auto price = Money::parse(typed);
    if (!price) {
        // Text that is no number closes the dialog quietly; a number past
        // what a price can hold ("1e17", twenty digits) is told apart.
        bool number = false;
        const double value = typed.trimmed().toDouble(&number);
        if (number && std::isfinite(value) && value > 0)
            refuseTooLarge();
        return false;
    }
    if (price->isNegative())
        return false;
    if (!m_cart.line(listingId))
        return true;
    if (!m_cart.setUnitPrice(listingId, price->minor())) {
        refuseTooLarge();
        return false;
    }
    refreshLine(listingId);
    return true;
}

QString PosScannerController::unitPriceText(const QString &listingId) const
{
    const PosCartItem *line = m_cart.line(listingId);
    return line ? Money(line->unitPrice).decimal() : QString();
}

QString PosScannerController::pricingMode() const
{
    return m_pricingMode == PricingMode::wholesale ? QStringLiteral("wholesale") : QStringLiteral("selling");
}

void PosScannerController::setPricingMode(PricingMode mode)
{
    changeAndReprice(
        m_pricingMode, mode, [this] { return updateCartPrices(); }, [this] { Q_EMIT pricingModeChanged(); });
}

void PosScannerController::setPricingMode(const QString &modeName)
{
    setPricingMode(modeName == QLatin1String("wholesale") ? PricingMode::wholesale : PricingMode::selling);
}

bool PosScannerController::updateCartPrices()
{
    // Either every line takes its listing's price for the mode or none does.
    if (!m_cart.reprice([this](const LocalListing &listing) { return getPriceForListing(listing); })) {
        refuseTooLarge();
        return false;
    }
    refreshCart();
    return true;
}

void PosScannerController::setAffiliateCode(const QString &code)
{
    // Every keystroke in the affiliate field prices the cart again: a custom
    // price does not survive a change of who sells.
    changeAndReprice(
        m_affiliateCode, code, [this] { return updateCartPrices(); }, [this] { Q_EMIT affiliateCodeChanged(); });
}

void PosScannerController::setCheckPriceMode(bool on)
{
    assignAndNotify(this, m_checkPriceMode, on, &PosScannerController::isCheckPriceModeChanged);
    if (!on)
        clearLastCheckedListing();
}

void PosScannerController::clearLastCheckedListing()
{
    if (!m_lastChecked)
        return;
    m_lastChecked.reset();
    Q_EMIT lastCheckedListingChanged();
}

QVariantMap PosScannerController::lastCheckedListing() const
{
    if (!m_lastChecked)
        return {};
    const LocalListing &l = *m_lastChecked;
    return {{QStringLiteral("id"), l.id},
            {QStringLiteral("name"), l.name},
            {QStringLiteral("brand"), text(l.brand)},
            {QStringLiteral("model"), text(l.model)},
            {QStringLiteral("item_type"), l.itemType},
            {QStringLiteral("has_barcode"), l.barcode.has_value()},
            {QStringLiteral("barcode"), text(l.barcode)},
            {QStringLiteral("description"), text(l.description)},
            {QStringLiteral("price_text"), money(Money::fromStoredMinor(l.sellingPrice).minor())},
            // The price-check card always asks the network for the picture.
            {QStringLiteral("picture"), firstPicture(l.mediaUrls)}};
}

// ---- branches ----

QCoro::Task<> PosScannerController::loadLocations()
{
    try {
        AppDatabase *database = db();
        const auto &t = database->locations();
        const QList<LocalLocation> rows = co_await guarded(database->get(t.ofBusiness(SessionManager::getBusinessId())));
        m_branches = rows;
        Q_EMIT branchesChanged();
        if (!m_branch && !m_branches.isEmpty()) {
            m_branch = m_branches.constFirst();
            Q_EMIT selectedBranchChanged();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Load locations error: ") + QString::fromUtf8(e.what());
    }
}

QVariantList PosScannerController::branchList() const
{
    QVariantList list;
    for (const LocalLocation &branch : m_branches)
        list.append(QVariantMap{{QStringLiteral("value"), branch.id}, {QStringLiteral("name"), branch.name}});
    return list;
}

void PosScannerController::selectBranch(const QString &branchId)
{
    for (const LocalLocation &branch : m_branches) {
        if (branch.id == branchId) {
            if (!m_branch || m_branch->id != branchId) {
                m_branch = branch;
                Q_EMIT selectedBranchChanged();
            }
            return;
        }
    }
}

// ---- product search and scans ----

void PosScannerController::searchListings(const QString &query)
{
    launch(searchListingsAsync(query), QStringLiteral("Search listings error"));
}

QCoro::Task<> PosScannerController::searchListingsAsync(QString query)
{
    assignAndNotify(this, m_searchQuery, query, &PosScannerController::searchQueryChanged);
    const QString q = query.trimmed();
    if (q.isEmpty()) {
        m_searchResults.clear();
        m_searchModel->replaceAll({});
        setSearching(false);
        Q_EMIT flowFinished();
        co_return;
    }
    auto busy = holdBusy(&PosScannerController::setSearching);
    try {
        AppDatabase *database = db();
        const auto &t = database->listings();
        const QString pattern = u'%' + q + u'%';
        // LIKE keeps "%" and "_" of the query as patterns, as the search box
        // always has; the values are bound, never spliced.
        const storage::Expr matches = storage::Expr(t.name.qualifiedName() + QStringLiteral(" LIKE ?"), {pattern})
                                      || t.barcode == q
                                      || storage::Expr(t.brand.qualifiedName() + QStringLiteral(" LIKE ?"), {pattern})
                                      || storage::Expr(t.model.qualifiedName() + QStringLiteral(" LIKE ?"), {pattern});
        const QList<LocalListing> rows = co_await guarded(
                database->get(t.ofBusiness(SessionManager::getBusinessId()).where(matches)));
        // A later keystroke's search may have finished first; its text wins.
        if (m_searchQuery == query) {
            m_searchResults = rows;
            QList<QVariantMap> records;
            for (const LocalListing &row : rows) {
                records.append({{QStringLiteral("id"), row.id},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("subtitle"),
                                 text(row.brand) + u' ' + text(row.model) + QStringLiteral(" • ")
                                     + money(Money::fromStoredMinor(row.sellingPrice).minor())}});
            }
            m_searchModel->replaceAll(records);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Search listings error: ") + QString::fromUtf8(e.what());
    }
    Q_EMIT flowFinished();
}

void PosScannerController::addSearchResult(const QString &listingId)
{
    for (const LocalListing &row : std::as_const(m_searchResults)) {
        if (row.id == listingId) {
            const LocalListing chosen = row;
            addToCart(chosen);
            searchListings(QString());
            return;
        }
    }
}

QCoro::Task<std::optional<LocalListing>> PosScannerController::findByBarcode(QString code)
{
    AppDatabase *database = db();
    const QString business = SessionManager::getBusinessId();
    std::optional<QList<LocalListing>> indexed;
    if (m_barcodes && m_barcodes->database() == database) {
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
        const auto &t = database->listings();
        rows = co_await guarded(database->get(t.ofBusiness(business).where(t.barcode == code).limit(2)));
    }
    if (rows.size() > 1)
        throw std::runtime_error(QStringLiteral("More than one listing has the barcode \"%1\"").arg(code).toStdString());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.constFirst();
}

void PosScannerController::addScanResult(const QString &code)
{
    launch(addScanResultAsync(code), QStringLiteral("Scan"));
}

QCoro::Task<> PosScannerController::addScanResultAsync(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const bool checking = m_checkPriceMode;
    if (checking)
        clearLastCheckedListing();
    try {
        const std::optional<LocalListing> found = co_await findByBarcode(trimmed);
        if (!found) {
            notify(ErrorNotice, QStringLiteral("Product Not Found"),
                   QStringLiteral("No listing found for barcode \"%1\"").arg(trimmed), 3);
        } else if (checking) {
            m_lastChecked = *found;
            Q_EMIT lastCheckedListingChanged();
        } else {
            addToCart(*found);
        }
    } catch (const std::exception &e) {
        notify(ErrorNotice, QStringLiteral("Error"),
               (checking ? QStringLiteral("Failed to check product price: ") : QStringLiteral("Scan lookup failed: "))
                       + QString::fromUtf8(e.what()));
    }
    Q_EMIT flowFinished();
}

void PosScannerController::listenOn(QObject *window, QObject *scope)
{
    m_scanner->listenOn(qobject_cast<QWindow *>(window), qobject_cast<QQuickItem *>(scope));
}

void PosScannerController::openListing(const QString &listingId)
{
    Navigator::instance().push(QString::fromLatin1(InventoryRoutes::listingDetail),
                               QVariantMap{{QStringLiteral("listing_id"), listingId}});
}

// ---- customers and the voucher ----

void PosScannerController::searchCustomers(const QString &query) { m_customers->search(query); }

QCoro::Task<> PosScannerController::searchCustomersAsync(QString query) { co_await m_customers->searchAsync(query); }

void PosScannerController::selectCustomer(const LocalBusinessCustomer &customer) { m_customers->select(customer); }

void PosScannerController::selectCustomerById(const QString &customerId) { m_customers->selectById(customerId); }

void PosScannerController::chooseOnlyCustomerHit() { m_customers->chooseOnlyHit(); }

void PosScannerController::clearSelectedCustomer()
{
    m_customers->clear();
    clearAppliedVoucher();
    setVoucherText(QString());
}

void PosScannerController::searchUsersForLinking(const QString &query) { m_customers->searchUsers(query); }

QCoro::Task<> PosScannerController::searchUsersForLinkingAsync(QString query)
{
    co_await m_customers->searchUsersAsync(query);
}

void PosScannerController::linkRegisteredUser(const QString &userId) { m_customers->linkUser(userId); }

QCoro::Task<> PosScannerController::linkRegisteredUserAsync(QString userId)
{
    co_await m_customers->linkUserAsync(userId);
}

void PosScannerController::clearAppliedVoucher()
{
    if (m_appliedVoucherCode.isEmpty())
        return;
    m_appliedVoucherCode.clear();
    Q_EMIT voucherChanged();
    repriceVoucher();
}

void PosScannerController::setVoucherText(const QString &value)
{
    assignAndNotify(this, m_voucherText, value, &PosScannerController::voucherTextChanged);
    // Blanking the field takes the voucher off the sale at once.
    if (value.trimmed().isEmpty())
        clearAppliedVoucher();
}

void PosScannerController::validateVoucher(const QString &code)
{
    using Kind = PosVoucherCheck::Outcome::Kind;
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    const PosVoucherCheck::Outcome outcome =
        PosVoucherCheck::check(trimmed, m_voucherRules, m_customers->selected(), m_cart);
    if (outcome.kind == Kind::Refused) {
        notify(ErrorNotice, QStringLiteral("Error"), outcome.message);
        return;
    }
    setValidatingVoucher(true);
    if (outcome.kind == Kind::Empty) {
        notify(ErrorNotice, QStringLiteral("Error"), outcome.message);
    } else if (outcome.kind == Kind::NothingToTake) {
        notify(InfoNotice, QStringLiteral("Info"), outcome.message);
    } else {
        if (m_appliedVoucherCode != trimmed) {
            m_appliedVoucherCode = trimmed;
            Q_EMIT voucherChanged();
        }
        repriceVoucher();
        notify(SuccessNotice, QStringLiteral("Success"), outcome.message);
    }
    setValidatingVoucher(false);
}

QCoro::Task<> PosScannerController::validateVoucherAsync(QString code)
{
    validateVoucher(code);
    co_return;
}

// ---- checkout ----

QCoro::Task<bool> PosScannerController::askToSaveReceipt()
{
    setSaveOfferOpen(true);
    const bool save = co_await qCoro(this, &PosScannerController::saveOfferAnswered);
    setSaveOfferOpen(false);
    co_return save;
}

void PosScannerController::answerSaveOffer(bool save)
{
    if (m_saveOfferOpen)
        Q_EMIT saveOfferAnswered(save);
}

void PosScannerController::validateCheckout()
{
    runOnce(QStringLiteral("checkout"), [&] { return [](PosScannerController *self) -> QCoro::Task<> {
                co_await self->validateCheckoutAsync();
            }(this); });
}

QCoro::Task<bool> PosScannerController::validateCheckoutAsync()
{
    // One sale at a time: a second press while this one saves or prints
    // would store the same cart twice.
    if (m_isCheckingOut)
        co_return false;
    auto busy = holdBusy(&PosScannerController::setCheckingOut);

    // Without this business's settings the VAT and the voucher rules of the
    // sale are guesses that the backend would refuse.
    if (!m_voucherRules.known) {
        notify(ErrorNotice, QStringLiteral("Checkout Blocked"), settingsMessage(), 4);
        Q_EMIT flowFinished();
        co_return false;
    }

    // The voucher pays from the balance as stored now: an earlier sale or a
    // pull may have changed it since the customer was chosen.
    if (m_customers->selected() && !m_appliedVoucherCode.isEmpty()) {
        try {
            AppDatabase *database = db();
            const auto &t = database->businessCustomers();
            const QString customerId = m_customers->selected()->id;
            const auto stored = co_await guarded(database->getFirst(t.select().where(t.id == customerId)));
            if (stored)
                m_customers->refreshSelected(stored);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Checkout error: ") + QString::fromUtf8(e.what());
        }
    }

    // Everything the sale is made of, as it stands now: the cart may change
    // while the sale is stored and printed.
    PosSale sale;
    sale.lines = m_cart.lines();
    sale.figures = figures();
    if (sale.figures.tooLarge || sale.figures.total.minor() > MinorUnits::kDefaultBound) {
        notify(ErrorNotice, QStringLiteral("Checkout Blocked"), tooLargeMessage(), 4);
        Q_EMIT flowFinished();
        co_return false;
    }
    sale.vatRate = vatRate();
    sale.customer = m_customers->selected();
    sale.branch = m_branch;
    sale.voucherCode = sale.figures.discount.isPositive() ? m_appliedVoucherCode : QString();
    sale.affiliateCode = m_affiliateCode.trimmed();
    sale.pricingMode = pricingMode();

    QStringList blocked;
    for (const PosCartItem &line : std::as_const(sale.lines)) {
        const LocalListing &listing = line.listing;
        if (listing.itemType != QLatin1String("PRODUCT") || !listing.costPrice)
            continue;
        if (double(line.unitPrice) < *listing.costPrice) {
            blocked << listing.name + QStringLiteral(" (Price: ") + m_cart.money(line.unitPrice).counter()
                    + QStringLiteral(", Cost: ") + Money::fromStoredMinor(*listing.costPrice, currency()).counter()
                    + u')';
        }
    }
    if (!blocked.isEmpty()) {
        notify(ErrorNotice, QStringLiteral("Checkout Blocked"),
               QStringLiteral("Selling price cannot be below cost price for: \n") + blocked.join(u'\n'), 4);
        Q_EMIT flowFinished();
        co_return false;
    }

    PosStoredSale stored;
    try {
        AppDatabase *database = db();
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
        stored = co_await guarded(
            PosCheckoutService(*database, m_uuid).store(sale, SessionManager::getBusinessId(), created));
        // The voucher's remainder is what the customer has for the next sale.
        const qint64 spent = sale.figures.discount.minor();
        if (sale.customer && spent > 0 && m_customers->selected() && m_customers->selected()->id == sale.customer->id) {
            const auto &t = database->businessCustomers();
            const QString customerId = sale.customer->id;
            const auto row = co_await guarded(database->getFirst(t.select().where(t.id == customerId)));
            if (m_customers->selected() && m_customers->selected()->id == customerId)
                m_customers->refreshSelected(row, spent);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Checkout error: ") + QString::fromUtf8(e.what());
        notify(ErrorNotice, QStringLiteral("Checkout Failed"), QStringLiteral("Failed to save transaction locally."));
        Q_EMIT flowFinished();
        co_return false;
    }

    try {
        const ReceiptFigures receipt{sale.figures.subtotal.minor(), sale.figures.vat.minor(), sale.vatRate,
                                     sale.voucherCode};
        const std::optional<LocalLocation> &branch = sale.branch;
        co_await guarded(
            ReceiptPrinterService::printReceiptSilent(stored.items, branch ? branch->address : std::nullopt,
                                                      branch ? std::optional<QString>(branch->name) : std::nullopt,
                                                      stored.order, receipt, [this] { return askToSaveReceipt(); }));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Print error: ") + QString::fromUtf8(e.what());
        notify(ErrorNotice, QStringLiteral("Printing Failed"), QStringLiteral("Could not print the receipt."));
    }

    notify(SuccessNotice, QStringLiteral("Checkout Successful"),
           QStringLiteral("Transaction completed and saved locally."));
    // Only what this sale sold leaves the cart: items scanned while it was
    // stored or printed stay for the next one.
    removeSold(sale.lines);
    // The next sale starts clean: a customer or voucher carried over would be
    // charged to whoever comes next.
    clearSelectedCustomer();
    if (auto *engine = Services::find<SyncEngineService>())
        runDetached(pushQueue(engine), QStringLiteral("Push after checkout"));
    busy.release();
    Q_EMIT flowFinished();
    co_return true;
}

// ---- busy flags ----

void PosScannerController::setSearching(bool on)
{
    assignAndNotify(this, m_isSearching, on, &PosScannerController::isSearchingChanged);
}
void PosScannerController::setValidatingVoucher(bool on)
{
    assignAndNotify(this, m_isValidatingVoucher, on, &PosScannerController::isValidatingVoucherChanged);
}
void PosScannerController::setCheckingOut(bool on)
{
    assignAndNotify(this, m_isCheckingOut, on, &PosScannerController::isCheckingOutChanged);
}
void PosScannerController::setSaveOfferOpen(bool on)
{
    assignAndNotify(this, m_saveOfferOpen, on, &PosScannerController::saveOfferOpenChanged);
}
