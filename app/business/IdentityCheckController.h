#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The identity check of the business's owner: the status shown, and the
// verification started on the provider's web page.
class IdentityCheckController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings tab")
    Q_PROPERTY(QString kycStatus READ kycStatus NOTIFY kycStatusChanged)
    Q_PROPERTY(QString kycLabel READ kycLabel NOTIFY kycStatusChanged)
    // "success", "error" or "warning": the colour of the status.
    Q_PROPERTY(QString kycTone READ kycTone NOTIFY kycStatusChanged)

public:
    using Controller::Controller;

    void init() override;

    QString kycStatus() const { return m_kycStatus; }
    QString kycLabel() const;
    QString kycTone() const;

    // "Start Verification".
    Q_INVOKABLE void startVerification();

    QCoro::Task<> fetchKycStatus();
    QCoro::Task<> initiateKyc();

Q_SIGNALS:
    void kycStatusChanged();

private:
    void setKycStatus(const QString &status);

    QString m_kycStatus = QStringLiteral("UNVERIFIED");
};
