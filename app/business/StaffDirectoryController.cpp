/*
 * Turns stored staff rows into cards for the list model and carries out the changes made to them.
 * An invitation, first or repeated, goes to the backend through sendOrQueue(), with a handler for
 * an accepted answer and another that queues it; edits and removals are written to the local
 * repository. Successful adds, edits and removals reload the rows, which brings the cards up to
 * date. The form opened here calls back into these operations, and close() ends both the following
 * of rows and the open form.
 */
#include "business/StaffDirectoryController.h"

#include "api/TeamApi.h"
#include "business/BusinessHomeController.h"
#include "business/BusinessNotices.h"
#include "business/ChangeSending.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "storage/StaffTable.h"
#include "sync/LocalRepository.h"
#include "sync/Payload.h"
#include "sync/SyncEngineService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Gives the stored form of the permissions, a compact JSON array that keeps the order of the list:
// pos and quotes become ["pos","quotes"]. decodePermissions() is the way back, so the two must
// change together.
QString permissionsText(const QStringList &permissions)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(permissions)).toJson(QJsonDocument::Compact));
}

} // namespace

// The field names given to the model are the keys staffCard() fills, so a field added to one has
// to be added to the other. m_rows is built from m_staffModel, which therefore has to stay
// declared before it in the class.
StaffDirectoryController::StaffDirectoryController(QObject *parent)
    : Controller(parent)
    , m_staffModel(new KeyedListModel(
          QStringLiteral("id"),
          {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("rawName"), QStringLiteral("initial"),
           QStringLiteral("email"), QStringLiteral("rawEmail"), QStringLiteral("phone"), QStringLiteral("roleLabel"),
           QStringLiteral("roleColor"), QStringLiteral("inviteLabel"), QStringLiteral("inviteTone"),
           QStringLiteral("accountLabel"), QStringLiteral("accountTone"), QStringLiteral("canResend"),
           QStringLiteral("permissionChips")},
          this))
    , m_rows(m_staffModel, &StaffDirectoryController::staffCard)
    , m_staffForm([this] { Q_EMIT staffFormChanged(); })
{}

StaffDirectoryController::~StaffDirectoryController() = default;

// Looked up on each call instead of being held, so no reference outlives a change of the
// registered database.
LocalRepository &StaffDirectoryController::repository() { return LocalRepository::of(Services::find<AppDatabase>()); }

void StaffDirectoryController::init()
{
    m_rows.follow(this);
    launch(fetchStaff(), QStringLiteral("Loading the staff"));
}

void StaffDirectoryController::close()
{
    m_rows.stop();
    // Deletes the form at once and without staffFormChanged, unlike closeStaffForm(), which defers
    // the deletion and emits the signal.
    m_staffForm.discard();
}

const QStringList &StaffDirectoryController::permissionKeys()
{
    static const QStringList keys{QStringLiteral("pos"),     QStringLiteral("inventory"), QStringLiteral("suppliers"),
                                  QStringLiteral("sales"),   QStringLiteral("salesrep"),  QStringLiteral("quotes"),
                                  QStringLiteral("settings")};
    return keys;
}

// Gives the permissions a role starts with; the form copies them and the user may then change
// them. A role without a preset gets an empty list, so choosing it would clear the ticks.
QStringList StaffDirectoryController::rolePreset(const QString &role)
{
    if (role == StaffRole::admin)
        return permissionKeys();
    if (role == StaffRole::cashier)
        return {QStringLiteral("pos"), QStringLiteral("quotes")};
    if (role == StaffRole::inventoryManager)
        return {QStringLiteral("inventory"), QStringLiteral("suppliers")};
    if (role == QLatin1String("SALES_REP"))
        return {QStringLiteral("salesrep"), QStringLiteral("quotes")};
    return {};
}

// Text that is not valid JSON parses to a null document, which is no array either, so it also
// gives an empty list. Elements that are not strings are kept as their text: the number 5 becomes
// "5".
QStringList StaffDirectoryController::decodePermissions(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return {};
    QStringList keys;
    for (const QJsonValue &value : document.array())
        keys << (value.isString() ? value.toString() : value.toVariant().toString());
    return keys;
}

