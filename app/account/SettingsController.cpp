/*
 * Drives the settings screen: QML reads the properties, and each change goes through a private
 * setter that also raises the signal. Notification switches change first and are undone if the
 * request fails, while the password change and the deletion alter the screen only after the
 * backend has agreed. The two-factor flag lives in the flow object, is filled from the profile
 * fetched in init(), and is read by the deletion dialog when the user confirms. The dialog then
 * hands its checked values back to deleteAccount(), which ends by replacing every page with the
 * sign-in route.
 */
#include "account/SettingsController.h"

#include "account/AccountRouteNames.h"
#include "account/AuthApi.h"
#include "account/CustomWebviewController.h"
#include "account/ProfileNotices.h"
#include "account/UserProfile.h"
#include "core/Async.h"
#include "core/Observable.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "platform/AppVersion.h"
#include "platform/Platform.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

#include <QDebug>


namespace {

// Shown when a request raises instead of answering; shared by the switches, the password change
// and the deletion.
const QString connectFailure = QStringLiteral("Failed to connect to server");

} // namespace

// Both dialog callbacks capture only this controller and look at m_twoFactor when they are called,
// so the dialog sees the flag as it stands at confirmation, not as it was at construction.
SettingsController::SettingsController(QObject *parent)
    : Controller(parent),
      m_twoFactor(this, busySetter(&SettingsController::setLoading)),
      m_deleteDialog([this] { return m_twoFactor.is2FAEnabled(); },
                     [this](std::optional<QString> code, QString password) {
                         deleteAccount(std::move(code), std::move(password));
                     })
{
    // The flag is stored in m_twoFactor but QML listens to this class's signal. Without forwarding
    // it, bindings on is2FAEnabled would keep the value from before the profile arrived.
    connect(&m_twoFactor, &TwoFactorFlow::is2FAEnabledChanged, this, &SettingsController::is2FAEnabledChanged);
}

void SettingsController::init()
{
    const std::optional<QString> saved = SessionManager::getSavedThemeMode();
    // A saved "dark" gives true and any other saved text false; with nothing saved the switch
    // takes the theme in use. This sets the switch only, the theme itself is changed in
    // toggleDarkMode().
    setDarkMode(saved ? *saved == QLatin1String("dark") : Theme::instance().isDark());
    // Not waited for: the screen opens with both notification switches on, their initial values,
    // and corrects them when the profile arrives.
    launch(fetchNotificationSettings(), QStringLiteral("Error fetching notification settings"));
}

void SettingsController::close()
{
    // Typed passwords do not stay in the members after the screen closes, even if the change was
    // never sent. Using the setters keeps bound fields in step.
    setCurrentPassword({});
    setNewPassword({});
    setConfirmPassword({});
}

QCoro::Task<> SettingsController::fetchNotificationSettings()
{
    try {
        const QVariantMap reply = co_await guarded(AuthApi::getProfile());
        const QVariant data = reply.value(QStringLiteral("data"));
        // A 200 whose "data" is not a map holds no profile to read. The method then leaves quietly
        // with the switches as they were, since the user asked for nothing here.
        if (!AuthApi::isSuccess(reply, 200) || data.typeId() != QMetaType::QVariantMap)
            co_return;
        // In this order: a value of the wrong type stops the rest.
        const UserProfile profile(data.toMap());
        // setSwitch() rather than the public setters, which would send the value just read back to
        // the backend. If the push value is of the wrong type, the email switch is already updated
        // while push and the two-factor flag keep their old values.
        setSwitch(Switch::Email, profile.emailNotifications());
        setSwitch(Switch::Push, profile.pushNotifications());
        m_twoFactor.readFrom(profile);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error fetching notification settings: ") + QString::fromUtf8(error.what());
    }
}

void SettingsController::setPushNotifications(bool on)
{
    // Read before the switch is overwritten, because this is the value to restore. Turning push
    // off from on keeps true here, sends false, and a refusal sets the switch to true again.
    const bool previous = m_pushNotifications;
    setSwitch(Switch::Push, on);
    launch(updateNotificationSettings(Switch::Push, previous), QStringLiteral("Error saving notification settings"));
}

