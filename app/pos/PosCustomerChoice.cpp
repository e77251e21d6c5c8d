/*
 * Lets the cashier pick the customer of a sale, either from the business's own customers in the
 * local database or by linking a registered user through CustomerService. Both ways end in
 * select(), which sets m_customer and clears the search. The searches run as coroutines started on
 * the page, and replies can arrive out of order: a customer search checks its text against
 * m_query, a user search its number against m_userSearchGeneration, and a reply that no longer
 * matches is dropped. flowFinished() marks the end of a flow for listeners.
 */
#include "pos/PosCustomerChoice.h"

#include "core/Clock.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "pos/PosParts.h"
#include "pos/RegisteredUsers.h"
#include "storage/AppDatabase.h"
#include "sync/CustomerService.h"
#include "ui/Controller.h"
#include "ui/ToastHelper.h"

#include <QDebug>

#include <chrono>
#include <stdexcept>

namespace {

QString text(const std::optional<QString> &value) { return value.value_or(QString()); }

// The contact line falls back from phone to email to a fixed text. A phone that is stored but
// empty counts as missing, because text() turns an absent value into an empty string too.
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
    // The placeholder goes in only when neither key set gave a name.
    if (record.value(QStringLiteral("name")).toString().isEmpty())
        record.insert(QStringLiteral("name"), QStringLiteral("Unknown User"));
    return record;
}

CustomerService *customerService(QObject *owner)
{
    if (auto *service = Services::find<CustomerService>())
        return service;
    // Without a shared service, one is created as a child of `owner` and found again on later
    // calls, so repeated searches do not pile up services. The owner deletes it along with itself.
    auto *own = owner->findChild<CustomerService *>(QString(), Qt::FindDirectChildrenOnly);
    return own ? own : new CustomerService(nullptr, owner);
}

} // namespace

PosCustomerChoice::PosCustomerChoice(Controller *page)
    : QObject(page)
    , m_page(page)
    , m_resultsModel(new PosRowList(QStringLiteral("id"),
                                    {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("contact")}, this))
    , m_usersModel(new PosRowList(QStringLiteral("id"),
                                  {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("phone"),
                                   QStringLiteral("email"), QStringLiteral("linking")},
                                  this))
{
    connect(m_resultsModel, &PosRowList::acted, this, &PosCustomerChoice::selectById);
    connect(m_usersModel, &PosRowList::acted, this, &PosCustomerChoice::linkUser);
}

std::function<void(bool)> PosCustomerChoice::busy(void (PosCustomerChoice::*setter)(bool))
{
    return PosParts::busy(m_page.data(), this, setter);
}

QVariantMap PosCustomerChoice::selectedMap() const { return m_customer ? customerRecord(*m_customer) : QVariantMap{}; }

// ---- the business's customers ----

void PosCustomerChoice::search(const QString &query)
{
    m_page->launch(searchAsync(query), QStringLiteral("Search customers error"));
}

