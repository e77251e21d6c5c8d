/*
 * Loads the buyer's wallets, keeps one of them selected and turns the wallets and the selected
 * one's movements into maps for QML. A wallet load first replaces the list, then settles the
 * selection, then asks for the history of the selected currency. A tap on a card enters the same
 * path at the selection step. History loads share one request counter, which decides whose reply
 * may touch the rows and the loading flag.
 */
#include "orders/CustomerWalletController.h"

#include "api/PaymentsApi.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "sync/SyncSupport.h"
#include "ui/AppColor.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

// A wallet or movement without a currency is shown in dollars.
QString shownCurrency(const QString &currency) { return currency.isEmpty() ? QStringLiteral("USD") : currency; }

// The palette's gradient as "#RRGGBB" texts.
std::pair<QString, QString> gradientOf(const QString &currency)
{
    // The colour names come in lower case, so "#1a2b3c" leaves here as "#1A2B3C".
    const auto [start, end] = AppColor::walletGradient(currency);
    return {start.name().toUpper(), end.name().toUpper()};
}

} // namespace

CustomerWalletController *CustomerWalletController::obtain()
{
    if (auto *registered = Services::find<CustomerWalletController>())
        return registered;
    // The new controller is registered before init() starts the first load, so a lookup made
    // during that load finds this instance and does not make a second one.
    auto *made = new CustomerWalletController;
    Services::add<CustomerWalletController>(made);
    SessionScope::endWithOwner(made, DataOwner::Account);
    made->init();
    return made;
}

void CustomerWalletController::init()
{
    launch(fetchWallets(), QStringLiteral("Loading wallets"));
}

void CustomerWalletController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &CustomerWalletController::isLoadingChanged);
}

void CustomerWalletController::setIsLoadingTransactions(bool loading)
{
    assignAndNotify(this, m_isLoadingTransactions, loading, &CustomerWalletController::isLoadingTransactionsChanged);
}

void CustomerWalletController::setSelectedWallet(std::optional<Wallet> wallet)
{
    // The cards carry the "selected" flag, so a change of selection is announced as a change of
    // the wallets.
    m_selectedWallet = std::move(wallet);
    Q_EMIT walletsChanged();
}

QVariantList CustomerWalletController::walletCards() const
{
    QVariantList cards;
    for (int i = 0; i < m_wallets.size(); ++i) {
        const Wallet &wallet = m_wallets.at(i);
        const QString currency = shownCurrency(wallet.currency);
        const auto [start, end] = gradientOf(currency);
        // The "index" value is the card's place in m_wallets, the same number selectWalletAt()
        // expects back. Wallets are compared by id, and no card is selected while m_selectedWallet
        // is empty.
        cards.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("title"), currency + QStringLiteral(" Wallet")},
            {QStringLiteral("balanceText"), wallet.balance.in(currency).grouped()},
            {QStringLiteral("selected"), m_selectedWallet && wallet.id == m_selectedWallet->id},
            {QStringLiteral("gradientStart"), start},
            {QStringLiteral("gradientEnd"), end},
        });
    }
    return cards;
}

QString CustomerWalletController::formatTransactionTime(const QString &createdAt)
{
    // A time that cannot be parsed is shown as the present moment. The locale is fixed, so month
    // names and AM/PM do not follow the device's language: 14:05 local time reads "2:05 PM".
    const std::optional<QDateTime> parsed = syncutil::parseServerTime(createdAt);
    const QDateTime at = parsed ? parsed->toLocalTime() : QDateTime::currentDateTime();
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(at, QStringLiteral("MMM d, yyyy • h:mm AP"));
}

