/*
 * Runs the counter sale from the first product to the printed receipt, with separate parts for
 * finding products, the customer, the settings and the receipt. A change goes to m_cart first and,
 * once accepted, to the rows of m_cartModel and out as signals. The voucher code, the customer and
 * the voucher rules meet in repriceVoucher(), which sets the cart's voucher. Checkout copies the
 * cart and its figures into a PosSale, stores and prints that copy, then takes only its lines out
 * of the cart. Screens get the registered, started instance through obtain().
 */
#include "pos/PosScannerController.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/KeyedListModel.h"
#include "core/MinorUnits.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "inventory/InventoryRouteNames.h"
#include "net/SessionManager.h"
#include "pos/PosCheckoutService.h"
#include "pos/PosParts.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QDebug>
#include <QUrl>
#include <QUuid>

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
    // The new value must be in place before reprice() runs, because the pricing reads the field
    // itself and gets no argument.
    field = value;
    // If wholesale prices are refused, the mode returns to selling and changed() is still called:
    // the value is the old one, but the control on screen already shows the new one.
    if (!reprice()) {
        field = before;
        changed();
        return;
    }
    if (before != value)
        changed();
}

bool isRemote(const QString &picture)
{
    // Only the first four letters are compared, so https addresses count as remote too.
    return picture.startsWith(QLatin1String("http"));
}

QString pictureSource(const QString &picture)
{
    if (picture.isEmpty())
        return {};
    // A local path is turned into a file URL, the form a QML image source takes.
    return isRemote(picture) ? picture : QUrl::fromLocalFile(picture).toString();
}

// The cost of a product line sold below it, in `currency`; none for a line
// at or above its cost, and for anything but a product with a cost.
std::optional<Money> costAbovePrice(const PosCartItem &line, const QString &currency)
{
    const LocalListing &listing = line.listing;
    if (listing.itemType != QLatin1String("PRODUCT") || !listing.costPrice)
        return std::nullopt;
    const Money cost = Money::fromStoredMinor(*listing.costPrice, currency);
    // With a cost of 500, a unit price of 499 returns the cost and a price of 500 returns nothing.
    // The stored cost is rounded to whole minor units first, so both sides of the comparison are
    // whole.
    return line.unitPrice < cost.minor() ? std::optional(cost) : std::nullopt;
}

// The engine is a parameter, so its pointer lives in the coroutine's own frame and is still there
// after a suspension.
QCoro::Task<> pushQueue(SyncEngineService *engine)
{
    co_await engine->processSyncQueue();
}

} // namespace

// The rows are keyed by listing_id, the id the cart looks its lines up by, so a cart line leads
// straight to its row. m_uuid is the source of ids handed to the checkout service.
PosScannerController::PosScannerController(QObject *parent)
    : Controller(parent)
    , m_cartModel(new KeyedListModel(QStringLiteral("listing_id"),
                                     {QStringLiteral("listing_id"), QStringLiteral("name"), QStringLiteral("item_type"),
                                      QStringLiteral("quantity"), QStringLiteral("unit_price"),
                                      QStringLiteral("unit_price_text"), QStringLiteral("line_total_text"),
                                      QStringLiteral("below_cost_text"), QStringLiteral("picture"),
                                      QStringLiteral("picture_remote")},
                                     this))
    , m_lookup(new PosProductLookup(this, m_cart))
    , m_customers(new PosCustomerChoice(this))
    , m_settings(new PosSaleSettings(this, m_cart))
    , m_receipt(new PosReceipt(this))
    , m_uuid([] { return QUuid::createUuid(); })
{
    // The parts speak through the counter's own signals, which the screen
    // binds to.
    connect(m_lookup, &PosProductLookup::picked, this, &PosScannerController::addToCart);
    connect(m_lookup, &PosProductLookup::checkPriceModeChanged, this, &PosScannerController::isCheckPriceModeChanged);
    connect(m_lookup, &PosProductLookup::lastCheckedChanged, this, &PosScannerController::lastCheckedListingChanged);
    connect(m_lookup, &PosProductLookup::queryChanged, this, &PosScannerController::searchQueryChanged);
    connect(m_lookup, &PosProductLookup::isSearchingChanged, this, &PosScannerController::isSearchingChanged);
    connect(m_lookup, &PosProductLookup::flowFinished, this, &PosScannerController::flowFinished);
    connect(m_settings, &PosSaleSettings::knownChanged, this, &PosScannerController::settingsKnownChanged);
    connect(m_settings, &PosSaleSettings::vatRateChanged, this, &PosScannerController::vatRateChanged);
    connect(m_settings, &PosSaleSettings::currencyChanged, this, &PosScannerController::currencyChanged);
    connect(m_settings, &PosSaleSettings::branchesChanged, this, &PosScannerController::branchesChanged);
    connect(m_settings, &PosSaleSettings::selectedBranchChanged, this, &PosScannerController::selectedBranchChanged);
    // New settings can change the voucher rules and the currency, so the voucher is worked out
    // again first and then the texts of the existing rows are rebuilt.
    connect(m_settings, &PosSaleSettings::loaded, this, [this] {
        repriceVoucher();
        refreshCart();
    });
    connect(m_receipt, &PosReceipt::saveOfferOpenChanged, this, &PosScannerController::saveOfferOpenChanged);
    connect(m_receipt, &PosReceipt::saveOfferAnswered, this, &PosScannerController::saveOfferAnswered);
    // The voucher depends on the chosen customer, so it is worked out again on every change of
    // selection.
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
    // Registered before start(), so anything start() runs that asks for the counter gets this one
    // instead of making a second.
    Services::add<PosScannerController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->start();
    return made;
}