void SettingsController::setEmailNotifications(bool on)
{
    const bool previous = m_emailNotifications;
    // Must come before the request is started: the request takes both values from the members, so
    // the other order would send the old one.
    setSwitch(Switch::Email, on);
    launch(updateNotificationSettings(Switch::Email, previous), QStringLiteral("Error saving notification settings"));
}

// A switch shows what the backend keeps: one it refused goes back.
QCoro::Task<> SettingsController::updateNotificationSettings(Switch changed, bool previous)
{
    // Stays empty when the backend accepts. A refusal and an exception both fill it, so the undo
    // and the notice below are written once.
    QString failure;
    try {
        // Both choices travel in each request, not just the changed one, so the untouched switch
        // is sent with its present value.
        const QVariantMap reply =
            co_await guarded(AuthApi::updateNotificationSettings(m_emailNotifications, m_pushNotifications));
        if (!AuthApi::isSuccess(reply, 200))
            failure = messageOr(reply, QStringLiteral("Failed to update notification settings"));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error saving notification settings: ") + QString::fromUtf8(error.what());
        failure = connectFailure;
    }
    if (failure.isEmpty())
        co_return;
    // Restores only the switch this request was made for; the other one is left alone.
    setSwitch(changed, previous);
    ProfileNotices::failure(QStringLiteral("Error"), failure);
}

void SettingsController::toggleDarkMode(bool dark)
{
    setDarkMode(dark);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    // The theme has already changed by now and does not wait for the save. init() compares the
    // saved text with "dark", so the words written here and read there must stay the same.
    runDetached(SessionManager::saveThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light")),
                QStringLiteral("Failed to save the theme"));
}

void SettingsController::updatePassword()
{
    runOnce(QStringLiteral("changePassword"), [&] { return runPasswordChange(); });
}

QCoro::Task<> SettingsController::runPasswordChange()
{
    // Passwords go out exactly as typed: blanks are part of a password.
    if (m_currentPassword.isEmpty() || m_newPassword.isEmpty() || m_confirmPassword.isEmpty()) {
        ProfileNotices::failure(QStringLiteral("Validation Error"), QStringLiteral("All password fields must be filled"));
        co_return;
    }
    // An exact comparison without trimming: "abc" and "abc " differ and stop here, before any
    // request.
    if (m_newPassword != m_confirmPassword) {
        ProfileNotices::failure(QStringLiteral("Validation Error"),
                                QStringLiteral("New password and confirmation do not match"));
        co_return;
    }
    auto busy = holdBusy(&SettingsController::setLoading);
    // The flow carries the success test, both failure texts and the notice function, so no failure
    // notice is shown by this method itself. On an empty result it leaves with the sheet open and
    // the fields filled, ready for another try.
    const std::optional<QVariantMap> reply =
        co_await request(AuthApi::changePassword(m_currentPassword, m_newPassword),
                         RequestFlow{.succeeded = [](const QVariantMap &r) { return AuthApi::isSuccess(r, 200); },
                                     .fallback = QStringLiteral("Failed to update password"),
                                     .raisedText = connectFailure,
                                     .notify = &ProfileNotices::failure});
    if (!reply)
        co_return;
    setPasswordSheetOpen(false);
    ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Password updated successfully"));
    // Cleared only once the change has gone through; the sheet is merely hidden, so the texts
    // would otherwise reappear at its next opening.
    setCurrentPassword({});
    setNewPassword({});
    setConfirmPassword({});
}

void SettingsController::deleteAccount(std::optional<QString> code, QString password)
{
    // The lambda refers to this call's parameters but moves them into runDeletion(), a coroutine
    // that takes them by value. They therefore live in its frame and outlast this function, which
    // returns while the request is still running.
    runOnce(QStringLiteral("deleteAccount"), [&] { return runDeletion(std::move(code), std::move(password)); });
}

