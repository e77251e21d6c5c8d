#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A small reusable dialog that asks for a six-character code and hands it to
// a callback once it has closed (payout permit codes, e-mailed payout codes).
// The caller owns this object and shows OtpVerificationDialogView with it.
class OtpVerificationDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the controller that asks for a code")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY codeChanged)

public:
    using Callback = std::function<void(const QString &code)>;

    explicit OtpVerificationDialog(QObject *parent = nullptr);

    // Opens the dialog with an empty field.
    void show(const QString &title, const QString &subtitle, Callback onConfirm);

    // "Confirm": a code of exactly 6 characters closes the dialog and then
    // reaches the callback; anything else keeps it open with a notice.
    Q_INVOKABLE void confirm();
    // "Cancel", or a tap outside: closes, nothing else.
    Q_INVOKABLE void cancel();

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool isOpen() const { return m_open; }
    QString code() const { return m_code; }

Q_SIGNALS:
    void textsChanged();
    void openChanged();
    void codeChanged();

private:
    void setOpen(bool open);

    QString m_title;
    QString m_subtitle;
    bool m_open = false;
    QString m_code;
    Callback m_onConfirm;
};