// The query is taken by value: the coroutine goes on after search() has returned, when a reference
// to the caller's string might no longer hold.
QCoro::Task<> PosCustomerChoice::searchAsync(QString query)
{
    // m_query keeps the text as typed, spaces included, and the check after the database read
    // compares against that, not against the trimmed form.
    assignAndNotify(this, m_query, query, &PosCustomerChoice::queryChanged);
    const QString q = query.trimmed();
    // A blank query lists nobody rather than everybody. The busy flag is lowered by hand because
    // an earlier search may still have it raised.
    if (q.isEmpty()) {
        m_results.clear();
        m_resultsModel->replaceAll({});
        setSearching(false);
        Q_EMIT flowFinished();
        co_return;
    }
    BusyScope searching(busy(&PosCustomerChoice::setSearching));
    try {
        auto *database = Services::find<AppDatabase>();
        // Thrown inside the try, so a missing database ends like a failed read: it is logged, the
        // previous results stay, and flowFinished() is still emitted.
        if (!database)
            throw std::runtime_error("No local database");
        const auto &t = database->businessCustomers();
        const QString lower = q.toLower();
        // Name and email are compared in lower case on both sides, so "SHOP" finds "Corner shop";
        // the phone is compared as typed. The search text is bound to the placeholders and never
        // becomes part of the SQL.
        const storage::Expr matches =
            storage::Expr(QStringLiteral("LOWER(%1) LIKE ?").arg(t.name.qualifiedName()), {u'%' + lower + u'%'})
            || storage::Expr(t.phone.qualifiedName() + QStringLiteral(" LIKE ?"), {u'%' + q + u'%'})
            || storage::Expr(QStringLiteral("LOWER(%1) LIKE ?").arg(t.email.qualifiedName()), {u'%' + lower + u'%'});
        const QList<LocalBusinessCustomer> rows = co_await m_page->guarded(
            database->get(t.select().where(t.businessId == SessionManager::getBusinessId()).where(matches)));
        // When "jo" is followed by "john" before its rows arrive, m_query is already "john" and
        // the rows for "jo" are dropped.
        if (m_query == query) {
            m_results = rows;
            QList<QVariantMap> records;
            for (const LocalBusinessCustomer &row : rows)
                records.append(customerRecord(row));
            m_resultsModel->replaceAll(records);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Search customers error: ") + QString::fromUtf8(e.what());
    }
    Q_EMIT flowFinished();
}

void PosCustomerChoice::select(const LocalBusinessCustomer &customer)
{
    m_customer = customer;
    Q_EMIT selectedChanged();
    m_results.clear();
    m_resultsModel->replaceAll({});
    // Emptying the query also shuts out a search still waiting for its rows: its text no longer
    // equals m_query, so it cannot fill the list again after the choice.
    assignAndNotify(this, m_query, QString(), &PosCustomerChoice::queryChanged);
}

void PosCustomerChoice::selectById(const QString &customerId)
{
    for (const LocalBusinessCustomer &row : std::as_const(m_results)) {
        if (row.id == customerId) {
            // select() empties m_results, which `row` refers into, so it is given a copy. The
            // return is needed too, as the loop must not go on over the emptied list.
            const LocalBusinessCustomer chosen = row;
            select(chosen);
            return;
        }
    }
}

// Acts only on exactly one result; with none or several, the present choice stays as it is.
void PosCustomerChoice::chooseOnlyHit()
{
    if (m_results.size() == 1) {
        const LocalBusinessCustomer chosen = m_results.first();
        select(chosen);
    }
}

void PosCustomerChoice::clear()
{
    m_customer.reset();
    Q_EMIT selectedChanged();
}

// Brings the chosen customer up to date after a voucher spend. A stored row replaces the copy
// whole, and `spent` is then ignored; a row for another customer changes nothing. Without a row
// the spend is taken off the copy held here: 5000 less 1200 leaves 3800, and 500 less 800 stops at
// 0.
void PosCustomerChoice::refreshSelected(const std::optional<LocalBusinessCustomer> &stored, qint64 spent)
{
    if (!m_customer || (stored && stored->id != m_customer->id))
        return;
    if (stored)
        m_customer = *stored;
    else
        m_customer->voucherBalance = std::max<qint64>(0, m_customer->voucherBalance - spent);
    Q_EMIT selectedChanged();
}

// ---- registered users ----

void PosCustomerChoice::searchUsers(const QString &query)
{
    m_page->launch(searchUsersAsync(query), QStringLiteral("Search users failed"));
}

QCoro::Task<> PosCustomerChoice::searchUsersAsync(QString query)
{
    // Only the newest query's reply is shown, and only it ends the search.
    const quint64 generation = ++m_userSearchGeneration;
    // Switching on is passed along at any time, switching off only for the newest search. If
    // search 1 ends while search 2 runs, 1 no longer equals the generation, so the flag stays on
    // until search 2 is done. The QPointer covers a scope that ends after this object is gone.
    BusyScope searching([setSearching = busy(&PosCustomerChoice::setSearchingUsers),
                         self = QPointer<PosCustomerChoice>(this), generation](bool on) {
        if (on || (self && generation == self->m_userSearchGeneration))
            setSearching(on);
    });
    // The old rows go before the wait, so they are not shown as answers to the new query.
    m_usersModel->replaceAll({});
    const QVariantList users = co_await m_page->guarded(customerService(this)->searchUsers(query));
    if (generation != m_userSearchGeneration)
        co_return;
    QList<QVariantMap> records;
    for (const QVariant &user : users) {
        QVariantMap record = userRecord(user.toMap());
        // A search may finish while a link is running, so new rows start with the flag's present
        // value.
        record.insert(QStringLiteral("linking"), m_isLinkingUser);
        if (m_usersModel->indexOfKey(record.value(QStringLiteral("id"))) < 0)
            records.append(record);
    }
    m_usersModel->replaceAll(records);
    searching.release();
    Q_EMIT flowFinished();
}

void PosCustomerChoice::linkUser(const QString &userId)
{
    m_page->launch(linkUserAsync(userId), QStringLiteral("Link registered user failed"));
}

// The inner block sets the order: the linking scope ends before linkFinished() is emitted, so
// listeners find it closed. An exception from the service passes both signals by.
QCoro::Task<> PosCustomerChoice::linkUserAsync(QString userId)
{
    {
        BusyScope linking(busy(&PosCustomerChoice::setLinkingUser));
        const std::optional<LocalBusinessCustomer> customer =
            co_await m_page->guarded(customerService(this)->linkRegisteredUser(userId));
        // No customer means the link failed: the cashier is told, and the customer chosen before
        // stays.
        if (!customer) {
            PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Error"),
                             QStringLiteral("Failed to add customer. They might already exist."));
        } else {
            select(*customer);
            PosParts::notify(ToastHelper::Kind::Success, QStringLiteral("Success"),
                             QStringLiteral("Customer added successfully!"));
            // The linking scope is still open during this pause, so the rows go on showing the
            // link for two seconds after the success notice.
            co_await m_page->guarded(Clock::instance().sleep(std::chrono::seconds(2)));
            // select() has emptied m_query, so this normally just clears the list; text typed
            // during the pause is searched for again. searchAsync() emits flowFinished() itself,
            // so a successful link emits it twice and a failed one once.
            co_await searchAsync(m_query);
        }
    }
    Q_EMIT linkFinished();
    Q_EMIT flowFinished();
}

// ---- busy flags ----

void PosCustomerChoice::setSearching(bool on)
{
    assignAndNotify(this, m_isSearching, on, &PosCustomerChoice::isSearchingChanged);
}

void PosCustomerChoice::setSearchingUsers(bool on)
{
    assignAndNotify(this, m_isSearchingUsers, on, &PosCustomerChoice::isSearchingUsersChanged);
}

void PosCustomerChoice::setLinkingUser(bool on)
{
    // The loop below reaches only the rows listed at this moment; searchUsersAsync() sets the flag
    // on rows that come later.
    assignAndNotify(this, m_isLinkingUser, on, &PosCustomerChoice::isLinkingUserChanged);
    // Every row shows the link in progress in place of its button.
    for (int row = 0; row < m_usersModel->count(); ++row)
        m_usersModel->patch(m_usersModel->at(row).value(QStringLiteral("id")), {{QStringLiteral("linking"), on}});
}
