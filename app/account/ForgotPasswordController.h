#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The password recovery screen (route "/forgot-password"): asks the backend to
// e-mail a reset link; the reset itself happens outside the application.
class ForgotPasswordController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)

public:
    using Controller::Controller;

    // The "Send Reset Link" button.
    Q_INVOKABLE void requestPasswordReset();
    // "Log In" and the back button.
    Q_INVOKABLE void back();

    // The request itself, awaitable.
    QCoro::Task<> submit();

    bool isLoading() const { return m_isLoading; }

Q_SIGNALS:
    void isLoadingChanged();
    void emailChanged();

private:
    void setLoading(bool loading);

    bool m_isLoading = false;
    QString m_email;
};
