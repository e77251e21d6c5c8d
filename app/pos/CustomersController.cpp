/*
 * Holds the customer rows in memory and turns them into the filtered, formatted maps that QML
 * draws. A load syncs through the customer service, reads the local rows and replaces the whole
 * list; linking a user ends with that same load, so a new customer arrives by the same path. The
 * coroutines report back through the change signals, with a counter behind the loading flag and a
 * generation number behind the user search. init() must come before a load, link or search,
 * because it sets the service pointer they use.
 */
#include "pos/CustomersController.h"

#include "business/BusinessSettingsSource.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "pos/RegisteredUsers.h"
#include "storage/AppDatabase.h"
#include "sync/CustomerService.h"
#include "ui/ToastHelper.h"

#include <QDebug>

namespace {

// Case matters in Qt's date formats: MM is the month, mm the minutes, and HH the 24-hour clock, as
// in "2024-03-05 14:07".
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QVariantMap detail(const QString &icon, const QString &label, const QString &value)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Lowers only the text, so the query must already be lower case. A missing value matches nothing.
bool containsFolded(const std::optional<QString> &text, const QString &query)
{
    return text && text->toLower().contains(query);
}

// This page's notices stand at the top of the window, on green or red.
void notifyTop(ToastHelper::Kind kind, const QString &title, const QString &message)
{
    ToastHelper::Options options = ToastHelper::preset(kind);
    options.placement = ToastHelper::Placement::Top;
    ToastHelper::show(title, message, options);
}

} // namespace

CustomersController::CustomersController(QObject *parent) : Controller(parent) {}

void CustomersController::start()
{
    if (m_started)
        return;
    // Set before init() runs, so another start() cannot connect to the settings again or start a
    // second first load.
    m_started = true;
    init();
}

void CustomersController::init()
{
    m_customerService = Services::find<CustomerService>();
    if (!m_customerService) {
        // Normally made at start-up; a page opened without it makes the one
        // every later reader shares.
        m_customerService = new CustomerService();
        Services::put<CustomerService>(m_customerService);
    }
    // Rows carry amounts already formatted in the currency, and bizCurrency shares this notify
    // signal, so a new currency has to announce the list as changed although no customer did.
    if (auto *settings = BusinessSettingsSource::obtain())
        connect(settings, &BusinessSettingsSource::defaultCurrencyChanged, this,
                &CustomersController::filteredCustomersChanged);
    launch(loadCustomers(), QStringLiteral("Error loading customers"));
}

void CustomersController::refresh()
{
    launch(loadCustomers(), QStringLiteral("Error loading customers"));
}

QCoro::Task<> CustomersController::loadCustomers()
{
    if (!Services::find<AppDatabase>()) {
        // Nothing to read without the local store (a page drawn outside the app).
        qDebug().noquote() << "Error loading customers: no local database";
        // Leaves before setLoading(true), so the busy count stays balanced.
        co_return;
    }
    setLoading(true);
    try {
        // The sync comes first so that the read below sees what it stored. If either call throws,
        // m_customers keeps its earlier rows.
        co_await guarded(m_customerService->syncCustomers());
        const QList<LocalBusinessCustomer> rows = co_await guarded(m_customerService->getLocalCustomers());
        m_customers = rows;
        Q_EMIT filteredCustomersChanged();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error loading customers:" << error.what();
    }
    setLoading(false);
}

