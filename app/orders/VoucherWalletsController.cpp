/*
 * Loads the buyer's voucher wallets and shapes them into display cards. Both init and retry launch
 * fetchWallets, which ends with either a new wallet list or an error message. The raw list is what
 * is stored; walletCards builds the cards from it anew at each call, filling gaps in names and
 * currencies and formatting balances and dates.
 */
#include "orders/VoucherWalletsController.h"

#include "api/BuyerOrdersApi.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "orders/OrderFormat.h"

#include <QDate>
#include <QLocale>

#include <exception>

void VoucherWalletsController::init()
{
    launch(fetchWallets(), QStringLiteral("Loading voucher wallets"));
}

void VoucherWalletsController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &VoucherWalletsController::isLoadingChanged);
}

void VoucherWalletsController::setErrorMessage(const QString &message)
{
    assignAndNotify(this, m_errorMessage, message, &VoucherWalletsController::errorMessageChanged);
}

void VoucherWalletsController::retry()
{
    launch(fetchWallets(), QStringLiteral("Loading voucher wallets"));
}

QString VoucherWalletsController::formatUpdated(const QString &updatedAt)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A server time is shown on the local calendar, as every time on screen;
    // a bare date has no time to convert.
    if (const auto time = OrderFormat::time(updatedAt))
        return QStringLiteral("Updated ") + english.toString(time->toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
    // Reached when the text does not parse as a server time. Ten characters are the length of
    // yyyy-MM-dd, so whatever follows the date is ignored; text without a valid date gives an
    // empty string.
    const QDate date = QDate::fromString(updatedAt.left(10), Qt::ISODate);
    if (!date.isValid())
        return QString();
    return QStringLiteral("Updated ") + english.toString(date, QStringLiteral("MMM d, yyyy"));
}

QVariantList VoucherWalletsController::walletCards() const
{
    QVariantList cards;
    for (const QVariant &entry : m_wallets) {
        const QVariantMap wallet = entry.toMap();
        const QString name = wallet.value(QStringLiteral("business_name")).toString();
        const QString currency = wallet.value(QStringLiteral("currency")).toString();
        // An empty or missing name or currency is replaced here, the currency by NGN, while a
        // missing voucher code leaves just the "Code: " prefix.
        cards.append(QVariantMap{
            {QStringLiteral("businessName"), name.isEmpty() ? QStringLiteral("Unknown Business") : name},
            {QStringLiteral("code"),
             QStringLiteral("Code: ") + wallet.value(QStringLiteral("voucher_code")).toString()},
            {QStringLiteral("balanceText"),
             Money::fromMinorValue(wallet.value(QStringLiteral("balance")),
                                   currency.isEmpty() ? QStringLiteral("NGN") : currency)
                 .grouped()},
            {QStringLiteral("updatedText"), formatUpdated(wallet.value(QStringLiteral("updated_at")).toString())},
        });
    }
    return cards;
}

QCoro::Task<> VoucherWalletsController::fetchWallets()
{
    // A local of the coroutine, so it lives across the co_await and is released on every way out,
    // an exception included.
    const BusyScope busy = holdBusy(&VoucherWalletsController::setIsLoading);
    // Cleared before the request, so a retry does not show the previous failure while it waits.
    setErrorMessage(QString());
    const ApiResult<QVariantList> wallets = co_await guarded(BuyerOrdersApi::voucherWallets());
    if (wallets.ok()) {
        // Stored before the signal, because listeners respond by reading walletCards. The failure
        // branches leave m_wallets alone, so wallets loaded earlier stay available beside the
        // error.
        m_wallets = wallets.value();
        Q_EMIT walletsChanged();
    } else if (wallets.refused()) {
        // A refusal may bring its own message, with this text as the fallback; other failures get
        // the fixed text below.
        setErrorMessage(wallets.messageOr(QStringLiteral("Failed to load voucher wallets")));
    } else {
        setErrorMessage(QStringLiteral("An error occurred while fetching your wallets"));
    }
}