QVariantMap StaffDirectoryController::staffCard(const LocalStaff &row)
{
    const QString name = row.userName.value_or(QString());
    const QString email = row.userEmail.value_or(QString());
    QString inviteLabel = QStringLiteral("Invite: Pending");
    QString inviteTone = QStringLiteral("warning");
    if (row.inviteStatus == QLatin1String("ACCEPTED")) {
        inviteLabel = QStringLiteral("Invite: Accepted");
        inviteTone = QStringLiteral("success");
    } else if (row.inviteStatus == QLatin1String("REJECTED")) {
        inviteLabel = QStringLiteral("Invite: Rejected");
        inviteTone = QStringLiteral("error");
    }
    QString accountLabel = QStringLiteral("Active");
    QString accountTone = QStringLiteral("info");
    // An inactive account reads differently depending on the invitation: with PENDING or REJECTED
    // the member has not joined and shows as "Inactive", while with ACCEPTED the same flag shows
    // as "Suspended" in the error tone.
    if (!row.isActive) {
        const bool invited =
            row.inviteStatus == QLatin1String("PENDING") || row.inviteStatus == QLatin1String("REJECTED");
        accountLabel = invited ? QStringLiteral("Inactive") : QStringLiteral("Suspended");
        accountTone = invited ? QStringLiteral("muted") : QStringLiteral("error");
    }
    // Chips are for display only: a stored key such as "stock_count" would show as "STOCK COUNT".
    QStringList chips;
    for (const QString &key : decodePermissions(row.permissions))
        chips << key.toUpper().replace(QLatin1Char('_'), QLatin1Char(' '));
    return {{QStringLiteral("id"), row.id},
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Staff Member") : name},
            {QStringLiteral("rawName"), name},
            {QStringLiteral("initial"), name.isEmpty() ? QStringLiteral("S") : name.left(1).toUpper()},
            {QStringLiteral("email"), email.isEmpty() ? QStringLiteral("No email") : email},
            {QStringLiteral("rawEmail"), email},
            {QStringLiteral("phone"), row.userPhone.value_or(QString())},
            {QStringLiteral("roleLabel"), RoleLabel::of(row.role)},
            {QStringLiteral("roleColor"), RoleLabel::colorOf(row.role)},
            {QStringLiteral("inviteLabel"), inviteLabel},
            {QStringLiteral("inviteTone"), inviteTone},
            {QStringLiteral("accountLabel"), accountLabel},
            {QStringLiteral("accountTone"), accountTone},
            {QStringLiteral("canResend"),
             row.inviteStatus == QLatin1String("PENDING") || row.inviteStatus == QLatin1String("REJECTED")},
            {QStringLiteral("permissionChips"), chips}};
}

QList<LocalStaff> StaffDirectoryController::staffMembers() const { return m_rows.rows(); }

// Failures are logged and go no further. The operations below await this after their write, so a
// reload that fails does not turn a saved change into a reported failure.
QCoro::Task<> StaffDirectoryController::fetchStaff()
{
    try {
        co_await m_rows.reload(*this);
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error fetching staff:" << error.what();
    }
}

QCoro::Task<bool> StaffDirectoryController::addStaffMember(QString email, QStringList permissions, QString role)
{
    // Read before the first await, so a queued invitation belongs to the business that was current
    // when it was made, even if the session changes during the sending.
    const QString businessId = SessionManager::getBusinessId();
    co_return co_await sendOrQueue({
        .what = QStringLiteral("The invitation"),
        .send = [this, email, role, permissions]() -> QCoro::Task<ChangeAnswer> {
            const TeamReply reply = co_await guarded(TeamApi::inviteStaff(email, role, permissions));
            co_return ChangeAnswer::of(reply, {200, 201}, QStringLiteral("Failed to add staff member."));
        },
        .accepted = [this](const ChangeAnswer &) -> QCoro::Task<> {
            // The new membership arrives with the pull; nothing is stored here.
            co_await pullAfterChange(*this);
            co_await fetchStaff();
        },
        .queue = [this, email, role, permissions, businessId]() -> QCoro::Task<> {
            StaffCompanion row;
            row.id = QString();
            // The invited person is known only by email at this point, so the row gets a fresh
            // user id, no name and no phone, and is not active.
            row.userId = newUuid();
            row.businessId = businessId;
            row.role = role;
            row.permissions = permissionsText(permissions);
            row.userName = std::optional<QString>();
            row.userEmail = std::optional<QString>(email);
            row.userPhone = std::optional<QString>();
            row.isActive = false;
            co_await guarded(repository().createStaff(row));
            co_await fetchStaff();
        },
    });
}

