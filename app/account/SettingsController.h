#pragma once

#include "ui/Controller.h"
#include "account/SettingsDeleteDialog.h"
#include "account/TwoFactorFlow.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The account settings screen (route "/settings"): the link to the profile,
// the password change sheet, the two notification choices kept by the
// backend, the dark mode kept on the device, the legal pages and the
// deletion of the account.
class SettingsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool pushNotifications READ pushNotifications NOTIFY pushNotificationsChanged)
    Q_PROPERTY(bool emailNotifications READ emailNotifications NOTIFY emailNotificationsChanged)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool is2FAEnabled READ is2FAEnabled NOTIFY is2FAEnabledChanged)
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY currentPasswordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(bool passwordSheetOpen READ passwordSheetOpen NOTIFY passwordSheetOpenChanged)
    Q_PROPERTY(QString appVersionText READ appVersionText CONSTANT)
    Q_PROPERTY(SettingsDeleteDialog *deleteDialog READ deleteDialog CONSTANT)

public:
    explicit SettingsController(QObject *parent = nullptr);

    void init() override;
    void close() override;

    QCoro::Task<> fetchNotificationSettings();

    // The switches: the new value shows at once and goes back with an error
    // notice when the backend refuses it or cannot be reached.
    Q_INVOKABLE void setPushNotifications(bool on);
    Q_INVOKABLE void setEmailNotifications(bool on);
    Q_INVOKABLE void toggleDarkMode(bool dark);
    Q_INVOKABLE void updatePassword();
    // Called by the deletion dialog once its fields pass their checks.
    void deleteAccount(std::optional<QString> code, QString password);

    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void openPasswordSheet();
    Q_INVOKABLE void closePasswordSheet();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void back();

    bool isLoading() const { return m_isLoading; }
    bool pushNotifications() const { return m_pushNotifications; }
    bool emailNotifications() const { return m_emailNotifications; }
    bool isDarkMode() const { return m_isDarkMode; }
    bool is2FAEnabled() const { return m_twoFactor.is2FAEnabled(); }
    QString currentPassword() const { return m_currentPassword; }
    void setCurrentPassword(const QString &text);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &text);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &text);
    bool passwordSheetOpen() const { return m_passwordSheetOpen; }
    // "v" and the installed version, marked as the stable channel.
    QString appVersionText() const;
    SettingsDeleteDialog *deleteDialog() { return &m_deleteDialog; }

Q_SIGNALS:
    void isLoadingChanged();
    void pushNotificationsChanged();
    void emailNotificationsChanged();
    void isDarkModeChanged();
    void is2FAEnabledChanged();
    void currentPasswordChanged();
    void newPasswordChanged();
    void confirmPasswordChanged();
    void passwordSheetOpenChanged();

private:
    enum class Switch { Push, Email };
    QCoro::Task<> updateNotificationSettings(Switch changed, bool previous);
    QCoro::Task<> runPasswordChange();
    QCoro::Task<> runDeletion(std::optional<QString> code, QString password);
    void setSwitch(Switch which, bool on);
    void setLoading(bool loading);
    void setDarkMode(bool dark);
    void setPasswordSheetOpen(bool open);

    bool m_isLoading = false;
    bool m_pushNotifications = true;
    bool m_emailNotifications = true;
    bool m_isDarkMode = false;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_confirmPassword;
    bool m_passwordSheetOpen = false;
    TwoFactorFlow m_twoFactor;
    SettingsDeleteDialog m_deleteDialog;
};
