#include "account/SettingsController.h"

#include "core/Observable.h"
#include "core/Async.h"
#include "net/AppConfig.h"
#include "shell/AppRoutes.h"
#include "account/AuthApi.h"
#include "account/CustomWebviewController.h"
#include "ui/Navigator.h"
#include "account/ProfileNotices.h"
#include "net/SessionManager.h"
#include "ui/Theme.h"
#include "platform/AppVersion.h"
#include "platform/Platform.h"

#include <QDebug>

#include <stdexcept>

namespace {

const QString connectFailure = QStringLiteral("Failed to connect to server");

// A profile flag: absent or null gives the default, another type raises.
bool flagOf(const QVariantMap &data, const QString &key, bool fallback)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return fallback;
    if (value.typeId() != QMetaType::Bool)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a boolean").arg(key).toStdString());
    return value.toBool();
}

} // namespace

SettingsController::SettingsController(QObject *parent)
    : Controller(parent),
      m_deleteDialog([this] { return m_is2FAEnabled; },
                     [this](std::optional<QString> code, QString password) {
                         deleteAccount(std::move(code), std::move(password));
                     })
{
}

void SettingsController::init()
{
    const std::optional<QString> saved = SessionManager::getSavedThemeMode();
    setDarkMode(saved ? *saved == QLatin1String("dark") : Theme::instance().isDark());
    runDetached(fetchNotificationSettings(), QStringLiteral("Error fetching notification settings"));
}

void SettingsController::close()
{
    setCurrentPassword({});
    setNewPassword({});
    setConfirmPassword({});
}

