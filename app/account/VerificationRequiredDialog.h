#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The dialog that sends a user whose e-mail address or identity is not yet
// verified to the profile. One for the whole application: the root view shows
// VerificationRequiredDialogView bound to it.
class VerificationRequiredDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    static VerificationRequiredDialog &instance();
    static VerificationRequiredDialog *create(QQmlEngine *, QJSEngine *);

    // Shows the dialog and returns at once: the caller goes on and reports
    // its own failure.
    void show(const QString &title, const QString &message);

    // "Cancel" or a tap outside.
    Q_INVOKABLE void cancel();
    // "Go to Profile": closes, then opens the profile.
    Q_INVOKABLE void goToProfile();

    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }

Q_SIGNALS:
    void changed();

private:
    explicit VerificationRequiredDialog(QObject *parent = nullptr) : QObject(parent) {}

    bool m_open = false;
    QString m_title;
    QString m_message;
};

inline void showVerificationRequiredDialog(const QString &title, const QString &message)
{
    VerificationRequiredDialog::instance().show(title, message);
}
