#pragma once

#include "core/Money.h"
#include "pos/PosCart.h"
#include "pos/PosCustomerChoice.h"
#include "pos/PosProductLookup.h"
#include "pos/PosReceipt.h"
#include "pos/PosSaleSettings.h"
#include "pos/PosVoucherCheck.h"
#include "storage/BusinessCustomersTable.h"
#include "storage/ListingsTable.h"
#include "storage/LocationsTable.h"
#include "ui/Controller.h"

#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/KeyedListModel.h"

class AppDatabase;
class DesktopScannerController;
class PosBarcodeIndex;

// The counter sale in progress, as the counter's screen shows it: the cart
// (a PosCart value) with its lines, pricing mode, affiliate code and voucher
// (PosVoucherCheck), and the checkout, which has PosCheckoutService store the
// sale, PosReceipt print it, and pushes it. Its other panels are parts it
// forwards to: the scans, searches and price check (PosProductLookup), the
// customer (PosCustomerChoice), and the settings and branch the counter
// sells under (PosSaleSettings).
//
// The business home owns it (obtain()): the "pos" tab shows it while the tab
// is shown, and it ends with its business, on a switch, a sign-out or when
// the business home goes. The business
// settings are read as stored on this device (the pull and the settings
// screen store them); BusinessSettingsSource is only asked to load them.
class PosScannerController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isCheckPriceMode READ isCheckPriceMode WRITE setCheckPriceMode NOTIFY isCheckPriceModeChanged)
    Q_PROPERTY(QVariant lastCheckedListing READ lastCheckedListingValue NOTIFY lastCheckedListingChanged)
    Q_PROPERTY(QString pricingMode READ pricingMode WRITE setPricingMode NOTIFY pricingModeChanged)
    Q_PROPERTY(QString affiliateCode READ affiliateCode WRITE setAffiliateCode NOTIFY affiliateCodeChanged)
    Q_PROPERTY(KeyedListModel *cartItems READ cartModel CONSTANT)
    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartChanged)
    Q_PROPERTY(QString searchText READ searchQuery WRITE searchListings NOTIFY searchQueryChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(KeyedListModel *searchResults READ searchResultsModel CONSTANT)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(QVariant selectedCustomer READ selectedCustomerValue NOTIFY selectedCustomerChanged)
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY selectedCustomerChanged)
    Q_PROPERTY(QString customerQuery READ customerQuery WRITE searchCustomers NOTIFY customerQueryChanged)
    Q_PROPERTY(KeyedListModel *customerResults READ customerResultsModel CONSTANT)
    Q_PROPERTY(bool isSearchingCustomers READ isSearchingCustomers NOTIFY isSearchingCustomersChanged)
    Q_PROPERTY(QString appliedVoucherCode READ appliedVoucherCode NOTIFY voucherChanged)
    Q_PROPERTY(QString voucherText READ voucherText WRITE setVoucherText NOTIFY voucherTextChanged)
    Q_PROPERTY(bool hasVoucherDiscount READ hasVoucherDiscount NOTIFY figuresChanged)
    Q_PROPERTY(bool isValidatingVoucher READ isValidatingVoucher NOTIFY isValidatingVoucherChanged)
    Q_PROPERTY(double vatRate READ vatRate NOTIFY vatRateChanged)
    // False until this business's settings (VAT rate, currency, voucher
    // rules) were stored on this device; the counter sells nothing until then.
    Q_PROPERTY(bool settingsKnown READ settingsKnown NOTIFY settingsKnownChanged)
    // Why sales are refused, shown over the checkout button; empty when they are not.
    Q_PROPERTY(QString settingsMessage READ settingsMessage NOTIFY settingsKnownChanged)
    Q_PROPERTY(QVariantList branches READ branchList NOTIFY branchesChanged)
    Q_PROPERTY(QString selectedBranchId READ selectedBranchId WRITE selectBranch NOTIFY selectedBranchChanged)
    Q_PROPERTY(bool isSearchingUsers READ isSearchingUsers NOTIFY isSearchingUsersChanged)
    Q_PROPERTY(KeyedListModel *usersForLinking READ usersModel CONSTANT)
    Q_PROPERTY(bool isLinkingUser READ isLinkingUser NOTIFY isLinkingUserChanged)
    Q_PROPERTY(bool isCheckingOut READ isCheckingOut NOTIFY isCheckingOutChanged)
    Q_PROPERTY(bool saveOfferOpen READ saveOfferOpen NOTIFY saveOfferOpenChanged)
    // Shown texts of the figures, in the business currency without grouping.
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY figuresChanged)
    Q_PROPERTY(QString vatLabel READ vatLabel NOTIFY vatRateChanged)
    Q_PROPERTY(QString vatText READ vatText NOTIFY figuresChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY figuresChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY figuresChanged)
    Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencyChanged)

