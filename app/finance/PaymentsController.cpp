/*
 * Runs the revenue tab: it loads the business's revenue wallets, picks one by the business
 * currency, and has the bank, history and withdrawal parts load for it. The first load starts in
 * obtain(), and fetchData() repeats it. A choice goes through selectWallet(), which raises the
 * wallet epoch, replaces the balance and reloads those parts. A change of business context can
 * lead to a new choice among the wallets already held, without requesting them again.
 */
#include "finance/PaymentsController.h"

#include "api/PaymentsApi.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "finance/PayoutBanksController.h"
#include "finance/PayoutPermitController.h"
#include "finance/RevenueHistoryController.h"
#include "finance/RevenueRules.h"
#include "finance/WithdrawalController.h"
#include "net/SessionManager.h"
#include "ui/BusinessContext.h"
#include "ui/SessionScope.h"

#include <initializer_list>

PaymentsController::PaymentsController(QObject *parent)
    : Controller(parent)
    , m_withdrawal(new WithdrawalController(this))
    , m_banks(new PayoutBanksController(this))
    , m_history(new RevenueHistoryController(this))
    , m_permit(new PayoutPermitController(this))
{
    // The QPointer turns null once the context is destroyed, so the getters below test it and fall
    // back to empty text, and the role check to false.
    m_context = Services::find<BusinessContext>();
    if (m_context)
        connect(m_context, &BusinessContext::contextChanged, this, &PaymentsController::onContextChanged);
}

PaymentsController::~PaymentsController() = default;

PaymentsController *PaymentsController::obtain()
{
    if (auto *registered = Services::find<PaymentsController>())
        return registered;
    // Registration comes before init(), so a lookup made once loading has begun finds this
    // controller instead of building a second one.
    auto *made = new PaymentsController;
    Services::add<PaymentsController>(made);
    // The business home's context goes with the home: the countdown and the
    // controller go with it, as with a sign-out or another business.
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void PaymentsController::init()
{
    fetchData();
}

void PaymentsController::close()
{
    for (Controller *part : std::initializer_list<Controller *>{m_withdrawal, m_banks, m_history, m_permit})
        part->shutDown();
}

void PaymentsController::setLoading(bool on)
{
    assignAndNotify(this, m_isLoading, on, &PaymentsController::isLoadingChanged);
}

bool PaymentsController::isSalesRep() const
{
    return m_context && m_context->userRole() == QLatin1String("SALES_REP");
}

QString PaymentsController::title() const
{
    return isSalesRep() ? QStringLiteral("Affiliate Earnings & Payouts") : QStringLiteral("Revenue");
}

QString PaymentsController::businessCurrency() const
{
    return m_context ? m_context->businessCurrency() : QString();
}

QString PaymentsController::affiliateCode() const
{
    return m_context ? m_context->affiliateCode() : QString();
}

QString PaymentsController::staffId() const { return m_context ? m_context->staffId() : QString(); }

void PaymentsController::onContextChanged()
{
    Q_EMIT contextChanged();
    Q_EMIT walletChanged();
    // The wallet follows the business currency, also when it arrives after
    // the wallets.
    const QString target = businessCurrency();
    // Comparing with the currency of the last choice keeps repeated context signals from choosing
    // again. If the wallets were chosen for an empty currency and "EUR" arrives later, the two
    // differ and the choice runs; when it lands on the wallet already selected, only m_chosenFor
    // changes and nothing is fetched.
    if (m_wallets.isEmpty() || target == m_chosenFor)
        return;
    const int index = RevenueRules::chooseWallet(m_wallets, target);
    if (index >= 0 && (!m_selectedWallet || m_wallets.at(index) != *m_selectedWallet))
        launch(selectWallet(m_wallets.at(index)), QStringLiteral("Revenue wallet choice"));
    m_chosenFor = target;
}

void PaymentsController::fetchData()
{
    launch(fetchAll(), QStringLiteral("Revenue load"));
}

QCoro::Task<> PaymentsController::fetchAll()
{
    const BusyScope busy = holdBusy(&PaymentsController::setLoading);
    // A QCoro task starts when it is called, so these four loads run side by side and the awaits
    // only wait for their ends. The busy scope lasts until the final one.
    auto wallets = fetchWallets();
    auto banks = m_banks->fetchBanks();
    auto transactions = m_history->fetchTransactions();
    auto kyc = m_withdrawal->fetchKycStatus();
    co_await std::move(wallets);
    co_await std::move(banks);
    co_await std::move(transactions);
    co_await std::move(kyc);
}

QCoro::Task<> PaymentsController::fetchWallets()
{
    const ApiResult<QList<Wallet>> reply =
        co_await guarded(PaymentsApi::wallets(WalletKind::Revenue, SessionManager::getBusinessId()));
    // Without wallets the withdrawals are those of the default currency.
    if (!reply.ok()) {
        co_await m_withdrawal->fetchWithdrawals();
        co_return;
    }
    m_wallets = reply.value();
    Q_EMIT walletChanged();
    if (m_wallets.isEmpty()) {
        co_await m_history->fetchTransactions();
        co_await m_withdrawal->fetchWithdrawals();
        co_return;
    }
    // Remembered before the loads are awaited, so a context signal with the same currency in the
    // meantime does not choose again.
    m_chosenFor = businessCurrency();
    co_await selectWallet(m_wallets.at(RevenueRules::chooseWallet(m_wallets, m_chosenFor)));
}

QCoro::Task<> PaymentsController::selectWallet(Wallet wallet)
{
    // Raised before anything is fetched: requests still under way for the former wallet then hold
    // an old epoch, while those started below read the new one.
    ++m_walletEpoch;
    const QString currency = wallet.currency;
    m_balance = wallet.balance.in(currency.isEmpty() ? QStringLiteral("USD") : currency);
    m_selectedWallet = std::move(wallet);
    // A sheet open on the old wallet's figures starts again.
    m_withdrawal->walletChosen();
    Q_EMIT walletChanged();
    // A wallet that names no currency has its balance taken in USD, yet its banks and transactions
    // are requested without a currency filter.
    const std::optional<QString> filter = currency.isEmpty() ? std::nullopt : std::optional<QString>(currency);
    auto banks = m_banks->fetchBanks(filter);
    auto transactions = m_history->fetchTransactions(filter);
    auto withdrawals = m_withdrawal->fetchWithdrawals();
    co_await std::move(banks);
    co_await std::move(transactions);
    co_await std::move(withdrawals);
}
