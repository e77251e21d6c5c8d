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
#include "pos/ReceiptPrinterService.h"
#include "pos/RegisteredUsers.h"
#include "storage/AppDatabase.h"
#include "sync/CustomerService.h"
#include "sync/LocalRepository.h"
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

QVariantMap customerRecord(const LocalBusinessCustomer &customer)
{
    QString contact = text(customer.phone);
    if (contact.isEmpty())
        contact = text(customer.email);
    if (contact.isEmpty())
        contact = QStringLiteral("No contact info");
    return {{QStringLiteral("id"), customer.id},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("phone"), text(customer.phone)},
            {QStringLiteral("email"), text(customer.email)},
            {QStringLiteral("contact"), contact}};
}

// The user search answers either key set: "name" or "first_name" and
// "last_name"; "phone" or "phone_number".
QVariantMap userRecord(const QVariantMap &user)
{
    QVariantMap record = registeredUserRecord(user);
    if (record.value(QStringLiteral("name")).toString().isEmpty())
        record.insert(QStringLiteral("name"), QStringLiteral("Unknown User"));
    return record;
}

QCoro::Task<> pushQueue(SyncEngineService *engine)
{
    co_await engine->processSyncQueue();
}

} // namespace

PosScannerController::PosScannerController(QObject *parent)
    : Controller(parent)
    , m_cartModel(new KeyedListModel(QStringLiteral("listing_id"),
                                     {QStringLiteral("listing_id"), QStringLiteral("name"),
                                      QStringLiteral("item_type"), QStringLiteral("quantity"),
                                      QStringLiteral("unit_price"), QStringLiteral("unit_price_text"),
                                      QStringLiteral("line_total_text"), QStringLiteral("below_cost_text"),
                                      QStringLiteral("picture"), QStringLiteral("picture_remote")},
                                     this))
    , m_searchModel(new PosRowList(QStringLiteral("id"),
                                       {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("subtitle")},
                                       this))
    , m_customerModel(new PosRowList(QStringLiteral("id"),
                                         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("contact")},
                                         this))
    , m_usersModel(new PosRowList(QStringLiteral("id"),
                                  {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("phone"),
                                   QStringLiteral("email"), QStringLiteral("linking")},
                                      this))
    , m_scanner(new DesktopScannerController(this))
    , m_uuid([] { return QUuid::createUuid(); })
{
    connect(m_scanner, &DesktopScannerController::scanned, this, &PosScannerController::addScanResult);
    connect(m_searchModel, &PosRowList::acted, this, &PosScannerController::addSearchResult);
    connect(m_customerModel, &PosRowList::acted, this, &PosScannerController::selectCustomerById);
    connect(m_usersModel, &PosRowList::acted, this, &PosScannerController::linkRegisteredUser);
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
        const bool otherCurrency = currency != m_storedCurrency;
        m_storedCurrency = currency;
        m_storedVoucherLimit = known ? QString::number(*row->voucherMaxUsagePercentage) : QStringLiteral("0");
        m_vouchersEnabled = known && *row->enableVouchers;
        assignAndNotify(this, m_settingsKnown, known, &PosScannerController::settingsKnownChanged);
        assignAndNotify(this, m_vatRate, known ? row->vatPercentage.value_or(0.0) : 0.0,
                        &PosScannerController::vatRateChanged);
        if (otherCurrency)
            Q_EMIT currencyChanged();
        Q_EMIT figuresChanged();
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

QString PosScannerController::currency() const
{
    return m_storedCurrency;
}

QString PosScannerController::currencySymbol() const { return Money(0, currency()).symbol(); }

QString PosScannerController::money(qint64 minor) const { return Money(minor, currency()).counter(); }

QString PosScannerController::voucherLimitText() const
{
    return m_storedVoucherLimit;
}

QString PosScannerController::settingsMessage() const
{
    return m_settingsKnown ? QString() : QStringLiteral("Connect once to load this business's settings");
}

qint64 PosScannerController::discountFor(qint64 subtotalWithVat) const
{
    if (m_appliedVoucherCode.isEmpty() || !m_customer || !m_vouchersEnabled)
        return 0;
    const qint64 balance = m_customer->voucherBalance;
    if (balance <= 0 || subtotalWithVat <= 0)
        return 0;
    bool parsed = false;
    double limit = voucherLimitText().trimmed().toDouble(&parsed);
    if (!parsed || !std::isfinite(limit))
        limit = 100;
    limit = std::clamp(limit, 0.0, 100.0);
    const qint64 cap = Money(subtotalWithVat).percent(limit).minor();
    return std::max<qint64>(0, std::min(balance, cap));
}

PosFigures PosScannerController::figures() const
{
    PosFigures result;
    // Each step is checked: a sale past what an amount can hold is marked as
    // such rather than wrapping round to a negative or a clamped 0.
    std::optional<qint64> subtotal = 0;
    for (const PosCartItem &line : m_cart) {
        const auto lineTotal = MinorUnits::times(line.unitPrice, line.quantity);
        subtotal = subtotal && lineTotal ? MinorUnits::plus(*subtotal, *lineTotal) : std::nullopt;
    }
    const auto vatMoney = subtotal ? Money(*subtotal).checkedPercent(m_vatRate) : std::nullopt;
    const auto vat = vatMoney ? std::optional<qint64>(vatMoney->minor()) : std::nullopt;
    const auto gross = vat ? MinorUnits::plus(*subtotal, *vat) : std::nullopt;
    if (!gross) {
        result.tooLarge = true;
        return result;
    }
    result.subtotal = *subtotal;
    result.vat = *vat;
    result.discount = discountFor(*gross);
    result.total = std::max<qint64>(0, *gross - result.discount);
    return result;
}

bool PosScannerController::fitsInASale(const QString &listingId, qint64 quantity, qint64 unitPrice) const
{
    std::optional<qint64> subtotal = MinorUnits::times(unitPrice, quantity);
    for (const PosCartItem &line : m_cart) {
        if (line.listing.id == listingId || !subtotal)
            continue;
        const auto lineTotal = MinorUnits::times(line.unitPrice, line.quantity);
        subtotal = lineTotal ? MinorUnits::plus(*subtotal, *lineTotal) : std::nullopt;
    }
    if (subtotal)
        return true;
    notify(ErrorNotice, QStringLiteral("Amount Too Large"), tooLargeMessage(), 4);
    return false;
}

QString PosScannerController::tooLargeMessage() const
{
    return QStringLiteral("A line or a sale cannot come to more than ")
        + Money(MinorUnits::kDefaultBound, currency()).grouped() + u'.';
}

QString PosScannerController::figureText(qint64 minor) const
{
    return figures().tooLarge ? QStringLiteral("Too large") : money(minor);
}

double PosScannerController::voucherDiscount() const { return Money(figures().discount).major(); }

QString PosScannerController::subtotalText() const
{
    return figureText(figures().subtotal);
}

QString PosScannerController::vatLabel() const
{
    return QStringLiteral("VAT: (%1%)").arg(QString::number(m_vatRate, 'f', 1));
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

void PosScannerController::refreshLine(const PosCartItem &line)
{
    m_cartModel->update(lineRecord(line));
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
    auto found = std::find_if(m_cart.begin(), m_cart.end(),
                              [&](const PosCartItem &line) { return line.listing.id == listing.id; });
    const qint64 quantity = found == m_cart.end() ? 1 : found->quantity + 1;
    if (!fitsInASale(listing.id, quantity, found == m_cart.end() ? getPriceForListing(listing) : found->unitPrice))
        return;
    if (found == m_cart.end()) {
        m_cart.append({listing, 1, getPriceForListing(listing)});
        m_cartModel->append({lineRecord(m_cart.constLast())});
        Q_EMIT cartChanged();
        Q_EMIT figuresChanged();
    } else {
        ++found->quantity;
        refreshLine(*found);
    }
    notify(CartNotice, QStringLiteral("Added to Cart"), listing.name + QStringLiteral(" added to checkout cart."));
}

void PosScannerController::incrementQuantity(const QString &listingId)
{
    for (PosCartItem &line : m_cart) {
        if (line.listing.id == listingId) {
            if (!fitsInASale(listingId, line.quantity + 1, line.unitPrice))
                return;
            ++line.quantity;
            refreshLine(line);
            return;
        }
    }
}

void PosScannerController::decrementQuantity(const QString &listingId)
{
    for (PosCartItem &line : m_cart) {
        if (line.listing.id != listingId)
            continue;
        if (line.quantity < 2) {
            removeFromCart(listingId);
        } else {
            --line.quantity;
            refreshLine(line);
        }
        return;
    }
}

void PosScannerController::removeFromCart(const QString &listingId)
{
    const auto removed = m_cart.removeIf([&](const PosCartItem &line) { return line.listing.id == listingId; });
    if (removed == 0)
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
    bool removed = false;
    for (const PosCartItem &soldLine : sold) {
        auto line = std::find_if(m_cart.begin(), m_cart.end(),
                                 [&](const PosCartItem &own) { return own.listing.id == soldLine.listing.id; });
        if (line == m_cart.end())
            continue;
        line->quantity -= soldLine.quantity;
        if (line->quantity > 0) {
            m_cartModel->update(lineRecord(*line));
            continue;
        }
        m_cartModel->removeKey(line->listing.id);
        m_cart.erase(line);
        removed = true;
    }
    if (removed)
        Q_EMIT cartChanged();
    Q_EMIT figuresChanged();
}

void PosScannerController::updateCustomPrice(const QString &listingId, double price)
{
    if (!(price >= 0) || !std::isfinite(price))
        return;
    for (PosCartItem &line : m_cart) {
        if (line.listing.id == listingId) {
            // Past the largest amount a price can hold is refused, not
            // taken as a price of 0.
            const auto checked = Money::checkedFromMajor(price);
            if (!checked) {
                notify(ErrorNotice, QStringLiteral("Amount Too Large"), tooLargeMessage(), 4);
                return;
            }
            const qint64 minor = checked->minor();
            if (!fitsInASale(listingId, line.quantity, minor))
                return;
            line.unitPrice = minor;
            refreshLine(line);
            return;
        }
    }
}

bool PosScannerController::applyEditedPrice(const QString &listingId, const QString &typed)
{
    // Read from the decimal text itself: an amount the minor units cannot
    // hold ("1e30") is refused rather than becoming a price of 0.
    const auto parsed = Money::parse(typed);
    const std::optional<qint64> price = parsed ? std::optional<qint64>(parsed->minor()) : std::nullopt;
    if (!price) {
        // Text that is no number closes the dialog quietly; a number past
        // what a price can hold ("1e17", twenty digits) is told apart.
        bool number = false;
        const double value = typed.trimmed().toDouble(&number);
        if (number && std::isfinite(value) && value > 0)
            notify(ErrorNotice, QStringLiteral("Amount Too Large"), tooLargeMessage(), 4);
        return false;
    }
    if (*price < 0)
        return false;
    for (PosCartItem &line : m_cart) {
        if (line.listing.id == listingId) {
            if (!fitsInASale(listingId, line.quantity, *price))
                return false;
            line.unitPrice = *price;
            refreshLine(line);
            break;
        }
    }
    return true;
}

QString PosScannerController::unitPriceText(const QString &listingId) const
{
    for (const PosCartItem &line : m_cart) {
        if (line.listing.id == listingId)
            return Money(line.unitPrice).decimal();
    }
    return {};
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
    // The listing prices of the mode may come to far more than the prices
    // the lines have now (a custom price, or the other mode's): the whole
    // cart is checked first, and either every line takes its new price or
    // none does.
    std::optional<qint64> subtotal = 0;
    for (const PosCartItem &line : m_cart) {
        const auto lineTotal = MinorUnits::times(getPriceForListing(line.listing), line.quantity);
        subtotal = subtotal && lineTotal ? MinorUnits::plus(*subtotal, *lineTotal) : std::nullopt;
    }
    if (!subtotal) {
        notify(ErrorNotice, QStringLiteral("Amount Too Large"), tooLargeMessage(), 4);
        return false;
    }
    for (PosCartItem &line : m_cart)
        line.unitPrice = getPriceForListing(line.listing);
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

// ---- customers ----

void PosScannerController::searchCustomers(const QString &query)
{
    launch(searchCustomersAsync(query), QStringLiteral("Search customers error"));
}

QCoro::Task<> PosScannerController::searchCustomersAsync(QString query)
{
    assignAndNotify(this, m_customerQuery, query, &PosScannerController::customerQueryChanged);
    const QString q = query.trimmed();
    if (q.isEmpty()) {
        m_customerResults.clear();
        m_customerModel->replaceAll({});
        setSearchingCustomers(false);
        Q_EMIT flowFinished();
        co_return;
    }
    auto busy = holdBusy(&PosScannerController::setSearchingCustomers);
    try {
        AppDatabase *database = db();
        const auto &t = database->businessCustomers();
        const QString lower = q.toLower();
        const storage::Expr matches =
                storage::Expr(QStringLiteral("LOWER(%1) LIKE ?").arg(t.name.qualifiedName()), {u'%' + lower + u'%'})
                || storage::Expr(t.phone.qualifiedName() + QStringLiteral(" LIKE ?"), {u'%' + q + u'%'})
                || storage::Expr(QStringLiteral("LOWER(%1) LIKE ?").arg(t.email.qualifiedName()),
                                 {u'%' + lower + u'%'});
        const QList<LocalBusinessCustomer> rows = co_await guarded(database->get(
                t.select().where(t.businessId == SessionManager::getBusinessId()).where(matches)));
        if (m_customerQuery == query) {
            m_customerResults = rows;
            QList<QVariantMap> records;
            for (const LocalBusinessCustomer &row : rows)
                records.append(customerRecord(row));
            m_customerModel->replaceAll(records);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Search customers error: ") + QString::fromUtf8(e.what());
    }
    Q_EMIT flowFinished();
}

void PosScannerController::selectCustomer(const LocalBusinessCustomer &customer)
{
    m_customer = customer;
    Q_EMIT selectedCustomerChanged();
    m_customerResults.clear();
    m_customerModel->replaceAll({});
    assignAndNotify(this, m_customerQuery, QString(), &PosScannerController::customerQueryChanged);
    Q_EMIT figuresChanged();
}

void PosScannerController::selectCustomerById(const QString &customerId)
{
    for (const LocalBusinessCustomer &row : std::as_const(m_customerResults)) {
        if (row.id == customerId) {
            const LocalBusinessCustomer chosen = row;
            selectCustomer(chosen);
            return;
        }
    }
}

void PosScannerController::chooseOnlyCustomerHit()
{
    if (m_customerResults.size() == 1) {
        const LocalBusinessCustomer chosen = m_customerResults.first();
        selectCustomer(chosen);
    }
}

QVariantMap PosScannerController::selectedCustomerMap() const
{
    return m_customer ? customerRecord(*m_customer) : QVariantMap{};
}

void PosScannerController::clearSelectedCustomer()
{
    m_customer.reset();
    Q_EMIT selectedCustomerChanged();
    clearAppliedVoucher();
    setVoucherText(QString());
}

void PosScannerController::clearAppliedVoucher()
{
    if (m_appliedVoucherCode.isEmpty())
        return;
    m_appliedVoucherCode.clear();
    Q_EMIT voucherChanged();
    Q_EMIT figuresChanged();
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
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!m_vouchersEnabled) {
        notify(ErrorNotice, QStringLiteral("Error"), m_settingsKnown
                       ? QStringLiteral("Vouchers are switched off for this business.")
                       : QStringLiteral("Connect once to load this business's settings"));
        return;
    }
    if (!m_customer) {
        notify(ErrorNotice, QStringLiteral("Error"), QStringLiteral("Please select a customer first."));
        return;
    }
    if (!m_customer->voucherCode || *m_customer->voucherCode != trimmed) {
        notify(ErrorNotice, QStringLiteral("Error"), QStringLiteral("Voucher code does not match the selected customer."));
        return;
    }
    setValidatingVoucher(true);
    if (m_customer->voucherBalance <= 0) {
        notify(ErrorNotice, QStringLiteral("Error"), QStringLiteral("Voucher balance is zero."));
    } else {
        // The discount is what this voucher would give now; it is worked out
        // again whenever the cart, the mode or the VAT rate changes.
        const QString before = m_appliedVoucherCode;
        m_appliedVoucherCode = trimmed;
        if (figures().discount > 0) {
            if (before != trimmed)
                Q_EMIT voucherChanged();
            Q_EMIT figuresChanged();
            notify(SuccessNotice, QStringLiteral("Success"), QStringLiteral("Voucher applied successfully!"));
        } else {
            m_appliedVoucherCode = before;
            notify(InfoNotice, QStringLiteral("Info"), QStringLiteral("Voucher cannot be applied to this amount."));
        }
    }
    setValidatingVoucher(false);
}

QCoro::Task<> PosScannerController::validateVoucherAsync(QString code)
{
    validateVoucher(code);
    co_return;
}

// ---- registered users ----

namespace {
CustomerService *customerService(QObject *owner)
{
    if (auto *service = Services::find<CustomerService>())
        return service;
    auto *own = owner->findChild<CustomerService *>(QString(), Qt::FindDirectChildrenOnly);
    return own ? own : new CustomerService(nullptr, owner);
}
} // namespace

void PosScannerController::searchUsersForLinking(const QString &query)
{
    launch(searchUsersForLinkingAsync(query), QStringLiteral("Search users failed"));
}

QCoro::Task<> PosScannerController::searchUsersForLinkingAsync(QString query)
{
    // Only the newest query's reply is shown, and only it ends the search.
    const quint64 generation = ++m_userSearchGeneration;
    BusyScope busy([setSearching = busySetter(&PosScannerController::setSearchingUsers),
                    self = QPointer<PosScannerController>(this), generation](bool on) {
        if (on || (self && generation == self->m_userSearchGeneration))
            setSearching(on);
    });
    m_usersModel->replaceAll({});
    const QVariantList users = co_await guarded(customerService(this)->searchUsers(query));
    if (generation != m_userSearchGeneration)
        co_return;
    QList<QVariantMap> records;
    for (const QVariant &user : users) {
        QVariantMap record = userRecord(user.toMap());
        record.insert(QStringLiteral("linking"), m_isLinkingUser);
        if (m_usersModel->indexOfKey(record.value(QStringLiteral("id"))) < 0)
            records.append(record);
    }
    m_usersModel->replaceAll(records);
    busy.release();
    Q_EMIT flowFinished();
}

void PosScannerController::linkRegisteredUser(const QString &userId)
{
    launch(linkRegisteredUserAsync(userId), QStringLiteral("Link registered user failed"));
}

QCoro::Task<> PosScannerController::linkRegisteredUserAsync(QString userId)
{
    {
        auto busy = holdBusy(&PosScannerController::setLinkingUser);
        const std::optional<LocalBusinessCustomer> customer =
                co_await guarded(customerService(this)->linkRegisteredUser(userId));
        if (!customer) {
            ToastHelper::Options options = ToastHelper::preset(ToastHelper::Kind::Error);
            options.duration = std::chrono::seconds(2);
            ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Failed to add customer. They might already exist."),
                              options);
        } else {
            selectCustomer(*customer);
            ToastHelper::Options options = ToastHelper::preset(ToastHelper::Kind::Success);
            options.duration = std::chrono::seconds(2);
            ToastHelper::show(QStringLiteral("Success"), QStringLiteral("Customer added successfully!"), options);
            co_await guarded(Clock::instance().sleep(std::chrono::seconds(2)));
            co_await searchCustomersAsync(m_customerQuery);
        }
    }
    Q_EMIT linkFinished();
    Q_EMIT flowFinished();
}

// ---- checkout ----

QString PosScannerController::walkInOrderNumber(const QDateTime &instant, const QUuid &uuid)
{
    const QString hex = uuid.toString(QUuid::Id128).left(6).toUpper();
    return QStringLiteral("TV-") + instant.toUTC().toString(QStringLiteral("yyyyMMdd")) + u'-' + hex;
}

QCoro::Task<QString> PosScannerController::uniqueOrderNumber(AppDatabase &database, QDateTime instant)
{
    // Six hex digits repeat now and then: draw again while this device
    // already holds an order with the number.
    const auto &t = database.orders();
    for (int attempt = 0;; ++attempt) {
        const QString number = walkInOrderNumber(instant, m_uuid());
        const auto existing = co_await guarded(database.getFirst(t.select().where(t.orderNum == number)));
        if (!existing || attempt >= 50)
            co_return number;
    }
}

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
    if (!m_settingsKnown) {
        notify(ErrorNotice, QStringLiteral("Checkout Blocked"), settingsMessage(), 4);
        Q_EMIT flowFinished();
        co_return false;
    }

    // The voucher pays from the balance as stored now: an earlier sale or a
    // pull may have changed it since the customer was chosen.
    if (m_customer && !m_appliedVoucherCode.isEmpty()) {
        try {
            AppDatabase *database = db();
            const auto &t = database->businessCustomers();
            const QString customerId = m_customer->id;
            const auto stored = co_await guarded(database->getFirst(t.select().where(t.id == customerId)));
            if (stored && m_customer && m_customer->id == stored->id) {
                m_customer = *stored;
                Q_EMIT selectedCustomerChanged();
                Q_EMIT figuresChanged();
            }
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Checkout error: ") + QString::fromUtf8(e.what());
        }
    }

    // Everything the sale is made of, as it stands now: the cart may change
    // while the sale is stored and printed.
    const QList<PosCartItem> lines = m_cart;
    const PosFigures sale = figures();
    const QString saleCurrency = currency();
    if (sale.tooLarge || sale.total > MinorUnits::kDefaultBound) {
        notify(ErrorNotice, QStringLiteral("Checkout Blocked"), tooLargeMessage(), 4);
        Q_EMIT flowFinished();
        co_return false;
    }
    const std::optional<LocalBusinessCustomer> customer = m_customer;
    const std::optional<LocalLocation> branch = m_branch;
    const QString voucherCode = sale.discount > 0 ? m_appliedVoucherCode : QString();
    const QString affiliate = m_affiliateCode.trimmed();
    const QString mode = pricingMode();
    const double vatRate = m_vatRate;

    QStringList blocked;
    for (const PosCartItem &line : lines) {
        const LocalListing &listing = line.listing;
        if (listing.itemType != QLatin1String("PRODUCT") || !listing.costPrice)
            continue;
        if (double(line.unitPrice) < *listing.costPrice) {
            blocked << listing.name + QStringLiteral(" (Price: ") + Money(line.unitPrice, saleCurrency).counter()
                    + QStringLiteral(", Cost: ") + Money::fromStoredMinor(*listing.costPrice, saleCurrency).counter()
                    + u')';
        }
    }
    if (!blocked.isEmpty()) {
        notify(ErrorNotice, QStringLiteral("Checkout Blocked"),
               QStringLiteral("Selling price cannot be below cost price for: \n") + blocked.join(u'\n'), 4);
        Q_EMIT flowFinished();
        co_return false;
    }

    LocalOrder order;
    QList<LocalOrderItem> items;
    try {
        AppDatabase *database = db();
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
        const QString businessId = SessionManager::getBusinessId();
        order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        order.userId = QString();
        order.orderNum = co_await guarded(uniqueOrderNumber(*database, created));
        order.totalAmount = sale.total;
        order.status = QStringLiteral("COMPLETED");
        order.paymentMethod = QStringLiteral("CASH");
        order.paymentStatus = QStringLiteral("PAID");
        order.checkoutCurrency = saleCurrency;
        order.createdAt = created;

        LocalSubOrder subOrder;
        subOrder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        subOrder.orderId = order.id;
        subOrder.businessId = businessId;
        subOrder.orderNum = order.orderNum + QStringLiteral("-S1");
        subOrder.status = QStringLiteral("COMPLETED");
        subOrder.subtotal = sale.total;
        subOrder.pricingMode = mode;
        if (customer)
            subOrder.businessCustomerId = customer->id;
        if (branch)
            subOrder.locationId = branch->id;
        if (!voucherCode.isEmpty())
            subOrder.appliedVoucher = voucherCode;
        if (!affiliate.isEmpty())
            subOrder.affiliateCode = affiliate;
        subOrder.createdAt = created;

        for (const PosCartItem &line : lines) {
            LocalOrderItem item;
            item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            item.orderId = order.id;
            item.subOrderId = subOrder.id;
            item.listingId = line.listing.id;
            item.businessId = businessId;
            item.name = line.listing.name;
            item.price = line.unitPrice;
            item.quantity = line.quantity;
            item.createdAt = created;
            items.append(item);
        }

        CheckoutDetails details;
        details.vatPercentage = vatRate;
        if (customer && sale.discount > 0)
            details.voucherSpend = CheckoutDetails::VoucherSpend{customer->id, sale.discount};
        co_await guarded(LocalRepository(database).saveCheckoutLocally(items, order, {subOrder}, details));
        // The voucher's remainder is what the customer has for the next sale.
        if (details.voucherSpend && m_customer && m_customer->id == customer->id) {
            const auto &t = database->businessCustomers();
            const QString customerId = customer->id;
            const auto stored = co_await guarded(database->getFirst(t.select().where(t.id == customerId)));
            if (m_customer && m_customer->id == customerId) {
                if (stored)
                    m_customer = *stored;
                else
                    m_customer->voucherBalance = std::max<qint64>(0, m_customer->voucherBalance - sale.discount);
                Q_EMIT selectedCustomerChanged();
            }
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Checkout error: ") + QString::fromUtf8(e.what());
        notify(ErrorNotice, QStringLiteral("Checkout Failed"), QStringLiteral("Failed to save transaction locally."));
        Q_EMIT flowFinished();
        co_return false;
    }

    try {
        ReceiptFigures receipt{sale.subtotal, sale.vat, vatRate, voucherCode};
        co_await guarded(
            ReceiptPrinterService::printReceiptSilent(items, branch ? branch->address : std::nullopt,
                                                      branch ? std::optional<QString>(branch->name) : std::nullopt,
                                                      order, receipt, [this] { return askToSaveReceipt(); }));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Print error: ") + QString::fromUtf8(e.what());
        notify(ErrorNotice, QStringLiteral("Printing Failed"), QStringLiteral("Could not print the receipt."));
    }

    notify(SuccessNotice, QStringLiteral("Checkout Successful"),
           QStringLiteral("Transaction completed and saved locally."));
    // Only what this sale sold leaves the cart: items scanned while it was
    // stored or printed stay for the next one.
    removeSold(lines);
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
void PosScannerController::setSearchingCustomers(bool on)
{
    assignAndNotify(this, m_isSearchingCustomers, on, &PosScannerController::isSearchingCustomersChanged);
}
void PosScannerController::setValidatingVoucher(bool on)
{
    assignAndNotify(this, m_isValidatingVoucher, on, &PosScannerController::isValidatingVoucherChanged);
}
void PosScannerController::setSearchingUsers(bool on)
{
    assignAndNotify(this, m_isSearchingUsers, on, &PosScannerController::isSearchingUsersChanged);
}
void PosScannerController::setLinkingUser(bool on)
{
    assignAndNotify(this, m_isLinkingUser, on, &PosScannerController::isLinkingUserChanged);
    // Every row shows the link in progress in place of its button.
    for (int row = 0; row < m_usersModel->count(); ++row)
        m_usersModel->patch(m_usersModel->at(row).value(QStringLiteral("id")), {{QStringLiteral("linking"), on}});
}
void PosScannerController::setCheckingOut(bool on)
{
    assignAndNotify(this, m_isCheckingOut, on, &PosScannerController::isCheckingOutChanged);
}
void PosScannerController::setSaveOfferOpen(bool on)
{
    assignAndNotify(this, m_saveOfferOpen, on, &PosScannerController::saveOfferOpenChanged);
}