// Gives false both when the service returns no customer and when it throws. The id is taken by
// value because the coroutine outlives the caller's expression, and a reference could dangle after
// the first suspension.
QCoro::Task<bool> CustomersController::linkCustomer(QString userId)
{
    setLoading(true);
    bool linked = false;
    try {
        const std::optional<LocalBusinessCustomer> customer =
                co_await guarded(m_customerService->linkRegisteredUser(userId));
        if (customer) {
            // This nested load raises the busy count from 1 to 2 and back to 1, so isLoading does
            // not flicker in between. loadCustomers() catches its own standard exceptions, so a
            // failed reload still counts as a successful link.
            co_await loadCustomers();
            linked = true;
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error linking customer:" << error.what();
    }
    setLoading(false);
    co_return linked;
}

QCoro::Task<> CustomersController::searchUsersAPI(QString query)
{
    // Only the newest query's reply is shown, and only it ends the search.
    const quint64 generation = ++m_userSearchGeneration;
    setSearching(true);
    QVariantList users;
    try {
        const QVariantList found = co_await guarded(m_customerService->searchUsers(query));
        // With "an" as generation 1 and "ann" as 2, a late reply to "an" finds 1 != 2 and leaves
        // both the results and the searching flag to the newer search.
        if (generation != m_userSearchGeneration)
            co_return;
        for (const QVariant &entry : found) {
            const QVariantMap user = registeredUserRecord(entry.toMap());
            // The second line of a found user is the phone, or the email when there is no phone;
            // with neither it stays empty.
            QString line = user.value(QStringLiteral("phone")).toString();
            if (line.isEmpty())
                line = user.value(QStringLiteral("email")).toString();
            const QString name = user.value(QStringLiteral("name")).toString();
            users.append(QVariantMap{{QStringLiteral("id"), user.value(QStringLiteral("id"))},
                                     {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Unnamed user") : name},
                                     {QStringLiteral("line"), line}});
        }
    } catch (...) {
        if (generation == m_userSearchGeneration)
            setSearching(false);
        // Passed on whether or not this search is still the newest, so the failure reaches whoever
        // started the task.
        throw;
    }
    m_foundUsers = users;
    Q_EMIT foundUsersChanged();
    setSearching(false);
}

void CustomersController::openAddDialog()
{
    // Results of an earlier search are dropped before the dialog opens, so it does not start with
    // old users.
    m_foundUsers.clear();
    Q_EMIT foundUsersChanged();
    setAddDialogOpen(true);
}

void CustomersController::closeAddDialog()
{
    setAddDialogOpen(false);
}

void CustomersController::searchUsers(const QString &text)
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return;
    launch(searchUsersAPI(query), QStringLiteral("Search users failed"));
}

void CustomersController::addUser(const QString &userId)
{
    // The key holds no user id, so adds of different users share it.
    runOnce(QStringLiteral("linkCustomer"), [&] { return addUserFlow(userId); });
}

QCoro::Task<> CustomersController::addUserFlow(QString userId)
{
    // The dialog closes only on success; after a failure it stays open with its results, ready for
    // another try.
    if (co_await linkCustomer(userId)) {
        setAddDialogOpen(false);
        notifyTop(ToastHelper::Kind::Success, QStringLiteral("Success"), QStringLiteral("Customer added successfully"));
    } else {
        notifyTop(ToastHelper::Kind::Error, QStringLiteral("Error"), QStringLiteral("Failed to link customer"));
    }
}

// Filters afresh on each call, customerCount() included. The query is trimmed and lowered first,
// so " Ann " becomes "ann" and finds "Joanna" by name; phone and email are searched the same way.
// A blank query returns the full list.
QList<LocalBusinessCustomer> CustomersController::filteredCustomers() const
{
    const QString query = m_searchQuery.trimmed().toLower();
    if (query.isEmpty())
        return m_customers;
    QList<LocalBusinessCustomer> shown;
    for (const LocalBusinessCustomer &customer : m_customers) {
        if (customer.name.toLower().contains(query) || containsFolded(customer.phone, query)
            || containsFolded(customer.email, query))
            shown.append(customer);
    }
    return shown;
}

QVariantList CustomersController::filteredCustomerRows() const
{
    QVariantList rows;
    for (const LocalBusinessCustomer &customer : filteredCustomers())
        rows.append(customerRow(customer));
    return rows;
}

// Asks the settings each time and keeps no copy, so rows built after a currency change use the new
// one. Without settings the currency is an empty string.
QString CustomersController::bizCurrency() const
{
    auto *settings = BusinessSettingsSource::obtain();
    return settings ? settings->defaultCurrency() : QString();
}

QVariantMap CustomersController::customerRow(const LocalBusinessCustomer &customer) const
{
    const QString currency = bizCurrency();
    QVariantList details;
    if (customer.email && !customer.email->isEmpty())
        details.append(detail(QStringLiteral("email"), QStringLiteral("Email"), *customer.email));
    if (customer.address && !customer.address->isEmpty())
        details.append(detail(QStringLiteral("location_on"), QStringLiteral("Address"), *customer.address));
    // totalSpent is converted by fromStoredMinor(), while voucherBalance below goes straight into
    // Money. Keep the two conversions apart when changing either amount.
    details.append(detail(Money::iconFor(currency), QStringLiteral("Total Spent"),
                          Money::fromStoredMinor(customer.totalSpent, currency).grouped()));
    // The balance is listed only together with a voucher code; without a code both lines are left
    // out.
    if (customer.voucherCode && !customer.voucherCode->isEmpty()) {
        details.append(detail(QStringLiteral("local_offer"), QStringLiteral("Voucher Code"), *customer.voucherCode));
        details.append(detail(QStringLiteral("account_balance_wallet"), QStringLiteral("Voucher Balance"),
                              Money(customer.voucherBalance, currency).grouped()));
    }
    if (customer.lastPurchaseDate)
        details.append(detail(QStringLiteral("shopping_bag"), QStringLiteral("Last Purchase"),
                              customer.lastPurchaseDate->toLocalTime().toString(kDateFormat)));
    details.append(detail(QStringLiteral("event"), QStringLiteral("Registered On"),
                          customer.createdAt.toLocalTime().toString(kDateFormat)));
    // A missing phone and an empty one both end up as "No phone".
    const QString phone = customer.phone.value_or(QString());
    return {{QStringLiteral("id"), customer.id},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("subtitle"), phone.isEmpty() ? QStringLiteral("No phone") : phone},
            {QStringLiteral("details"), details}};
}

void CustomersController::setSearchQuery(const QString &query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    // The list is derived from the query, so its own signal must follow or the rows and the count
    // would stay as they were.
    Q_EMIT filteredCustomersChanged();
}

void CustomersController::setLoading(bool loading)
{
    // Each true needs one matching false. The count moves even after the controller is closed;
    // only the property and its signal are then left alone.
    m_busy += loading ? 1 : -1;
    const bool busy = m_busy > 0;
    if (isClosed())
        return;
    assignAndNotify(this, m_isLoading, busy, &CustomersController::isLoadingChanged);
}

// Needs no count, unlike setLoading(): the generation check in searchUsersAPI() decides which
// search may clear the flag.
void CustomersController::setSearching(bool searching)
{
    if (!isClosed())
        assignAndNotify(this, m_isSearching, searching, &CustomersController::isSearchingChanged);
}

void CustomersController::setAddDialogOpen(bool open)
{
    assignAndNotify(this, m_addDialogOpen, open, &CustomersController::addDialogOpenChanged);
}
