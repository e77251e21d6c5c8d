#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QJSEngine;
class QQmlEngine;

// The invitation to a newer version that the user may put off. Its state lives
// here; SoftUpdateDialogPopup.qml shows it over whatever screen is open.
class SoftUpdateDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ isShowing NOTIFY showingChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY showingChanged)

public:
    static SoftUpdateDialog &instance();
    static SoftUpdateDialog *create(QQmlEngine *, QJSEngine *);

    // Shows the dialog over the current screen of the main window.
    static void show();

    bool isShowing() const { return m_showing; }
    static QString title() { return QStringLiteral("New Update Available"); }
    QString message() const;

    // "Later", or a press outside the dialog.
    Q_INVOKABLE void later();
    // "Update": opens the download page, then closes whatever happened.
    Q_INVOKABLE void update();

Q_SIGNALS:
    void showingChanged();

private:
    explicit SoftUpdateDialog(QObject *parent = nullptr) : QObject(parent) {}
    void setShowing(bool showing);
    void ensurePopup();
    QCoro::Task<> openStoreAndClose();

    bool m_showing = false;
    QPointer<QObject> m_popup;
};