void PosScannerController::start()
{
    // A second start would connect the parts to the session and the database again, and each
    // change would then be handled twice.
    if (m_started)
        return;
    m_started = true;
    init();
}

void PosScannerController::init()
{
    m_settings->start();
    m_lookup->start();
}

// Stops the scanner and lets the barcodes go, then declines an open save question so that a
// receipt waiting on it can finish.
void PosScannerController::close()
{
    m_lookup->close();
    m_receipt->close();
}

QCoro::Task<> PosScannerController::loadLocations() { co_await m_settings->loadLocations(); }

// Raises when there is no database instead of returning null, so calls belong inside a try block,
// as both in the checkout are.
AppDatabase *PosScannerController::db() const { return PosParts::database(); }

// ---- settings and figures ----

QString PosScannerController::currency() const { return m_cart.currency(); }

// The amount is irrelevant; a zero is made only to ask Money for the currency's symbol.
QString PosScannerController::currencySymbol() const { return Money(0, currency()).symbol(); }

QString PosScannerController::money(qint64 minor) const { return m_cart.money(minor).counter(); }

// Has to run after each change of the applied code, the customer or the voucher rules, because the
// cart is handed only the resulting voucher and does not follow these three itself.
void PosScannerController::repriceVoucher()
{
    m_cart.setVoucher(
        PosVoucherCheck::voucherFor(m_appliedVoucherCode, m_settings->voucherRules(), m_customers->selected()));
    Q_EMIT figuresChanged();
}

void PosScannerController::refuseTooLarge() const
{
    PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Amount Too Large"), tooLargeMessage(), 4);
}

QString PosScannerController::tooLargeMessage() const
{
    return QStringLiteral("A line or a sale cannot come to more than ")
        + Money(MinorUnits::kDefaultBound, currency()).grouped() + u'.';
}

QString PosScannerController::figureText(const Money &amount) const
{
    // The flag belongs to the whole sale, so one overflow replaces the subtotal, VAT, discount and
    // total alike, and no partial figure is shown beside it.
    return figures().tooLarge ? QStringLiteral("Too large") : amount.counter();
}

QString PosScannerController::subtotalText() const
{
    return figureText(figures().subtotal);
}

QString PosScannerController::vatLabel() const
{
    // One decimal is always shown: a rate of 7.5 reads "VAT: (7.5%)" and a rate of 5 reads "VAT:
    // (5.0%)".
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
    // In wholesale mode a listing without a wholesale price falls through to its selling price, so
    // a cart can mix both kinds.
    if (m_pricingMode == PricingMode::wholesale && listing.wholesalePrice)
        return Money::fromStoredMinor(*listing.wholesalePrice).minor();
    return Money::fromStoredMinor(listing.sellingPrice).minor();
}

