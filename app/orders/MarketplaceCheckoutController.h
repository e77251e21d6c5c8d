#pragma once

#include "api/ApiResult.h"
#include "core/Money.h"
#include "ui/Controller.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class MarketplaceCartController;
struct MarketplaceCartItem;

// The checkout ("/marketplace-checkout"): the buyer's currency, payment
// method and per-store codes over the shared cart, priced by the backend
// after every change; placing the order, paying on the hosted page and
// verifying the payment.
//
// An order that was placed but not paid (the payment page closed, or the
// payment not verified) is kept by its id: pressing the button again pays
// that order instead of placing a second one. Any change of what was priced
// (lines, currency, method, codes) forgets it, since its amounts would no
// longer be the ones shown.
class MarketplaceCheckoutController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the checkout route")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isCalculating READ isCalculating NOTIFY isCalculatingChanged)
    Q_PROPERTY(QString checkoutCurrency READ checkoutCurrency NOTIFY checkoutCurrencyChanged)
    Q_PROPERTY(QStringList supportedCurrencies READ supportedCurrencies NOTIFY supportedCurrenciesChanged)
    // The checkout currency's place in the list (-1 when not listed).
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY supportedCurrenciesChanged)
    Q_PROPERTY(QString paymentGateway READ paymentGateway NOTIFY paymentGatewayChanged)
    Q_PROPERTY(QVariantMap appliedVouchers READ appliedVouchers NOTIFY codesChanged)
    Q_PROPERTY(QVariantMap appliedAffiliates READ appliedAffiliates NOTIFY codesChanged)
    Q_PROPERTY(QVariantMap lockedAffiliates READ lockedAffiliates NOTIFY codesChanged)
    Q_PROPERTY(QVariantMap totals READ totals NOTIFY totalsChanged)
    Q_PROPERTY(bool cartEmpty READ cartEmpty NOTIFY cartChanged)
    // Per store: "businessId", "businessName", "lines" ("name", "imageUrl",
    // "priceText", "quantityText"), "voucher", "affiliate", "locked" and
    // "breakdown" (rows of "label" and "amountText"; empty without one).
    Q_PROPERTY(QVariantList storeGroups READ storeGroups NOTIFY storeGroupsChanged)
    // The fee rows that make up the grand total: "label", "amountText", "minor", "shown".
    Q_PROPERTY(QVariantList feeRows READ feeRows NOTIFY totalsChanged)
    Q_PROPERTY(QString grandTotalText READ grandTotalText NOTIFY totalsChanged)
    Q_PROPERTY(bool hasPendingOrder READ hasPendingOrder NOTIFY pendingOrderChanged)
    Q_PROPERTY(QString placeButtonText READ placeButtonText NOTIFY pendingOrderChanged)
    // The success dialog: open, and what it shows (see successSummary).
    Q_PROPERTY(bool successOpen READ successOpen NOTIFY successChanged)
    Q_PROPERTY(QVariantMap success READ success NOTIFY successChanged)

