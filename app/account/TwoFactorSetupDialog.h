#pragma once

#include "account/TwoFactorLoginDialog.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The dialog that switches two-factor sign-in on: the authenticator secret as
// a QR code of its provisioning address and as selectable text, and the code
// field (the same 6-character entry as the sign-in step). The secret lives
// here only while the dialog is open; it is never stored or logged.
class TwoFactorSetupDialog : public TwoFactorLoginDialog
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ProfileController")
    Q_PROPERTY(QString secret READ secret NOTIFY setupChanged)
    Q_PROPERTY(QString provisioningUri READ provisioningUri NOTIFY setupChanged)

public:
    using TwoFactorLoginDialog::TwoFactorLoginDialog;
    ~TwoFactorSetupDialog() override;

    // Opens with the backend's secret and address; completes with the code
    // entered, or nothing when the dialog was closed with its cross.
    QCoro::Task<std::optional<QString>> exec(QString secret, QString provisioningUri);

    // The copy button: the secret on the clipboard, and a notice saying so.
    Q_INVOKABLE void copySecret();

    QString secret() const { return m_secret; }
    QString provisioningUri() const { return m_provisioningUri; }

Q_SIGNALS:
    void setupChanged();

private:
    void setSetup(const QString &secret, const QString &provisioningUri);
    // Empties the secret, and the clipboard when it still holds it.
    void forgetSecret();

    QString m_secret;
    QString m_provisioningUri;
};