QVariantMap PosScannerController::lineRecord(const PosCartItem &line) const
{
    const LocalListing &listing = line.listing;
    QString belowCost;
    if (const auto cost = costAbovePrice(line, currency()))
        belowCost = QStringLiteral("Below cost price (") + cost->counter() + u')';
    const QString picture = PosParts::firstPicture(listing.mediaUrls);
    // The multiplication is checked: a line whose product does not fit has no value here, and its
    // row says so instead of showing a wrong amount.
    const auto lineTotal = MinorUnits::times(line.unitPrice, line.quantity);
    return {{QStringLiteral("listing_id"), listing.id},
            {QStringLiteral("name"), listing.name},
            {QStringLiteral("item_type"), listing.itemType},
            {QStringLiteral("quantity"), line.quantity},
            {QStringLiteral("unit_price"), QVariant::fromValue(m_cart.money(line.unitPrice))},
            {QStringLiteral("unit_price_text"), money(line.unitPrice)},
            {QStringLiteral("line_total_text"), lineTotal ? money(*lineTotal) : QStringLiteral("Too large")},
            {QStringLiteral("below_cost_text"), belowCost},
            {QStringLiteral("picture"), pictureSource(picture)},
            {QStringLiteral("picture_remote"), isRemote(picture)}};
}

// Serves changes to one line's quantity or price. The figures are signalled as well, since they
// sum over the lines.
void PosScannerController::refreshLine(const QString &listingId)
{
    if (const PosCartItem *line = m_cart.line(listingId))
        m_cartModel->update(lineRecord(*line));
    Q_EMIT figuresChanged();
}

void PosScannerController::refreshCart()
{
    // Only rewrites rows, never adds or removes any, so the model must already hold the same lines
    // as the cart.
    for (const PosCartItem &line : m_cart)
        m_cartModel->update(lineRecord(line));
    Q_EMIT figuresChanged();
}

void PosScannerController::addToCart(const LocalListing &listing)
{
    // Read before add(), since afterwards the line exists in either case.
    const bool added = !m_cart.line(listing.id);
    if (!m_cart.add(listing, getPriceForListing(listing))) {
        refuseTooLarge();
        return;
    }
    if (added) {
        // Takes the cart's last line for the new one, which relies on add() putting new lines at
        // the end.
        m_cartModel->append({lineRecord(m_cart.lines().constLast())});
        Q_EMIT cartChanged();
        Q_EMIT figuresChanged();
    } else {
        // Adding a listing already in the cart leaves the set of lines alone, so cartChanged() is
        // not sent; it is kept for lines that come or go.
        refreshLine(listing.id);
    }
    PosParts::notify(ToastHelper::Kind::Success, QStringLiteral("Added to Cart"),
                     listing.name + QStringLiteral(" added to checkout cart."));
}

void PosScannerController::incrementQuantity(const QString &listingId)
{
    const PosCartItem *line = m_cart.line(listingId);
    if (!line)
        return;
    // A refused quantity leaves the row untouched, so it goes on showing the quantity the cart
    // holds.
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
    // From 2 the quantity falls to 1; from 1 the line is removed, so no line stays in the cart
    // with a quantity of 0.
    if (line->quantity < 2) {
        removeFromCart(listingId);
        return;
    }
    m_cart.setQuantity(listingId, line->quantity - 1);
    refreshLine(listingId);
}

void PosScannerController::removeFromCart(const QString &listingId)
{
    // An id that is not in the cart changes nothing and sends no signals.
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
    // takeOut() names the lines that left entirely. A sold line still in the cart, because more of
    // it was scanned meanwhile, has its row rewritten with what remains.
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

void PosScannerController::updateCustomPrice(const QString &listingId, const Money &price)
{
    // A negative price or a line no longer in the cart is ignored without a notice. Zero is
    // accepted as a price.
    if (price.isNegative() || !m_cart.line(listingId))
        return;
    // Past the largest amount a price can hold is refused, not taken as a
    // price of 0.
    if (price.minor() > MinorUnits::kDefaultBound || !m_cart.setUnitPrice(listingId, price.minor())) {
        refuseTooLarge();
        return;
    }
    refreshLine(listingId);
}

// Sets a line's price from typed text. False means the text was not taken as a price; true is also
// returned when the line has left the cart meanwhile, as nothing is left to price.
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
        // "abc" is no number and "-5e30" is not above zero, so neither brings up the notice, while
        // "1e17" passes all three tests and does.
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
    // Choosing the mode already in force still prices the cart again, which puts listing prices
    // back over custom ones, but sends no pricingModeChanged().
    changeAndReprice(
        m_pricingMode, mode, [this] { return updateCartPrices(); }, [this] { Q_EMIT pricingModeChanged(); });
}

void PosScannerController::setPricingMode(const QString &modeName)
{
    // Any name other than "wholesale", an empty or misspelt one included, means selling.
    // pricingMode() gives out the same two names, so its result can be passed back in.
    setPricingMode(modeName == QLatin1String("wholesale") ? PricingMode::wholesale : PricingMode::selling);
}

