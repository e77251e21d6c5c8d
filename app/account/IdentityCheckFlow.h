#pragma once

#include "account/ProfileConfirmDialog.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class Controller;

// The identity check of the profile screen: the user's status with its badge
// colours, and the start flow (status request, wallet and balance checks,
// the fee dialog, the start request, opening the verification page).
class IdentityCheckFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ProfileController")

public:
    explicit IdentityCheckFlow(Controller *page, QObject *parent = nullptr);

    // The button: busy from the first press to the end of the flow, so a
    // second press cannot open a second charged session.
    void initiateUserKyc();

    // The fee text of a status document's currency and fee in cents.
    static QString feeText(const QString &currency, qint64 feeCents);

    QString kycStatus() const { return m_kycStatus; }
    void setKycStatus(const QString &status);
    bool isKycVerified() const { return m_kycStatus == QLatin1String("VERIFIED"); }
    bool isKycLoading() const { return m_isKycLoading; }
    QColor badgeBackground() const { return badge().background; }
    QColor badgeBorder() const { return badge().border; }
    QColor badgeText() const { return badge().text; }
    ProfileConfirmDialog *dialog() { return &m_dialog; }

    // Closes the fee dialog, so its flow ends (the screen is leaving).
    void cancelDialog() { m_dialog.cancel(); }

Q_SIGNALS:
    void kycStatusChanged();
    void isKycLoadingChanged();

private:
    struct BadgeColors
    {
        QColor background;
        QColor border;
        QColor text;
    };
    BadgeColors badge() const;
    QCoro::Task<> run();
    QCoro::Task<> executeUserKyc();
    void setKycLoading(bool loading);

    Controller *m_page;
    QString m_kycStatus = QStringLiteral("UNVERIFIED");
    bool m_isKycLoading = false;
    ProfileConfirmDialog m_dialog;
};