QCoro::Task<> SettingsController::fetchNotificationSettings()
{
    auto alive = guard(this);
    try {
        const QVariantMap reply = co_await AuthApi::getProfile();
        if (!alive)
            co_return;
        const QVariant data = reply.value(QStringLiteral("data"));
        if (!AuthApi::isSuccess(reply, 200) || data.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap profile = data.toMap();
        setSwitch(Switch::Email, flagOf(profile, QStringLiteral("email_notifications"), true));
        setSwitch(Switch::Push, flagOf(profile, QStringLiteral("push_notifications"), true));
        set2FAEnabled(flagOf(profile, QStringLiteral("is_2fa_enabled"), false));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error fetching notification settings: ") + QString::fromUtf8(error.what());
    }
}

void SettingsController::setPushNotifications(bool on)
{
    const bool previous = m_pushNotifications;
    setSwitch(Switch::Push, on);
    runDetached(updateNotificationSettings(Switch::Push, previous), QStringLiteral("Error saving notification settings"));
}

void SettingsController::setEmailNotifications(bool on)
{
    const bool previous = m_emailNotifications;
    setSwitch(Switch::Email, on);
    runDetached(updateNotificationSettings(Switch::Email, previous), QStringLiteral("Error saving notification settings"));
}

// A switch shows what the backend keeps: one it refused goes back.
QCoro::Task<> SettingsController::updateNotificationSettings(Switch changed, bool previous)
{
    auto alive = guard(this);
    QString failure;
    try {
        const QVariantMap reply = co_await AuthApi::updateNotificationSettings(m_emailNotifications, m_pushNotifications);
        if (!alive)
            co_return;
        if (!AuthApi::isSuccess(reply, 200))
            failure = AuthApi::messageOr(reply, QStringLiteral("Failed to update notification settings"));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error saving notification settings: ") + QString::fromUtf8(error.what());
        failure = connectFailure;
    }
    if (!alive || failure.isEmpty())
        co_return;
    setSwitch(changed, previous);
    ProfileNotices::failure(QStringLiteral("Error"), failure);
}

void SettingsController::toggleDarkMode(bool dark)
{
    setDarkMode(dark);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    runDetached(SessionManager::saveThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light")),
                QStringLiteral("Failed to save the theme"));
}

void SettingsController::updatePassword()
{
    runDetached(runPasswordChange(), QStringLiteral("Password change failed"));
}

QCoro::Task<> SettingsController::runPasswordChange()
{
    auto alive = guard(this);
    // Passwords go out exactly as typed: blanks are part of a password.
    if (m_currentPassword.isEmpty() || m_newPassword.isEmpty() || m_confirmPassword.isEmpty()) {
        ProfileNotices::failure(QStringLiteral("Validation Error"), QStringLiteral("All password fields must be filled"));
        co_return;
    }
    if (m_newPassword != m_confirmPassword) {
        ProfileNotices::failure(QStringLiteral("Validation Error"),
                                QStringLiteral("New password and confirmation do not match"));
        co_return;
    }
    setLoading(true);
    try {
        const QVariantMap reply = co_await AuthApi::changePassword(m_currentPassword, m_newPassword);
        if (!alive)
            co_return;
        if (AuthApi::isSuccess(reply, 200)) {
            setPasswordSheetOpen(false);
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Password updated successfully"));
            setCurrentPassword({});
            setNewPassword({});
            setConfirmPassword({});
        } else {
            ProfileNotices::failure(QStringLiteral("Error"),
                                    AuthApi::messageOr(reply, QStringLiteral("Failed to update password")));
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        ProfileNotices::failure(QStringLiteral("Error"), connectFailure);
    }
    setLoading(false);
}

void SettingsController::deleteAccount(std::optional<QString> code, QString password)
{
    runDetached(runDeletion(std::move(code), std::move(password)), QStringLiteral("Account deletion failed"));
}

QCoro::Task<> SettingsController::runDeletion(std::optional<QString> code, QString password)
{
    auto alive = guard(this);
    setLoading(true);
    try {
        const QVariantMap reply = co_await AuthApi::deleteAccount(password, code);
        if (!alive)
            co_return;
        if (AuthApi::isSuccess(reply, 200)) {
            SessionManager::clearSession();
            ProfileNotices::failure(QStringLiteral("Account Deleted"),
                                    QStringLiteral("Your account has been permanently deleted."));
            setLoading(false);
            // Releases this controller with its page: nothing may follow.
            Navigator::instance().replaceAll(QString::fromLatin1(AppRoutes::login));
            co_return;
        }
        ProfileNotices::failure(QStringLiteral("Error"), AuthApi::messageOr(reply, QStringLiteral("Failed to delete account")));
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        ProfileNotices::failure(QStringLiteral("Error"), connectFailure);
    }
    setLoading(false);
}

void SettingsController::openProfile()
{
    Navigator::instance().push(QString::fromLatin1(AppRoutes::profile));
}

void SettingsController::openPasswordSheet()
{
    setPasswordSheetOpen(true);
}

void SettingsController::closePasswordSheet()
{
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
    const auto *version = Platform::find<AppVersion>();
    const QString installed = version ? version->version() : QStringLiteral(TRADVALE_VERSION);
    return QStringLiteral("v") + installed + QStringLiteral(" (Stable)");
}

void SettingsController::setSwitch(Switch which, bool on)
{
    if (which == Switch::Push)
        assignAndNotify(this, m_pushNotifications, on, &SettingsController::pushNotificationsChanged);
    else
        assignAndNotify(this, m_emailNotifications, on, &SettingsController::emailNotificationsChanged);
}

void SettingsController::setLoading(bool v) { assignAndNotify(this, m_isLoading, v, &SettingsController::isLoadingChanged); }
void SettingsController::setDarkMode(bool v) { assignAndNotify(this, m_isDarkMode, v, &SettingsController::isDarkModeChanged); }
void SettingsController::set2FAEnabled(bool v) { assignAndNotify(this, m_is2FAEnabled, v, &SettingsController::is2FAEnabledChanged); }
void SettingsController::setPasswordSheetOpen(bool v) { assignAndNotify(this, m_passwordSheetOpen, v, &SettingsController::passwordSheetOpenChanged); }
void SettingsController::setCurrentPassword(const QString &v) { assignAndNotify(this, m_currentPassword, v, &SettingsController::currentPasswordChanged); }
void SettingsController::setNewPassword(const QString &v) { assignAndNotify(this, m_newPassword, v, &SettingsController::newPasswordChanged); }
void SettingsController::setConfirmPassword(const QString &v) { assignAndNotify(this, m_confirmPassword, v, &SettingsController::confirmPasswordChanged); }