// Sets only the role, permissions and active flag in the change, and writes to the repository
// without a direct request to the backend. Errors end as false, which lets the form stay open with
// what was entered.
QCoro::Task<bool> StaffDirectoryController::updateStaffMember(QString id, bool active, QStringList permissions,
                                                              QString role)
{
    try {
        StaffCompanion changes;
        changes.role = role;
        changes.permissions = permissionsText(permissions);
        changes.isActive = active;
        co_await guarded(repository().updateStaff(id, changes));
        co_await fetchStaff();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error updating staff:" << error.what();
        co_return false;
    }
}

// Reports like updateStaffMember(): true once the repository has deleted the row, false when that
// raised an error.
QCoro::Task<bool> StaffDirectoryController::removeStaffMember(QString id)
{
    try {
        co_await guarded(repository().deleteStaff(id));
        co_await fetchStaff();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error removing staff:" << error.what();
        co_return false;
    }
}

void StaffDirectoryController::resend(const QString &email)
{
    // The key is the same for all members, not one per email. resendInvite() takes the email by
    // value, so the coroutine keeps its own copy after the caller's reference is gone.
    runOnce(QStringLiteral("resendInvite"), [&] { return resendInvite(email); });
}

QCoro::Task<> StaffDirectoryController::resendInvite(QString email)
{
    co_await sendOrQueue({
        .what = QStringLiteral("The invitation sent again"),
        .send = [this, email]() -> QCoro::Task<ChangeAnswer> {
            const TeamReply reply = co_await guarded(TeamApi::resendInvite(email));
            // Only 200 counts as success here, whereas a new invitation also accepts 201. The
            // refusal carries the backend's reply text.
            if (reply.statusCode == 200)
                co_return ChangeAnswer::accepted(reply.statusCode);
            co_return ChangeAnswer::refused(QStringLiteral("Failed to resend invite: ") + reply.bodyText);
        },
        .accepted = [](const ChangeAnswer &) -> QCoro::Task<> {
            showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                               QStringLiteral("Invite resent successfully."));
            co_return;
        },
        .queue = [this, email]() -> QCoro::Task<> {
            // Without a sync engine nothing is queued, and the notice that promises a later
            // sending is not shown.
            if (!Services::find<SyncEngineService>())
                co_return;
            // Queued as it is, without a push of its own: it goes with the next one.
            co_await guarded(repository().writeQueueRowOnly(QStringLiteral("staff/resend"), QStringLiteral("INSERT"),
                                                            newUuid(), Payload{{QStringLiteral("user_email"), email}}));
            showBusinessNotice(ToastHelper::Kind::Info, QStringLiteral("Offline"),
                               QStringLiteral("Resend invite queued and will be sent when network is restored."));
        },
    });
}

// An empty id opens the add form and a known id the edit form. An id that is neither passes null,
// which closes whatever form was open. The form copies what it needs from the row in its
// constructor, so the pointer is not used after this call.
void StaffDirectoryController::openStaffForm(const QString &staffId)
{
    const LocalStaff *row = m_rows.find(staffId);
    m_staffForm.replace((staffId.isEmpty() || row) ? new StaffForm(this, row) : nullptr);
}

// A form calls this from its own submit coroutine. OpenForm::close() uses deleteLater(), so the
// form is not destroyed while that code is still running.
void StaffDirectoryController::closeStaffForm() { m_staffForm.close(); }

void StaffDirectoryController::confirmRemoveStaff(const QString &staffId)
{
    runOnce(QStringLiteral("removeStaff"), [&] {
        // QCoro tasks start when they are called, so the removal is already under way when
        // removeConfirmed() receives it. The user's consent therefore has to come before this
        // method is called.
        return removeConfirmed(
            removeStaffMember(staffId), [this] { Q_EMIT staffRemoved(); },
            QStringLiteral("Staff member removed successfully"));
    });
}
