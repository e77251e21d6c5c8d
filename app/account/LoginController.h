#pragma once

#include "ui/Controller.h"
#include "account/TwoFactorLoginDialog.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The sign-in screen (route "/login"). A successful sign-in stores a fresh
// session, reconnects the live socket under the new token and replaces the
// whole navigation stack with the home of the user's role.
class LoginController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(TwoFactorLoginDialog *twoFactorDialog READ twoFactorDialog CONSTANT)

public:
    explicit LoginController(QObject *parent = nullptr);

    // The "Login" button.
    Q_INVOKABLE void login();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void openRegister();
    // The back button; the first page of the stack has nowhere to go back to.
    Q_INVOKABLE void back();

    // The sign-in itself; completes once the reply is handled (a two-factor
    // dialog is then left open, its own task carrying on).
    QCoro::Task<> signIn();
    // Opens the code dialog for the temporary token and completes when the
    // dialog has closed and its result has been handled.
    QCoro::Task<> _show2FALoginDialog(QString tempToken);

    void close() override;

    bool isLoading() const { return m_isLoading; }
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    TwoFactorLoginDialog *twoFactorDialog() { return &m_twoFactorDialog; }

Q_SIGNALS:
    void isLoadingChanged();
    void emailChanged();
    void passwordChanged();

private:
    void setLoading(bool loading);
    // Stores the tokens of a successful reply (the previous session cleared
    // first), reconnects the socket and opens the home of the stored role.
    // Throws on a reply whose tokens are not texts.
    static void completeSignIn(const QVariantMap &reply);

    bool m_isLoading = false;
    QString m_email;
    QString m_password;
    TwoFactorLoginDialog m_twoFactorDialog;
};