bool PosScannerController::updateCartPrices()
{
    // Either every line takes its listing's price for the mode or none does.
    if (!m_cart.reprice([this](const LocalListing &listing) { return getPriceForListing(listing); })) {
        refuseTooLarge();
        return false;
    }
    // Reached only when every line was repriced, so the rows never show a mixture of old and new
    // prices.
    refreshCart();
    return true;
}

// getPriceForListing() does not read the code. When the repricing is refused, the previous code
// comes back and is signalled, so the field shows it again.
void PosScannerController::setAffiliateCode(const QString &code)
{
    // Every keystroke in the affiliate field prices the cart again: a custom
    // price does not survive a change of who sells.
    changeAndReprice(
        m_affiliateCode, code, [this] { return updateCartPrices(); }, [this] { Q_EMIT affiliateCodeChanged(); });
}

// ---- product search and scans ----

void PosScannerController::searchListings(const QString &query) { m_lookup->search(query); }

// Awaits the same flow that searchListings() launches, for a caller that needs to know when it has
// ended.
QCoro::Task<> PosScannerController::searchListingsAsync(QString query) { co_await m_lookup->searchAsync(query); }

void PosScannerController::addSearchResult(const QString &listingId) { m_lookup->pickResult(listingId); }

void PosScannerController::addScanResult(const QString &code) { m_lookup->addScanResult(code); }

QCoro::Task<> PosScannerController::addScanResultAsync(QString code) { co_await m_lookup->addScanResultAsync(code); }

void PosScannerController::listenOn(QObject *window, QObject *scope) { m_lookup->listenOn(window, scope); }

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
    // Clearing the customer already reprices the voucher through selectedChanged(); taking the
    // code off then reprices it once more. The blank text set last finds no applied code left, so
    // voucherChanged() is not sent twice.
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
    // Without an applied code there is nothing to reprice, so repeated calls stay silent.
    if (m_appliedVoucherCode.isEmpty())
        return;
    m_appliedVoucherCode.clear();
    Q_EMIT voucherChanged();
    repriceVoucher();
}

// The typed text and the applied code are separate: typing another code leaves the applied one on
// the sale until validateVoucher() accepts the new one.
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
    // The check uses only what is held here: the stored rules, the chosen customer and the current
    // cart. A code that is refused, empty or has nothing to take does not replace a code applied
    // earlier.
    const PosVoucherCheck::Outcome outcome =
        PosVoucherCheck::check(trimmed, m_settings->voucherRules(), m_customers->selected(), m_cart);
    if (outcome.kind == Kind::Refused) {
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Error"), outcome.message);
        return;
    }
    setValidatingVoucher(true);
    if (outcome.kind == Kind::Empty) {
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Error"), outcome.message);
    } else if (outcome.kind == Kind::NothingToTake) {
        PosParts::notify(ToastHelper::Kind::Info, QStringLiteral("Info"), outcome.message);
    } else {
        if (m_appliedVoucherCode != trimmed) {
            m_appliedVoucherCode = trimmed;
            Q_EMIT voucherChanged();
        }
        // Runs even when the same code is validated again, since the cart or the customer's
        // balance may have changed since the first time.
        repriceVoucher();
        PosParts::notify(ToastHelper::Kind::Success, QStringLiteral("Success"), outcome.message);
    }
    setValidatingVoucher(false);
}

QCoro::Task<> PosScannerController::validateVoucherAsync(QString code)
{
    // The check itself does not wait for anything, so this task ends without suspending.
    validateVoucher(code);
    co_return;
}

// ---- checkout ----

void PosScannerController::answerSaveOffer(bool save) { m_receipt->answerSaveOffer(save); }

