/*
 * Runs the sign-up form: QML writes the text fields straight into the members, the country picker
 * feeds the dial code, and submit() sends them all in one request. An incomplete form stops before
 * the request. Only a created account leads on to the sign-in route; a refusal or an exception
 * ends in a notice and leaves the form filled in, so the user can try again.
 */
#include "account/RegisterController.h"

#include "account/AccountRouteNames.h"
#include "account/AuthApi.h"
#include "account/CustomWebviewController.h"
#include "account/LoginNotices.h"
#include "core/Observable.h"
#include "net/AppConfig.h"
#include "ui/Navigator.h"

#include <QDebug>

RegisterController::RegisterController(QObject *parent)
    : Controller(parent)
    , m_countryPicker(this)
{
    // The picker owns the choice and this class keeps the copy that is sent. Without this
    // connection the request would carry the initial "+1" whatever the user picked; choosing an
    // entry with dial code "+44" makes phoneCountryCode "+44".
    connect(&m_countryPicker, &PhoneCountryPicker::selectionChanged, this,
            [this] { setPhoneCountryCode(m_countryPicker.dialCode()); });
}

void RegisterController::registerUser()
{
    runOnce(QStringLiteral("register"), [&] { return submit(); });
}

// The phone number is not among the required fields, so an empty one is sent as it is.
QCoro::Task<> RegisterController::submit()
{
    // Blanks count as content: the backend judges what it was sent.
    if (m_firstName.isEmpty() || m_lastName.isEmpty() || m_email.isEmpty() || m_password.isEmpty()) {
        LoginNotices::showError(QStringLiteral("Please fill in all required fields"));
        co_return;
    }
    // Taken after the field check, so an incomplete form does not raise the loading flag. As a
    // local of the coroutine it lasts until the end, whichever branch is taken.
    auto busy = holdBusy(&RegisterController::setLoading);
    try {
        const QVariantMap reply = co_await guarded(AuthApi::registerUser(m_firstName, m_lastName, m_email, m_phone,
                                                                         m_phoneCountryCode, m_password));
        // Only 201 means created; a 200 is some other answer.
        if (AuthApi::isSuccess(reply, 201)) {
            LoginNotices::showSuccess(QStringLiteral("Registration successful. Please login."));
            Navigator::instance().replace(QString::fromLatin1(AccountRoutes::login));
        } else {
            LoginNotices::showError(messageOr(reply, QStringLiteral("Registration failed")));
        }
    } catch (const std::exception &error) {
        // The exception's own text goes to the log only; the user gets the general connection
        // notice.
        qDebug().noquote() << QStringLiteral("Registration failed: ") + QString::fromUtf8(error.what());
        LoginNotices::showError(LoginNotices::connectionFailed());
    }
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
    // Only the password is wiped here; the names, email and phone stay in their members.
    m_countryPicker.closeList();
    m_password.clear();
}

void RegisterController::setLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &RegisterController::isLoadingChanged);
}

void RegisterController::setPhoneCountryCode(const QString &code)
{
    assignAndNotify(this, m_phoneCountryCode, code, &RegisterController::phoneCountryCodeChanged);
}
