#pragma once

#include "api/BankAccount.h"
#include "core/JsonWriter.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PaymentsController;
class PayoutBankForm;

Q_MOC_INCLUDE("finance/PayoutBankForm.h")

// The revenue tab's payout bank panel: the accounts of the business, the one
// shown with its state, and the sheets that register, change and verify one.
class PayoutBanksController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of PaymentsController")
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(QVariantList banks READ banks NOTIFY banksChanged)
    Q_PROPERTY(QVariantMap shownBank READ shownBank NOTIFY banksChanged)
    // "verified", "pendingModification", "pending", or "" without an account.
    Q_PROPERTY(QString shownBankState READ shownBankState NOTIFY banksChanged)
    Q_PROPERTY(QString shownBankLine READ shownBankLine NOTIFY banksChanged)
    Q_PROPERTY(QString shownBankName READ shownBankName NOTIFY banksChanged)
    Q_PROPERTY(QString shownBankRouting READ shownBankRouting NOTIFY banksChanged)
    Q_PROPERTY(QVariant shownBankId READ shownBankId NOTIFY banksChanged)
    // The accounts a withdrawal from the shown wallet may go to: "id", "name".
    Q_PROPERTY(QVariantList payoutBanks READ payoutBanks NOTIFY banksChanged)
    Q_PROPERTY(PayoutBankForm *bankForm READ bankForm CONSTANT)

public:
    explicit PayoutBanksController(PaymentsController *tab);

    bool isSubmitting() const { return m_isSubmitting; }
    QVariantList banks() const;
    QVariantMap shownBank() const;
    QString shownBankState() const;
    QString shownBankLine() const;
    QString shownBankName() const;
    QString shownBankRouting() const;
    QVariant shownBankId() const;
    QVariantList payoutBanks() const;
    PayoutBankForm *bankForm() const { return m_bankForm; }
    // The currency of the wallet shown.
    QString walletCurrency() const;

    // Awaitable steps for tests and for the bank form.
    QCoro::Task<> fetchBanks(std::optional<QString> currency = std::nullopt);
    // The account the backend names after a registration or change, else
    // the changed one's id; none when it was refused or not sent.
    QCoro::Task<std::optional<QString>> addBank(OrderedJson body, bool modify, QString existingId);
    QCoro::Task<bool> verifyBank(QVariant bankAccountId, QString code);

Q_SIGNALS:
    void isSubmittingChanged();
    void banksChanged();

private:
    void setSubmitting(bool on);

    PaymentsController *m_tab;
    PayoutBankForm *m_bankForm = nullptr;
    bool m_isSubmitting = false;
    QList<BankAccount> m_banks;
};