void PosScannerController::validateCheckout()
{
    // The inner lambda captures nothing and takes the controller as a parameter: parameters are
    // kept in the coroutine's frame, whereas captures would vanish with the temporary lambda at
    // the first suspension. The checkout's bool result is dropped here.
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
    // Taken before the first co_await, so no second call can slip in between the test above and
    // the flag going up.
    auto busy = holdBusy(&PosScannerController::setCheckingOut);

    // Without this business's settings the VAT and the voucher rules of the
    // sale are guesses that the backend would refuse.
    if (!m_settings->known()) {
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Checkout Blocked"), settingsMessage(), 4);
        Q_EMIT flowFinished();
        co_return false;
    }

    // The voucher pays from the balance as stored now: an earlier sale or a
    // pull may have changed it since the customer was chosen.
    if (m_customers->selected() && !m_appliedVoucherCode.isEmpty()) {
        try {
            AppDatabase *database = db();
            const auto &t = database->businessCustomers();
            // Copied before the wait, because the selection may change while the row is read;
            // refreshSelected() ignores a row that is not the chosen customer's.
            const QString customerId = m_customers->selected()->id;
            const auto stored = co_await guarded(database->getFirst(t.select().where(t.id == customerId)));
            // A missing row leaves the held balance alone here, as nothing has been spent yet.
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
    // Read after the balance was refreshed, or the discount could still rest on the older balance.
    sale.figures = figures();
    // Two limits are tested: the cart's own overflow flag, and a total that was computed but lies
    // above the bound for one amount.
    if (sale.figures.tooLarge || sale.figures.total.minor() > MinorUnits::kDefaultBound) {
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Checkout Blocked"), tooLargeMessage(), 4);
        Q_EMIT flowFinished();
        co_return false;
    }
    sale.vatRate = vatRate();
    sale.customer = m_customers->selected();
    sale.branch = m_settings->selectedBranch();
    // A code that takes nothing off is not recorded: with a discount of 0 the sale is stored
    // without a voucher, though the code is still applied on screen.
    sale.voucherCode = sale.figures.discount.isPositive() ? m_appliedVoucherCode : QString();
    sale.affiliateCode = m_affiliateCode.trimmed();
    sale.pricingMode = pricingMode();

    QStringList blocked;
    // All lines are examined before refusing, so the notice names every product below cost at
    // once. A custom price equal to the cost passes.
    for (const PosCartItem &line : std::as_const(sale.lines)) {
        if (const auto cost = costAbovePrice(line, currency())) {
            blocked << line.listing.name + QStringLiteral(" (Price: ") + m_cart.money(line.unitPrice).counter()
                    + QStringLiteral(", Cost: ") + cost->counter() + u')';
        }
    }
    if (!blocked.isEmpty()) {
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Checkout Blocked"),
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
        // The balance on screen matters only if the voucher paid something and the sale's customer
        // is still the chosen one.
        if (sale.customer && spent > 0 && m_customers->selected() && m_customers->selected()->id == sale.customer->id) {
            const auto &t = database->businessCustomers();
            const QString customerId = sale.customer->id;
            const auto row = co_await guarded(database->getFirst(t.select().where(t.id == customerId)));
            // Tested again because the selection may have changed during the read. If the row is
            // gone, a held balance of 1000 with 300 spent becomes 700.
            if (m_customers->selected() && m_customers->selected()->id == customerId)
                m_customers->refreshSelected(row, spent);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Checkout error: ") + QString::fromUtf8(e.what());
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Checkout Failed"),
                         QStringLiteral("Failed to save transaction locally."));
        Q_EMIT flowFinished();
        co_return false;
    }

    // The sale is already stored, and print() reports its own failures, so a printer problem does
    // not undo the checkout. The wait can last until the cashier answers the save question, and
    // the counter stays busy meanwhile.
    co_await guarded(m_receipt->print(sale, stored));

    PosParts::notify(ToastHelper::Kind::Success, QStringLiteral("Checkout Successful"),
                     QStringLiteral("Transaction completed and saved locally."));
    // Only what this sale sold leaves the cart: items scanned while it was
    // stored or printed stay for the next one.
    removeSold(sale.lines);
    // The next sale starts clean: a customer or voucher carried over would be
    // charged to whoever comes next.
    clearSelectedCustomer();
    // The push is not awaited, so the checkout does not depend on the network. Without a sync
    // engine the sale simply stays stored on the device.
    if (auto *engine = Services::find<SyncEngineService>())
        runDetached(pushQueue(engine), QStringLiteral("Push after checkout"));
    // Released before the signal, so a listener that starts the next checkout is not turned away
    // by the busy test at the top.
    busy.release();
    Q_EMIT flowFinished();
    co_return true;
}

// ---- busy flags ----

void PosScannerController::setValidatingVoucher(bool on)
{
    assignAndNotify(this, m_isValidatingVoucher, on, &PosScannerController::isValidatingVoucherChanged);
}
// Reached through holdBusy() in validateCheckoutAsync(), whose first test reads this flag to turn
// a second sale away.
void PosScannerController::setCheckingOut(bool on)
{
    assignAndNotify(this, m_isCheckingOut, on, &PosScannerController::isCheckingOutChanged);
}