// Does no checks of its own and relies on the dialog for them. An absent code is passed on as
// absent, not as an empty string.
QCoro::Task<> SettingsController::runDeletion(std::optional<QString> code, QString password)
{
    auto busy = holdBusy(&SettingsController::setLoading);
    const std::optional<QVariantMap> reply =
        co_await request(AuthApi::deleteAccount(password, code),
                         RequestFlow{.succeeded = [](const QVariantMap &r) { return AuthApi::isSuccess(r, 200); },
                                     .fallback = QStringLiteral("Failed to delete account"),
                                     .raisedText = connectFailure,
                                     .notify = &ProfileNotices::failure});
    if (!reply)
        co_return;
    // Reached only after the backend has confirmed the deletion, so a refused or failed request
    // leaves the session and the page as they were.
    SessionManager::clearSession();
    // Uses the error preset for its looks; the deletion has succeeded at this point.
    ProfileNotices::failure(QStringLiteral("Account Deleted"), QStringLiteral("Your account has been permanently deleted."));
    // Given up by hand, because at the end of the scope the guard would act on a controller that
    // the navigation below has already released.
    busy.release();
    // Releases this controller with its page: nothing may follow.
    Navigator::instance().replaceAll(QString::fromLatin1(AccountRoutes::login));
}

void SettingsController::openProfile()
{
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
}

void SettingsController::openPasswordSheet()
{
    setPasswordSheetOpen(true);
}

void SettingsController::closePasswordSheet()
{
    // Only hides the sheet: whatever was typed stays in the fields until a successful change or
    // close().
    setPasswordSheetOpen(false);
}

void SettingsController::openTerms()
{
    CustomWebviewController::open(QStringLiteral("Terms of Service"), AppConfig::termsUrl());
}

void SettingsController::openPrivacyPolicy()
{
    CustomWebviewController::open(QStringLiteral("Privacy Policy"), AppConfig::privacyPolicyUrl());
}

void SettingsController::back()
{
    Navigator::instance().pop();
}

QString SettingsController::appVersionText() const
{
    // The platform may offer no version service; the version set at build time then stands in. An
    // installed "2.3.1" reads "v2.3.1 (Stable)", and the suffix is fixed text.
    const auto *version = Platform::find<AppVersion>();
    const QString installed = version ? version->version() : QStringLiteral(TRADVALE_VERSION);
    return QStringLiteral("v") + installed + QStringLiteral(" (Stable)");
}

// Changes the shown value and nothing else, which is why the fetch, the user's flip and the undo
// can all share it.
void SettingsController::setSwitch(Switch which, bool on)
{
    if (which == Switch::Push)
        assignAndNotify(this, m_pushNotifications, on, &SettingsController::pushNotificationsChanged);
    else
        assignAndNotify(this, m_emailNotifications, on, &SettingsController::emailNotificationsChanged);
}

// Each of these names the signal belonging to its member. Assigning a member directly would leave
// QML bindings showing the old value.
void SettingsController::setLoading(bool v) { assignAndNotify(this, m_isLoading, v, &SettingsController::isLoadingChanged); }
void SettingsController::setDarkMode(bool v) { assignAndNotify(this, m_isDarkMode, v, &SettingsController::isDarkModeChanged); }
void SettingsController::setPasswordSheetOpen(bool v) { assignAndNotify(this, m_passwordSheetOpen, v, &SettingsController::passwordSheetOpenChanged); }
void SettingsController::setCurrentPassword(const QString &v) { assignAndNotify(this, m_currentPassword, v, &SettingsController::currentPasswordChanged); }
void SettingsController::setNewPassword(const QString &v) { assignAndNotify(this, m_newPassword, v, &SettingsController::newPasswordChanged); }
void SettingsController::setConfirmPassword(const QString &v) { assignAndNotify(this, m_confirmPassword, v, &SettingsController::confirmPasswordChanged); }
