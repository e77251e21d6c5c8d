#pragma once

#include "ui/Controller.h"
#include "ui/PhoneCountryPicker.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The registration screen (route "/register"). A created account sends the
// user to a new sign-in screen in place of this one; registering does not
// sign in.
class RegisterController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString firstName MEMBER m_firstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName MEMBER m_lastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(QString phoneCountryCode READ phoneCountryCode NOTIFY phoneCountryCodeChanged)
    Q_PROPERTY(PhoneCountryPicker *countryPicker READ countryPicker CONSTANT)

public:
    explicit RegisterController(QObject *parent = nullptr);

    // The "Register" button.
    Q_INVOKABLE void registerUser();
    // The legal links: the public web site's pages inside the app.
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTerms();
    // "Log In" and the back button.
    Q_INVOKABLE void back();

    // The registration itself, awaitable.
    QCoro::Task<> submit();

    void close() override;

    bool isLoading() const { return m_isLoading; }
    QString phoneCountryCode() const { return m_phoneCountryCode; }
    PhoneCountryPicker *countryPicker() { return &m_countryPicker; }

Q_SIGNALS:
    void isLoadingChanged();
    void firstNameChanged();
    void lastNameChanged();
    void emailChanged();
    void phoneChanged();
    void passwordChanged();
    void phoneCountryCodeChanged();

private:
    void setLoading(bool loading);
    void setPhoneCountryCode(const QString &code);

    bool m_isLoading = false;
    QString m_firstName;
    QString m_lastName;
    QString m_email;
    QString m_phone;
    QString m_password;
    QString m_phoneCountryCode = QStringLiteral("+1");
    PhoneCountryPicker m_countryPicker;
};