public:
    enum class PricingMode { selling, wholesale };
    Q_ENUM(PricingMode)

    explicit PosScannerController(QObject *parent = nullptr);
    ~PosScannerController() override;

    // The counter of the open business home, made and started on the first
    // ask; a new one once the business it served has ended.
    static PosScannerController *obtain();

    void init() override;
    void close() override;
    // The tab view's start and end: runs init() once, and the close step.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop() { shutDown(); }

    AppDatabase *db() const;

    // ---- cart and pricing ----
    QCoro::Task<> loadLocations();
    QCoro::Task<> searchListingsAsync(QString query);
    QCoro::Task<> addScanResultAsync(QString code);
    void addToCart(const LocalListing &listing);
    Q_INVOKABLE void incrementQuantity(const QString &listingId);
    Q_INVOKABLE void decrementQuantity(const QString &listingId);
    Q_INVOKABLE void removeFromCart(const QString &listingId);
    Q_INVOKABLE void clearCart();
    // A negative price changes nothing; one past the largest amount is refused.
    void updateCustomPrice(const QString &listingId, const Money &price);
    // The edit-price dialog's text: a number >= 0 applies; anything else
    // closes the dialog without a change. True when applied.
    Q_INVOKABLE bool applyEditedPrice(const QString &listingId, const QString &text);
    // A line's unit price with two decimals, as the edit-price field starts.
    Q_INVOKABLE QString unitPriceText(const QString &listingId) const;
    qint64 getPriceForListing(const LocalListing &listing) const;
    void setPricingMode(PricingMode mode);
    void setPricingMode(const QString &modeName);
    // Every line at its listing's price for the mode; refused, with the
    // cart unchanged, when that would take the sale past the largest amount.
    bool updateCartPrices();
    void setAffiliateCode(const QString &code);
    Q_INVOKABLE void clearLastCheckedListing() { m_lookup->clearLastChecked(); }
    PosFigures figures() const { return m_cart.figures(); }
    const PosCart &cart() const { return m_cart; }

    // ---- customers and the voucher ----
    QCoro::Task<> validateVoucherAsync(QString code);
    QCoro::Task<> searchCustomersAsync(QString query);
    void selectCustomer(const LocalBusinessCustomer &customer);
    Q_INVOKABLE void clearSelectedCustomer();
    QCoro::Task<> searchUsersForLinkingAsync(QString query);
    QCoro::Task<> linkRegisteredUserAsync(QString userId);
    // Empties the applied voucher (the voucher field was blanked).
    Q_INVOKABLE void clearAppliedVoucher();

    // ---- checkout ----
    // True when the sale was stored. A second call while one runs is refused.
    QCoro::Task<bool> validateCheckoutAsync();
    // The order-number source: a fresh UUIDv4 by default (tests force repeats).
    void setUuidSource(std::function<QUuid()> source) { m_uuid = std::move(source); }

    // ---- invokables of the screen (they start the flows above) ----
    Q_INVOKABLE void searchListings(const QString &query);
    Q_INVOKABLE void addScanResult(const QString &code);
    Q_INVOKABLE void addSearchResult(const QString &listingId);
    Q_INVOKABLE void validateVoucher(const QString &code);
    Q_INVOKABLE void searchCustomers(const QString &query);
    Q_INVOKABLE void selectCustomerById(const QString &customerId);
    // Enter in the customer search: the one customer found is the one meant;
    // with none or several, nothing is chosen.
    Q_INVOKABLE void chooseOnlyCustomerHit();
    Q_INVOKABLE void searchUsersForLinking(const QString &query);
    Q_INVOKABLE void linkRegisteredUser(const QString &userId);
    Q_INVOKABLE void validateCheckout();
    Q_INVOKABLE void openListing(const QString &listingId);
    // The "No Printer Configured" question's answer.
    Q_INVOKABLE void answerSaveOffer(bool save);
    // The wedge scanner listens on this window while the screen is shown.
    Q_INVOKABLE void listenOn(QObject *window, QObject *scope = nullptr);
    DesktopScannerController *scanner() const { return m_lookup->scanner(); }
    // The in-memory barcode look-up of the business's listings; null until
    // the counter has started (or without a database).
    PosBarcodeIndex *barcodeIndex() const { return m_lookup->barcodeIndex(); }

    // ---- observables ----
    bool isCheckPriceMode() const { return m_lookup->isCheckPriceMode(); }
    void setCheckPriceMode(bool on) { m_lookup->setCheckPriceMode(on); }
    QVariantMap lastCheckedListing() const { return m_lookup->lastCheckedListing(); }
    QVariant lastCheckedListingValue() const { return lastCheckedListing(); }
    std::optional<LocalListing> lastChecked() const { return m_lookup->lastChecked(); }
    QString pricingMode() const;
    PricingMode pricingModeValue() const { return m_pricingMode; }
    QString affiliateCode() const { return m_affiliateCode; }
    KeyedListModel *cartModel() const { return m_cartModel; }
    int cartCount() const { return int(m_cart.size()); }
    PosProductLookup *lookup() const { return m_lookup; }
    QString searchQuery() const { return m_lookup->query(); }
    KeyedListModel *searchResultsModel() const { return m_lookup->resultsModel(); }
    const QList<LocalListing> &searchResultRows() const { return m_lookup->resultRows(); }
    bool isSearching() const { return m_lookup->isSearching(); }
    PosCustomerChoice *customers() const { return m_customers; }
    std::optional<LocalBusinessCustomer> selectedCustomer() const { return m_customers->selected(); }
    QVariant selectedCustomerValue() const { return m_customers->selectedMap(); }
    bool hasCustomer() const { return m_customers->selected().has_value(); }
    QString customerQuery() const { return m_customers->query(); }
    KeyedListModel *customerResultsModel() const { return m_customers->resultsModel(); }
    const QList<LocalBusinessCustomer> &customerResultRows() const { return m_customers->resultRows(); }
    bool isSearchingCustomers() const { return m_customers->isSearching(); }
    QString appliedVoucherCode() const { return m_appliedVoucherCode; }
    QString voucherText() const { return m_voucherText; }
    void setVoucherText(const QString &text);
    bool hasVoucherDiscount() const { return figures().discount.isPositive(); }
    bool isValidatingVoucher() const { return m_isValidatingVoucher; }
    double vatRate() const { return m_cart.vatRate(); }
    PosSaleSettings *settings() const { return m_settings; }
    bool settingsKnown() const { return m_settings->known(); }
    QString settingsMessage() const { return m_settings->message(); }
    bool vouchersEnabled() const { return m_settings->voucherRules().enabled; }
    QVariantList branchList() const { return m_settings->branchList(); }
    const QList<LocalLocation> &branches() const { return m_settings->branches(); }
    std::optional<LocalLocation> selectedBranch() const { return m_settings->selectedBranch(); }
    QString selectedBranchId() const { return m_settings->selectedBranchId(); }
    void selectBranch(const QString &branchId) { m_settings->selectBranch(branchId); }
    bool isSearchingUsers() const { return m_customers->isSearchingUsers(); }
    KeyedListModel *usersModel() const { return m_customers->usersModel(); }
    bool isLinkingUser() const { return m_customers->isLinkingUser(); }
    bool isCheckingOut() const { return m_isCheckingOut; }
    bool saveOfferOpen() const { return m_receipt->saveOfferOpen(); }
    QString subtotalText() const;
    QString vatLabel() const;
    QString vatText() const;
    QString discountText() const;
    QString totalText() const;
    QString currencySymbol() const;
    QString currency() const;

    // Money as this screen shows it: the business currency's sign and two
    // decimals without grouping.
    QString money(qint64 minor) const;

