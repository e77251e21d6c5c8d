/*
 * Declares the state behind the payout bank form and its verification sheet, exposed to QML as
 * properties that share a single change signal. The views write the fields and call the invokable
 * steps, while the private coroutines fill in countries, banks and the holder's name as replies
 * arrive. The form sends nothing on its own: requests, busy state and the account list run through
 * the PayoutBanksController that owns it.
 */
#pragma once

#include "api/BankAccount.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class PayoutBanksController;

// The payout bank sheets of the revenue tab: the form that registers an
// account or changes the shown one (confirmed by an e-mailed code), and the
// verification sheet that takes that code.
class PayoutBankForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of PayoutBanksController")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool isModify READ isModify NOTIFY changed)
    Q_PROPERTY(QString currency READ currency NOTIFY changed)
    Q_PROPERTY(QVariantList countries READ countries NOTIFY changed)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY changed)
    Q_PROPERTY(QVariantList countryBanks READ countryBanks NOTIFY changed)
    Q_PROPERTY(QString bankCode READ bankCode WRITE selectBank NOTIFY changed)
    Q_PROPERTY(QString bankName MEMBER m_bankName NOTIFY changed)
    Q_PROPERTY(QString accountNumber READ accountNumber WRITE setAccountNumber NOTIFY changed)
    Q_PROPERTY(QString accountName MEMBER m_accountName NOTIFY changed)
    Q_PROPERTY(QString routingCode MEMBER m_routingCode NOTIFY changed)
    Q_PROPERTY(QString swiftCode MEMBER m_swiftCode NOTIFY changed)
    Q_PROPERTY(QString beneficiaryAddress MEMBER m_beneficiaryAddress NOTIFY changed)
    Q_PROPERTY(bool loadingCountries READ loadingCountries NOTIFY changed)
    Q_PROPERTY(bool loadingBanks READ loadingBanks NOTIFY changed)
    Q_PROPERTY(bool resolving READ resolving NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString routingLabel READ routingLabel NOTIFY changed)
    Q_PROPERTY(bool showsSwift READ showsSwift NOTIFY changed)
    Q_PROPERTY(bool verifyShown READ verifyShown NOTIFY changed)

public:
    explicit PayoutBankForm(PayoutBanksController *banks);

    bool shown() const { return m_shown; }
    // Judged by the record open() was given: an empty map means a new account. The answer picks
    // between adding and modifying when the form is saved.
    bool isModify() const { return !m_existing.record.isEmpty(); }
    QString currency() const { return m_currency; }
    QVariantList countries() const { return m_countries; }
    QString country() const { return m_country; }
    QVariantList countryBanks() const { return m_countryBanks; }
    QString bankCode() const { return m_bankCode; }
    QString accountNumber() const { return m_accountNumber; }
    bool loadingCountries() const { return m_loadingCountries; }
    bool loadingBanks() const { return m_loadingBanks; }
    bool resolving() const { return m_resolving; }
    bool submitting() const { return m_submitting; }
    QString routingLabel() const;
    bool showsSwift() const;
    bool verifyShown() const { return m_verifyShown; }
    QVariant verifyAccountId() const { return m_verifyId; }

    // Opens the form for a new account (an empty map) or a change of this one.
    Q_INVOKABLE void open(const QVariantMap &existing);
    // Closes the form only; the verification sheet has its own flag and is closed by
    // dismissVerification().
    Q_INVOKABLE void dismiss();
    // Property writer that does nothing for an empty or unchanged code. A real change clears the
    // chosen bank and requests the new country's list.
    void setCountry(const QString &code);
    void selectBank(const QString &code);
    // Stores the text and may start the name lookup, so a write here can lead to a request;
    // writing the same text again does not.
    void setAccountNumber(const QString &text);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openVerification(const QVariant &accountId);
    Q_INVOKABLE void dismissVerification();
    Q_INVOKABLE void submitVerification(const QString &code);

    // Awaitable for tests.
    QCoro::Task<> submitFlow();

Q_SIGNALS:
    // One signal serves all the properties, so every emission makes QML read each bound one again.
    // For the MEMBER properties, which have no setter here, Qt emits it when QML writes a new
    // value.
    void changed();

private:
    QCoro::Task<> loadCountries(quint64 opening);
    QCoro::Task<> loadBanks(QString country, quint64 opening);
    QCoro::Task<> resolve(QString number, QString bankCode, quint64 opening);
    QCoro::Task<> verifyFlow(QString code);
    QCoro::Task<> openVerificationLater(QVariant accountId);
    static QVariantList normalisedBanks(const QVariantList &list);

    // The owning controller and QObject parent, set once in the constructor.
    PayoutBanksController *m_payments;
    quint64 m_opening = 0; // replies for an earlier opening are dropped
    bool m_shown = false;
    // The account as it was when the form opened. The editable fields are copies, so its id still
    // names the record to change after the user has edited them.
    BankAccount m_existing;
    QString m_currency;
    QVariantList m_countries;
    QString m_country = QStringLiteral("NG");
    // Holds maps with just "code" and "name". It is empty while loading and after a failed
    // request.
    QVariantList m_countryBanks;
    QString m_bankCode;
    QString m_bankName;
    QString m_accountNumber;
    QString m_accountName;
    // Starts equal to m_bankCode when the account has a routing code, but the two are edited and
    // sent separately.
    QString m_routingCode;
    QString m_swiftCode;
    QString m_beneficiaryAddress;
    bool m_loadingCountries = false;
    bool m_loadingBanks = false;
    bool m_resolving = false;
    // Covers the form's own save only; the controller's isSubmitting also covers verification.
    bool m_submitting = false;
    bool m_verifyShown = false;
    // The account the code is checked against. It stays set after the sheet is dismissed, so
    // m_verifyShown tells whether the sheet is open.
    QVariant m_verifyId;
};
