#pragma once

#include "storage/BusinessCustomersTable.h"
#include "ui/Controller.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class CustomerService;

// The business home's "customers" tab: the business's customers, brought up
// to date with the backend and then read from the local store (so the list
// also shows without a connection), filtered by a search text, and the dialog
// that links a registered marketplace user as a new customer.
//
// Made by its view for as long as the tab is shown; start() runs the first
// load. The currency comes from the business settings, never from the
// business folder.
class CustomersController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The spinner: only while a load runs and nothing is listed yet, so a
    // pull to refresh keeps the list on screen.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY isLoadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The shown customers, each {"id", "name", "subtitle", "details": [{"icon", "label", "value"}]}.
    Q_PROPERTY(QVariantList filteredCustomers READ filteredCustomerRows NOTIFY filteredCustomersChanged)
    Q_PROPERTY(int customerCount READ customerCount NOTIFY filteredCustomersChanged)
    Q_PROPERTY(QString bizCurrency READ bizCurrency NOTIFY filteredCustomersChanged)
    // The add dialog.
    Q_PROPERTY(bool addDialogOpen READ addDialogOpen NOTIFY addDialogOpenChanged)
    // Users of the last search, each {"id", "name", "line"}.
    Q_PROPERTY(QVariantList foundUsers READ foundUsers NOTIFY foundUsersChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)

public:
    explicit CustomersController(QObject *parent = nullptr);

    // Once per controller: finds (or registers) the customer service and
    // loads the list.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop() { shutDown(); }
    void init() override;

    // Pull to refresh.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openAddDialog();
    Q_INVOKABLE void closeAddDialog();
    // The dialog's search: the trimmed text; an empty one does nothing.
    Q_INVOKABLE void searchUsers(const QString &text);
    // "Add" of a found user: closes the dialog on success.
    Q_INVOKABLE void addUser(const QString &userId);

    QCoro::Task<> loadCustomers();
    QCoro::Task<bool> linkCustomer(QString userId);
    QCoro::Task<> searchUsersAPI(QString query);

    const QList<LocalBusinessCustomer> &customers() const { return m_customers; }
    QList<LocalBusinessCustomer> filteredCustomers() const;
    QVariantList filteredCustomerRows() const;
    int customerCount() const { return int(filteredCustomers().size()); }
    QString bizCurrency() const;

    bool isLoading() const { return m_isLoading; }
    bool showsSpinner() const { return m_isLoading && m_customers.isEmpty(); }
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    bool addDialogOpen() const { return m_addDialogOpen; }
    QVariantList foundUsers() const { return m_foundUsers; }
    bool isSearching() const { return m_isSearching; }

    // One shown row of a customer.
    QVariantMap customerRow(const LocalBusinessCustomer &customer) const;

Q_SIGNALS:
    void isLoadingChanged();
    void searchQueryChanged();
    void filteredCustomersChanged();
    void addDialogOpenChanged();
    void foundUsersChanged();
    void isSearchingChanged();

private:
    void setLoading(bool loading);
    void setSearching(bool searching);
    void setAddDialogOpen(bool open);
    QCoro::Task<> addUserFlow(QString userId);

    CustomerService *m_customerService = nullptr;
    QList<LocalBusinessCustomer> m_customers;
    bool m_started = false;
    bool m_isLoading = false;
    // Loads and links overlap (a pull during a link): the flag falls when the last ends.
    int m_busy = 0;
    QString m_searchQuery;
    bool m_addDialogOpen = false;
    QVariantList m_foundUsers;
    bool m_isSearching = false;
    quint64 m_userSearchGeneration = 0; // the newest user search
};
