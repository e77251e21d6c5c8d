/*
 * Takes a password sign-in from the button press to the home screen, with a two-factor step when
 * the reply asks for one. login() launches signIn(), which either ends in completeSignIn() or
 * launches the code dialog as a task of its own; a correct code then ends in completeSignIn() as
 * well. Failures caught on either path are logged and shown as a notice, and the user stays on
 * this screen.
 */
#include "account/LoginController.h"

#include "account/AccountRouteNames.h"
#include "account/AuthApi.h"
#include "account/LoginNotices.h"
#include "business/BusinessRouteNames.h"
#include "core/Observable.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"
#include "net/SocketService.h"
#include "ui/Navigator.h"

#include <QDebug>

#include <stdexcept>

namespace {

// A reply value that must be a text; anything else means the reply is not
// what a sign-in answers with.
QString requireText(const QVariantMap &reply, const char *key)
{
    // A missing key yields an invalid QVariant, which fails the type test just as a number or a
    // JSON null does.
    const QVariant value = reply.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        throw ReplyFormatError(QStringLiteral("sign-in reply without a text ") + QLatin1String(key));
    return value.toString();
}

// A reply that reached us whole but is not a sign-in: not a connection failure.
const QString kUnreadableReply = QStringLiteral("The server's reply could not be read. Please try again.");

} // namespace

LoginController::LoginController(QObject *parent)
    : Controller(parent)
    , m_twoFactorDialog(this)
{
}

void LoginController::login()
{
    launch(signIn(), QStringLiteral("Login failed"));
}

QCoro::Task<> LoginController::signIn()
{
    // Checked before the busy flag is taken, so an incomplete form sends no request and never
    // shows as loading. Only emptiness counts: a single space passes.
    if (m_email.isEmpty() || m_password.isEmpty()) {
        LoginNotices::showError(QStringLiteral("Please fill in all fields"));
        co_return;
    }
    auto busy = holdBusy(&LoginController::setLoading);
    try {
        const QVariantMap reply = co_await guarded(AuthApi::login(m_email, m_password));
        if (AuthApi::isSuccess(reply, 200)) {
            const QString status = reply.value(QStringLiteral("status")).toString();
            if (status == QLatin1String("success")) {
                completeSignIn(reply);
            } else if (status == QLatin1String("2fa_required")) {
                // A null or absent token goes on as an empty string, while a number or an object
                // throws in requireText() and is handled below before the dialog opens.
                const QVariant tempToken = reply.value(QStringLiteral("temp_token"));
                // Launched, not awaited: awaiting here would keep the loading flag held for as
                // long as the user takes to type the code.
                launch(_show2FALoginDialog(tempToken.isNull() ? QString() : requireText(reply, "temp_token")),
                       QStringLiteral("Two-factor sign-in failed"));
            }
            // Any other status leaves the screen as it is.
        } else {
            LoginNotices::showError(messageOr(reply, QStringLiteral("Login failed")));
        }
    } catch (const ReplyFormatError &error) {
        // Handlers are tried in order, so this one stands before the general one and gives a reply
        // that arrived unreadable its own text instead of the connection message.
        qDebug().noquote() << QStringLiteral("Login failed: ") + QString::fromUtf8(error.what());
        LoginNotices::showError(kUnreadableReply);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Login failed: ") + QString::fromUtf8(error.what());
        LoginNotices::showError(LoginNotices::connectionFailed());
    }
}

// The token is taken by value because the coroutine suspends while the dialog is open, and a
// reference could outlive the caller's string.
QCoro::Task<> LoginController::_show2FALoginDialog(QString tempToken)
{
    // An empty result means the dialog closed without a code: no request is sent and no notice
    // appears.
    const std::optional<QString> code = co_await guarded(m_twoFactorDialog.exec());
    if (!code)
        co_return;
    // Taken only after the dialog has closed, so the screen is not marked as loading while the
    // user types.
    auto busy = holdBusy(&LoginController::setLoading);
    try {
        const QVariantMap reply = co_await guarded(AuthApi::verify2faLogin(tempToken, *code));
        busy.release();
        // Both tests must pass here: a 200 whose status is anything but "success" is still treated
        // as a failed verification.
        if (!AuthApi::isSuccess(reply, 200) || reply.value(QStringLiteral("status")) != QLatin1String("success")) {
            LoginNotices::showFailure(QStringLiteral("Verification Failed"),
                                      messageOr(reply, QStringLiteral("Invalid 2FA verification code")));
            co_return;
        }
        completeSignIn(reply);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Two-factor verification failed: ") + QString::fromUtf8(error.what());
        busy.release();
        LoginNotices::showError(QStringLiteral("Verification failed. Please try again."));
    }
}

void LoginController::completeSignIn(const QVariantMap &reply)
{
    // Read whole first: a reply of the wrong shape stores nothing.
    const AuthApi::SignIn signIn = AuthApi::readSignIn(reply);
    // The session comes first because later steps depend on it: the socket reconnects under the
    // new token, and the role that picks the home screen is read back from the session.
    SessionManager::startSession(signIn.accessToken, signIn.refreshToken);
    if (signIn.defaultCurrency)
        SessionManager::setUserCurrency(*signIn.defaultCurrency);
    SocketService::to().reconnectWithToken();
    // Any role opens the business home here, not only "merchant": staff of
    // every kind work from it.
    Navigator::instance().replaceAll(QString::fromLatin1(SessionManager::getUserRole().isEmpty()
                                                             ? MarketplaceRoutes::marketplaceHome
                                                             : BusinessRoutes::businessHome));
}

void LoginController::openForgotPassword()
{
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::forgotPassword));
}

void LoginController::openRegister()
{
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::registration));
}

void LoginController::back()
{
    Navigator::instance().pop();
}

void LoginController::close()
{
    // A dialog still open waits for an answer that will never come.
    m_twoFactorDialog.dismiss();
    m_password.clear();
}

void LoginController::setLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &LoginController::isLoadingChanged);
}

void LoginController::setEmail(const QString &email)
{
    assignAndNotify(this, m_email, email, &LoginController::emailChanged);
}

void LoginController::setPassword(const QString &password)
{
    assignAndNotify(this, m_password, password, &LoginController::passwordChanged);
}
