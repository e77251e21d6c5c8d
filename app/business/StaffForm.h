#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class StaffDirectoryController;
struct LocalStaff;

// The add and edit dialogs of a staff member: what is chosen while the dialog
// is open. Choosing a role replaces the ticks with the role's preset; ticking
// appends a key, unticking removes it, so the saved order is the ticking order.
class StaffForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the staff directory")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    // The chosen role; empty while a row's role outside the four is kept.
    Q_PROPERTY(QString role READ role NOTIFY changed)
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(QStringList permissions READ permissions NOTIFY changed)
    Q_PROPERTY(QStringList roleLabels READ roleLabels CONSTANT)
    // The seven permission keys in the order the dialog offers them.
    Q_PROPERTY(QStringList permissionKeys READ permissionKeys CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // {"key", "label", "checked"} per permission key, in the offered order.
    Q_PROPERTY(QVariantList permissionChoices READ permissionChoices NOTIFY changed)

public:
    // The add form (no row) or the edit form of a row.
    StaffForm(StaffDirectoryController *owner, const LocalStaff *row);

    static const QStringList &roles();
    static QStringList roleLabels();
    static QStringList permissionKeys();

    bool editing() const { return !m_staffId.isEmpty(); }
    QString staffId() const { return m_staffId; }
    QString name() const { return m_name; }
    QString phone() const { return m_phone; }
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString role() const { return m_role; }
    int roleIndex() const { return int(roles().indexOf(m_role)); }
    bool active() const { return m_active; }
    void setActive(bool on);
    QStringList permissions() const { return m_permissions; }
    QVariantList permissionChoices() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void chooseRole(const QString &role);
    Q_INVOKABLE void chooseRoleAt(int index);
    Q_INVOKABLE void setPermission(const QString &key, bool on);
    Q_INVOKABLE bool hasPermission(const QString &key) const { return m_permissions.contains(key); }
    // "Add" or "Save".
    Q_INVOKABLE void submit();

    // The role saved: the chosen one, or the row's own when none was chosen.
    QString roleToSave() const { return m_role.isEmpty() ? m_rowRole : m_role; }

Q_SIGNALS:
    void changed();
    void busyChanged();

private:
    QCoro::Task<> _submit();

    QPointer<StaffDirectoryController> m_owner;
    QString m_staffId;
    QString m_name;
    QString m_phone;
    QString m_email;
    QString m_role;
    QString m_rowRole;
    bool m_active = false;
    bool m_busy = false;
    QStringList m_permissions;
};
