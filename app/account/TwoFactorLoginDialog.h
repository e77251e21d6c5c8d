#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The second step of a two-factor sign-in: a modal dialog asking for the code
// of the authenticator app or the e-mail. The view (TwoFactorLoginDialogView)
// shows what this object holds and calls verify() or dismiss().
class TwoFactorLoginDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LoginController")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY codeErrorChanged)

public:
    using QObject::QObject;

    // Opens the dialog with an empty field and completes when it closes: with
    // the entered code, or with nothing when it was dismissed.
    QCoro::Task<std::optional<QString>> exec();

    // "Verify and Login": only the length is checked (exactly 6 characters);
    // anything else keeps the dialog open with a field error.
    Q_INVOKABLE void verify();
    // The close button: no code.
    Q_INVOKABLE void dismiss();

    bool isOpen() const { return m_open; }
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString codeError() const { return m_codeError; }

Q_SIGNALS:
    void openChanged();
    void codeChanged();
    void codeErrorChanged();
    // accepted is false when the dialog was dismissed.
    void closed(bool accepted, const QString &code);

private:
    void setOpen(bool open);
    void setCodeError(const QString &error);
    void finish(bool accepted);

    bool m_open = false;
    QString m_code;
    QString m_codeError;
};
