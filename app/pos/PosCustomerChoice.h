#pragma once

#include "storage/BusinessCustomersTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

#include "core/KeyedListModel.h"

class Controller;

// A list whose rows carry an action: a delegate asks its list's model to act
// on its row (views reach the model, not the screen's controller).
class PosRowList : public KeyedListModel
{
    Q_OBJECT
public:
    PosRowList(const QString &keyField, QStringList fields, QObject *parent = nullptr)
        : KeyedListModel(keyField, std::move(fields), parent)
        , m_keyField(keyField)
    {}
    Q_INVOKABLE void act(const QString &key) { Q_EMIT acted(key); }
    // The keyboard's Enter on the row the arrows are on.
    Q_INVOKABLE void actAt(int row)
    {
        if (row >= 0 && row < count())
            Q_EMIT acted(at(row).value(m_keyField).toString());
    }

Q_SIGNALS:
    void acted(const QString &key);

private:
    QString m_keyField;
};

// The customer of the counter sale: the search of the business's customers
// stored on this device, the one chosen, and the search and linking of a
// registered marketplace user as a new customer. Its flows run for the
// counter's page (`page`): they end quietly once the counter has closed.
class PosCustomerChoice : public QObject
{
    Q_OBJECT

public:
    explicit PosCustomerChoice(Controller *page);

    std::optional<LocalBusinessCustomer> selected() const { return m_customer; }
    QVariantMap selectedMap() const;
    QString query() const { return m_query; }
    KeyedListModel *resultsModel() const { return m_resultsModel; }
    const QList<LocalBusinessCustomer> &resultRows() const { return m_results; }
    bool isSearching() const { return m_isSearching; }
    bool isSearchingUsers() const { return m_isSearchingUsers; }
    KeyedListModel *usersModel() const { return m_usersModel; }
    bool isLinkingUser() const { return m_isLinkingUser; }

    QCoro::Task<> searchAsync(QString query);
    void search(const QString &query);
    void select(const LocalBusinessCustomer &customer);
    void selectById(const QString &customerId);
    // The one customer found is the one meant; with none or several, nothing
    // is chosen.
    void chooseOnlyHit();
    void clear();
    // The chosen customer as stored now (a sale or a pull may have changed
    // their voucher balance); nothing changes when another one was chosen
    // meanwhile. `stored` empty: the row is gone, and the balance falls by
    // `spent` (never below 0).
    void refreshSelected(const std::optional<LocalBusinessCustomer> &stored, qint64 spent = 0);

    QCoro::Task<> searchUsersAsync(QString query);
    void searchUsers(const QString &query);
    QCoro::Task<> linkUserAsync(QString userId);
    void linkUser(const QString &userId);

Q_SIGNALS:
    void selectedChanged();
    void queryChanged();
    void isSearchingChanged();
    void isSearchingUsersChanged();
    void isLinkingUserChanged();
    // Linking a registered user has finished, whatever its outcome.
    void linkFinished();
    // A search or a link has finished (tests wait on it).
    void flowFinished();

private:
    void setSearching(bool on);
    void setSearchingUsers(bool on);
    void setLinkingUser(bool on);
    // A busy flag's setter that does nothing once the page has closed.
    std::function<void(bool)> busy(void (PosCustomerChoice::*setter)(bool));

    QPointer<Controller> m_page;
    std::optional<LocalBusinessCustomer> m_customer;
    QString m_query;
    QList<LocalBusinessCustomer> m_results;
    PosRowList *m_resultsModel;
    bool m_isSearching = false;
    bool m_isSearchingUsers = false;
    PosRowList *m_usersModel;
    bool m_isLinkingUser = false;
    quint64 m_userSearchGeneration = 0; // the newest user search
};
