#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The account deletion dialog: the current password (hidden unless shown
// with the eye button) and, while two-factor sign-in is on, a 6-character
// code. Each opening starts with empty fields.
class SettingsDeleteDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SettingsController")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY passwordVisibleChanged)

public:
    static constexpr int codeLength = 6;
    // Called with the trimmed code (none without two-factor sign-in) and the
    // trimmed password once the fields pass their checks.
    using Confirmed = std::function<void(std::optional<QString> code, QString password)>;
    using Flag = std::function<bool()>;

    SettingsDeleteDialog(Flag twoFactorEnabled, Confirmed confirmed, QObject *parent = nullptr);

    Q_INVOKABLE void show();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void togglePasswordVisible();
    // "Confirm Delete".
    Q_INVOKABLE void confirm();

    bool isOpen() const { return m_open; }
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString code() const { return m_code; }
    // Longer codes are cut to their first 6 characters.
    void setCode(const QString &code);
    bool passwordVisible() const { return m_passwordVisible; }

Q_SIGNALS:
    void openChanged();
    void passwordChanged();
    void codeChanged();
    void passwordVisibleChanged();

private:
    void setOpen(bool open);

    Flag m_twoFactorEnabled;
    Confirmed m_confirmed;
    bool m_open = false;
    QString m_password;
    QString m_code;
    bool m_passwordVisible = false;
};
