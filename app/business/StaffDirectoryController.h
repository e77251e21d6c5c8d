#pragma once

#include "business/DirectoryRows.h"
#include "business/OpenForm.h"
#include "business/StaffForm.h"
#include "core/KeyedListModel.h"
#include "storage/StaffTable.h"
#include "ui/Controller.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class LocalRepository;

// The business's staff: a card per member, the invitation of a new member,
// a member's role, permissions and account, the removal and the invitation
// sent again. Changes that cannot reach the backend are kept for the push.
class StaffDirectoryController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings tab")
    Q_PROPERTY(KeyedListModel *staffMembers READ staffModel CONSTANT)
    Q_PROPERTY(StaffForm *staffForm READ staffForm NOTIFY staffFormChanged)

public:
    explicit StaffDirectoryController(QObject *parent = nullptr);
    ~StaffDirectoryController() override;

    void init() override;
    void close() override;

    KeyedListModel *staffModel() const { return m_staffModel; }
    QList<LocalStaff> staffMembers() const;
    StaffForm *staffForm() const { return m_staffForm.get(); }

    Q_INVOKABLE void resend(const QString &email);
    // Opens the add form (empty id) or the edit form of a member.
    Q_INVOKABLE void openStaffForm(const QString &staffId);
    Q_INVOKABLE void closeStaffForm();
    // The remove confirmation; staffRemoved() when removed (the dialog closes).
    Q_INVOKABLE void confirmRemoveStaff(const QString &staffId);

    // The operations, awaitable.
    QCoro::Task<> fetchStaff();
    QCoro::Task<bool> addStaffMember(QString email, QStringList permissions, QString role);
    QCoro::Task<bool> updateStaffMember(QString id, bool active, QStringList permissions, QString role);
    QCoro::Task<bool> removeStaffMember(QString id);
    QCoro::Task<> resendInvite(QString email);

    // The staff permission keys, in the order the dialogs offer them, and
    // each role's preset.
    static const QStringList &permissionKeys();
    static QStringList rolePreset(const QString &role);
    // A stored permissions text as keys; anything but a JSON array is none.
    static QStringList decodePermissions(const QString &text);
    // The card's fields of a staff row.
    static QVariantMap staffCard(const LocalStaff &row);

Q_SIGNALS:
    void staffFormChanged();
    void staffRemoved();

private:
    LocalRepository &repository();

    KeyedListModel *m_staffModel = nullptr;
    DirectoryRows<StaffTable, LocalStaff> m_rows;
    OpenForm<StaffForm> m_staffForm;
};
