#include "account/RegisterController.h"

#include "core/Async.h"
#include "net/AppConfig.h"
#include "shell/AppRoutes.h"
#include "account/AuthApi.h"
#include "account/CustomWebviewController.h"
#include "account/LoginNotices.h"
#include "ui/Navigator.h"

#include <QDebug>

RegisterController::RegisterController(QObject *parent)
    : Controller(parent)
    , m_countryPicker(this)
{
    connect(&m_countryPicker, &PhoneCountryPicker::selectionChanged, this,
            [this] { setPhoneCountryCode(m_countryPicker.dialCode()); });
}

void RegisterController::registerUser()
{
    runDetached(submit(), QStringLiteral("Registration failed"));
}

QCoro::Task<> RegisterController::submit()
{
    // Blanks count as content: the backend judges what it was sent.
    if (m_firstName.isEmpty() || m_lastName.isEmpty() || m_email.isEmpty() || m_password.isEmpty()) {
        LoginNotices::showError(QStringLiteral("Please fill in all required fields"));
        co_return;
    }
    auto alive = guard(this);
    setLoading(true);
    try {
        const QVariantMap reply = co_await AuthApi::registerUser(m_firstName, m_lastName, m_email, m_phone,
                                                                 m_phoneCountryCode, m_password);
        if (!alive)
            co_return;
        // Only 201 means created; a 200 is some other answer.
        if (AuthApi::isSuccess(reply, 201)) {
            LoginNotices::showSuccess(QStringLiteral("Registration successful. Please login."));
            Navigator::instance().replace(QString::fromLatin1(AppRoutes::login));
        } else {
            LoginNotices::showError(AuthApi::messageOr(reply, QStringLiteral("Registration failed")));
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Registration failed: ") + QString::fromUtf8(error.what());
        if (alive)
            LoginNotices::showError(LoginNotices::connectionFailed());
    }
    if (alive)
        setLoading(false);
}

void RegisterController::openPrivacyPolicy()
{
    CustomWebviewController::open(QStringLiteral("Privacy Policy"), AppConfig::privacyPolicyUrl());
}

void RegisterController::openTerms()
{
    CustomWebviewController::open(QStringLiteral("Terms of Service"), AppConfig::termsUrl());
}

void RegisterController::back()
{
    Navigator::instance().pop();
}

void RegisterController::close()
{
    m_countryPicker.closeList();
    m_password.clear();
}

void RegisterController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void RegisterController::setPhoneCountryCode(const QString &code)
{
    if (m_phoneCountryCode == code)
        return;
    m_phoneCountryCode = code;
    Q_EMIT phoneCountryCodeChanged();
}
