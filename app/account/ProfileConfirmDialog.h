#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// A yes/no dialog whose texts the controller fills: the view shows it while
// `open` and calls confirm() or cancel() (a tap outside counts as cancel).
class ProfileConfirmDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its controller")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString message READ message NOTIFY openChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY openChanged)

public:
    using QObject::QObject;

    // Opens with the texts and completes with true when confirmed.
    QCoro::Task<bool> exec(QString message, QString confirmLabel);

    Q_INVOKABLE void confirm() { finish(true); }
    Q_INVOKABLE void cancel() { finish(false); }

    bool isOpen() const { return m_open; }
    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }

Q_SIGNALS:
    void openChanged();
    void closed(bool confirmed);

private:
    void finish(bool confirmed);

    bool m_open = false;
    QString m_message;
    QString m_confirmLabel;
};
