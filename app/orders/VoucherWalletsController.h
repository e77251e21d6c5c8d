#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/voucher-wallets": the vouchers the buyer earned, one wallet per business.
class VoucherWalletsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QVariantList wallets READ walletCards NOTIFY walletsChanged)

public:
    using Controller::Controller;
    void init() override;

    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    const QVariantList &wallets() const { return m_wallets; }
    // Cards: "businessName", "code", "balanceText", "updatedText".
    QVariantList walletCards() const;

    Q_INVOKABLE void retry();
    QCoro::Task<> fetchWallets();

    // "yMMMd" of the date as the text gives it (a UTC time keeps its UTC date).
    static QString formatUpdated(const QString &updatedAt);

Q_SIGNALS:
    void isLoadingChanged();
    void errorMessageChanged();
    void walletsChanged();

private:
    void setIsLoading(bool loading);
    void setErrorMessage(const QString &message);

    bool m_isLoading = true;
    QString m_errorMessage;
    QVariantList m_wallets;
};