public:
    explicit MarketplaceCheckoutController(QObject *parent = nullptr);

    void init() override;

    bool isLoading() const { return m_isLoading; }
    bool isCalculating() const { return m_isCalculating; }
    QString checkoutCurrency() const { return m_checkoutCurrency; }
    QStringList supportedCurrencies() const { return m_supportedCurrencies; }
    int currencyIndex() const { return int(m_supportedCurrencies.indexOf(m_checkoutCurrency)); }
    QString paymentGateway() const { return m_paymentGateway; }
    QVariantMap appliedVouchers() const { return m_appliedVouchers; }
    QVariantMap appliedAffiliates() const { return m_appliedAffiliates; }
    QVariantMap lockedAffiliates() const { return m_lockedAffiliates; }
    QVariantMap totals() const { return m_totals; }
    bool cartEmpty() const;
    QVariantList storeGroups() const;
    QVariantList feeRows() const;
    QString grandTotalText() const;
    bool hasPendingOrder() const { return !m_pendingOrderId.isEmpty(); }
    QString pendingOrderId() const { return m_pendingOrderId; }
    QString placeButtonText() const;
    bool successOpen() const { return m_successOpen; }
    QVariantMap success() const { return m_success; }

    // Major units of the last totals (0 when absent).
    Money amount(const char *key) const;

    // The body sent alike to the fee calculation and to the checkout.
    QVariantMap checkoutBody() const;

    QCoro::Task<> fetchSupportedCurrencies();
    QCoro::Task<> calculateCart();
    // Places the order (or pays the kept one); the order as it stands after
    // its payment, for the success dialog.
    QCoro::Task<ApiResult<QVariantMap>> processCheckout();

    // What the success dialog shows for a checkout reply's "data":
    // "totalText", "orderId" (empty when none) and "subOrders" ("name",
    // "totalText", "statusText", "idText").
    static QVariantMap successSummary(const QVariantMap &data, const QString &checkoutCurrency);

    Q_INVOKABLE void setCheckoutCurrency(const QString &code);
    Q_INVOKABLE void choosePaymentMethod(const QString &gateway);
    Q_INVOKABLE void applyVoucher(const QString &businessId, const QString &text);
    Q_INVOKABLE void removeVoucher(const QString &businessId);
    Q_INVOKABLE void applyAffiliate(const QString &businessId, const QString &text);
    Q_INVOKABLE void removeAffiliate(const QString &businessId);
    Q_INVOKABLE void placeOrder();
    // "View Order Details": clears the cart, then the order detail in place
    // of this screen, or back to the first page without an order id.
    Q_INVOKABLE void viewOrderDetails();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void isLoadingChanged();
    void isCalculatingChanged();
    void checkoutCurrencyChanged();
    void supportedCurrenciesChanged();
    void paymentGatewayChanged();
    void codesChanged();
    void totalsChanged();
    void cartChanged();
    void storeGroupsChanged();
    void pendingOrderChanged();
    void successChanged();

private:
    QCoro::Task<ApiResult<QVariantMap>> payOnHostedPage(QString link, QString title, QVariantMap placed,
                                                        QString orderId);
    QCoro::Task<ApiResult<QVariantMap>> payPendingOrder();
    QCoro::Task<QVariantMap> paidOrder(QVariantMap placed);
    // After a refused payment of the kept order: the order as read again when
    // it was paid meanwhile (the paid cart cleared); nothing when it still
    // waits for a payment, or could not be read. An order closed unpaid is
    // forgotten, so that the next press places a new one.
    QCoro::Task<std::optional<QVariantMap>> settledKeptOrder(QString orderId);
    void startCalculation();
    void setLoading(bool on);
    void setCalculating(bool on);
    void setTotals(const QVariantMap &totals);
    void forgetPendingOrder();
    void keepPendingOrder(const QString &orderId, const QVariantMap &placed);
    // Takes up the cart's unpaid order when it was placed for what the
    // checkout would send now.
    void adoptUnpaidOrder();
    void keepPendingOrderWithCart(const QString &orderId, const QVariantMap &placed);
    QByteArray fingerprint() const;
    void clearCart();
    static void notice(const QString &title, const QString &message, int kind);

    MarketplaceCartController *m_cart = nullptr;
    bool m_isLoading = false;
    bool m_isCalculating = false;
    QString m_checkoutCurrency;
    QStringList m_supportedCurrencies;
    QString m_paymentGateway = QStringLiteral("flutterwave");
    QVariantMap m_appliedVouchers;
    QVariantMap m_appliedAffiliates;
    QVariantMap m_lockedAffiliates;
    QVariantMap m_totals;
    // Only the newest calculation may set the totals and clear the flag.
    quint64 m_calculation = 0;
    QString m_pendingOrderId;
    // The kept order as it was placed.
    QVariantMap m_pendingOrder;
    bool m_successOpen = false;
    QVariantMap m_success;
};
