#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QJSEngine;
class QQmlEngine;

// Asks before a sign-out leaves changes behind that never reached the server.
// One for the whole application: the root view shows UnsentChangesDialogView
// bound to it.
class UnsentChangesDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    static UnsentChangesDialog &instance();
    static UnsentChangesDialog *create(QQmlEngine *, QJSEngine *);

    // Shows the dialog for `count` unsent changes and `needAttention` changes
    // set aside until a person settles them, and completes with true for
    // "Sign Out", false for "Stay" (or when another question replaces it).
    QCoro::Task<bool> ask(int count, int needAttention = 0);

    static QString messageFor(int count, int needAttention = 0);

    Q_INVOKABLE void stay();
    Q_INVOKABLE void signOut();

    bool isOpen() const { return m_open; }
    int count() const { return m_count; }
    QString message() const { return messageFor(m_count, m_needAttention); }

Q_SIGNALS:
    void changed();
    void decided(bool signOut);

private:
    explicit UnsentChangesDialog(QObject *parent = nullptr) : QObject(parent) {}
    void decide(bool signOut);

    bool m_open = false;
    int m_count = 0;
    int m_needAttention = 0;
};
