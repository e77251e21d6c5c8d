/*
 * Holds the input of one add or edit dialog and hands it to the owning directory on submit.
 * Whether it adds or edits follows from the staff id, which is set once from the row and empty for
 * a new member. While a save is awaited the form may be closed or replaced, so the code after each
 * await checks that it still exists and is still the one shown.
 */
#include "business/StaffForm.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessNotices.h"
#include "business/StaffDirectoryController.h"
#include "storage/StaffTable.h"
#include "ui/Validators.h"

StaffForm::StaffForm(StaffDirectoryController *owner, const LocalStaff *row)
    : QObject(owner)
    , m_owner(owner)
{
    if (!row) {
        // A new member starts as a cashier with the cashier's preset.
        m_role = StaffRole::cashier;
        m_permissions = StaffDirectoryController::rolePreset(m_role);
        return;
    }
    m_staffId = row->id;
    m_name = row->userName.value_or(QString());
    m_email = row->userEmail.value_or(QString());
    m_phone = row->userPhone.value_or(QString());
    m_rowRole = row->role;
    // A role outside the offered ones leaves m_role empty: a row with "OWNER" gives roleIndex -1,
    // and roleToSave() returns "OWNER" until another role is chosen.
    m_role = roles().contains(row->role) ? row->role : QString();
    m_active = row->isActive;
    m_permissions = StaffDirectoryController::decodePermissions(row->permissions);
}

// This order is what roleLabels(), roleIndex() and chooseRoleAt() count by.
const QStringList &StaffForm::roles()
{
    static const QStringList all{StaffRole::admin, StaffRole::cashier, StaffRole::inventoryManager,
                                 QStringLiteral("SALES_REP")};
    return all;
}

QStringList StaffForm::roleLabels()
{
    QStringList labels;
    for (const QString &role : roles())
        labels << RoleLabel::of(role);
    return labels;
}

QStringList StaffForm::permissionKeys() { return StaffDirectoryController::permissionKeys(); }

QVariantList StaffForm::permissionChoices() const
{
    QVariantList choices;
    for (const QString &key : permissionKeys())
        choices << QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("label"), key.toUpper()},
                               {QStringLiteral("checked"), m_permissions.contains(key)}};
    return choices;
}

void StaffForm::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT changed();
}

void StaffForm::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    Q_EMIT changed();
}

// Choosing the current role again is not skipped: it puts the ticks back to the preset.
void StaffForm::chooseRole(const QString &role)
{
    if (role.isEmpty())
        return;
    m_role = role;
    m_permissions = StaffDirectoryController::rolePreset(role);
    Q_EMIT changed();
}

void StaffForm::chooseRoleAt(int index)
{
    if (index >= 0 && index < roles().size())
        chooseRole(roles().at(index));
}

void StaffForm::setPermission(const QString &key, bool on)
{
    // Keeps keys unique. From pos, quotes, unticking and reticking pos gives quotes, pos.
    if (on == m_permissions.contains(key))
        return;
    if (on)
        m_permissions.append(key);
    else
        m_permissions.removeAll(key);
    Q_EMIT changed();
}

void StaffForm::submit()
{
    if (m_busy || !m_owner)
        return;
    m_owner->runOnce(QStringLiteral("saveStaff"), [&] { return _submit(); });
}

QCoro::Task<> StaffForm::_submit()
{
    // Opening another form deletes this one during the await. The owner is this form's parent, so
    // while self holds, the owner exists too.
    QPointer<StaffForm> self(this);
    StaffDirectoryController *owner = m_owner;
    if (!editing()) {
        const QString email = m_email.trimmed();
        if (!isEmailValid(email)) {
            ToastHelper::Options options = ToastHelper::preset(ToastHelper::Kind::Error);
            options.duration = std::chrono::seconds(4);
            ToastHelper::show(QString(), QStringLiteral("Please enter a valid email address."), options);
            co_return;
        }
        m_busy = true;
        Q_EMIT busyChanged();
        const bool added = co_await owner->guarded(owner->addStaffMember(email, m_permissions, m_role));
        if (!self)
            co_return;
        m_busy = false;
        Q_EMIT busyChanged();
        // A cancelled form can still be alive awaiting deletion, but is no longer the owner's; it
        // then closes nothing and shows no notice.
        if (added && owner->staffForm() == this) {
            owner->closeStaffForm();
            showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                               QStringLiteral("Staff member added successfully"));
        }
        co_return;
    }
    // Name, email and phone are not passed on: an edit saves only the active flag, permissions and
    // role.
    m_busy = true;
    Q_EMIT busyChanged();
    const bool saved
            = co_await owner->guarded(owner->updateStaffMember(m_staffId, m_active, m_permissions, roleToSave()));
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    if (saved && owner->staffForm() == this) {
        owner->closeStaffForm();
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                           QStringLiteral("Staff member updated successfully"));
    }
}