Q_SIGNALS:
    void isCheckPriceModeChanged();
    void lastCheckedListingChanged();
    void pricingModeChanged();
    void affiliateCodeChanged();
    void cartChanged();
    void searchQueryChanged();
    void isSearchingChanged();
    void selectedCustomerChanged();
    void customerQueryChanged();
    void isSearchingCustomersChanged();
    void voucherChanged();
    void voucherTextChanged();
    void isValidatingVoucherChanged();
    void vatRateChanged();
    void settingsKnownChanged();
    void branchesChanged();
    void selectedBranchChanged();
    void isSearchingUsersChanged();
    void isLinkingUserChanged();
    void isCheckingOutChanged();
    void saveOfferOpenChanged();
    void figuresChanged();
    void currencyChanged();
    void saveOfferAnswered(bool save);
    // Linking a registered user has finished, whatever its outcome.
    void linkFinished();
    // A scan, search or checkout flow has finished (tests wait on it).
    void flowFinished();

private:
    void setValidatingVoucher(bool on);
    void setCheckingOut(bool on);
    // The cart is priced with the applied voucher of the chosen customer.
    void repriceVoucher();
    void refreshCart();
    // Takes a finished sale's lines and quantities out of the cart.
    void removeSold(const QList<PosCartItem> &sold);
    void refreshLine(const QString &listingId);
    QVariantMap lineRecord(const PosCartItem &line) const;
    // Says that the sale would come to more than an amount can hold.
    void refuseTooLarge() const;
    QString tooLargeMessage() const;
    QString figureText(const Money &amount) const;

    PricingMode m_pricingMode = PricingMode::selling;
    QString m_affiliateCode;
    PosCart m_cart;
    KeyedListModel *m_cartModel;
    PosProductLookup *m_lookup;
    PosCustomerChoice *m_customers;
    PosSaleSettings *m_settings;
    PosReceipt *m_receipt;
    QString m_appliedVoucherCode;
    QString m_voucherText;
    bool m_isValidatingVoucher = false;
    bool m_isCheckingOut = false;
    std::function<QUuid()> m_uuid;
    bool m_started = false;
};