QVariantList CustomerWalletController::transactionRows() const
{
    QVariantList rows;
    for (const WalletTransaction &tx : m_transactions) {
        // The sign comes from the credit flag alone and is put in front of the grouped amount.
        rows.append(QVariantMap{
            {QStringLiteral("description"), tx.description.isEmpty() ? QStringLiteral("Transaction") : tx.description},
            {QStringLiteral("timeText"), formatTransactionTime(tx.createdAt)},
            {QStringLiteral("reference"), tx.reference},
            {QStringLiteral("amountText"),
             (tx.credit ? QStringLiteral("+") : QStringLiteral("-"))
                 + tx.amount.in(shownCurrency(tx.currency)).grouped()},
            {QStringLiteral("isCredit"), tx.credit},
        });
    }
    return rows;
}

void CustomerWalletController::refresh()
{
    launch(fetchWallets(true), QStringLiteral("Refreshing wallets"));
}

void CustomerWalletController::selectWalletAt(int index)
{
    // An index outside the present list is ignored, since the list may have been replaced after
    // the card was drawn.
    if (index < 0 || index >= m_wallets.size())
        return;
    launch(selectWallet(m_wallets.at(index)), QStringLiteral("Loading wallet history"));
}

QCoro::Task<> CustomerWalletController::fetchWallets(bool isRefresh)
{
    // The first spinner lasts until the first history is in as well; a pull
    // leaves the content in place.
    BusyScope busy;
    // The scope is declared outside the condition so that the hold lasts until the coroutine ends,
    // through each early return below.
    if (!isRefresh)
        busy = holdBusy(&CustomerWalletController::setIsLoading);
    const ApiResult<QList<Wallet>> reply = co_await guarded(PaymentsApi::wallets(WalletKind::Person));
    if (reply.failed()) {
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Failed to load wallets."));
        co_return;
    }
    // A reply that is neither failed nor ok ends here without a notice, and the present wallets
    // and selection stay.
    if (!reply.ok())
        co_return;
    m_wallets = reply.value();
    Q_EMIT walletsChanged();
    if (m_wallets.isEmpty()) {
        setSelectedWallet(std::nullopt);
        co_await fetchTransactions(QString(), false);
    } else if (!m_selectedWallet) {
        co_await selectWallet(m_wallets.first());
    } else {
        // The selection is carried over by currency, and the stored copy is replaced so that it
        // has the fresh balance. When no wallet has that currency any more, the first one is
        // selected.
        const QString currency = m_selectedWallet->currency;
        const auto same = std::find_if(m_wallets.cbegin(), m_wallets.cend(),
                                       [&](const Wallet &wallet) { return wallet.currency == currency; });
        if (same != m_wallets.cend()) {
            setSelectedWallet(*same);
            co_await fetchTransactions(currency, false);
        } else {
            co_await selectWallet(m_wallets.first());
        }
    }
}

QCoro::Task<> CustomerWalletController::selectWallet(Wallet wallet)
{
    // The currency is copied out before the wallet is moved away. The wallet itself is taken by
    // value, so replacing m_wallets during the load does not affect it.
    const QString currency = wallet.currency;
    setSelectedWallet(std::move(wallet));
    co_await fetchTransactions(currency, true);
}

QCoro::Task<> CustomerWalletController::fetchTransactions(QString currency, bool showLoader)
{
    // Each load takes the next number. If two taps get 1 and 2, the reply to 1 finds the counter
    // at 2 and leaves both the rows and the loading flag to load 2.
    const quint64 request = ++m_historyRequest;
    if (showLoader)
        setIsLoadingTransactions(true);
    const ApiResult<QList<WalletTransaction>> reply =
        co_await guarded(PaymentsApi::transactions(currency, WalletKind::Person));
    // A later choice has been made meanwhile: its own load fills the history.
    if (request != m_historyRequest)
        co_return;
    if (reply.ok()) {
        m_transactions = reply.value();
        Q_EMIT transactionsChanged();
    } else if (reply.failed()) {
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Failed to load transaction history."));
    }
    // Checked again because a listener of transactionsChanged may already have started another
    // load, which then owns the flag.
    if (request == m_historyRequest)
        setIsLoadingTransactions(false);
}
