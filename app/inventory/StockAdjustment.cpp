/*
 * Records a change to a product's stock as a ledger entry and moves the stock of the chosen branch
 * with it. The dialog's choices live here; applyAdjustment checks the typed quantity, takes the
 * sign from the reason and starts adjustFlow through the form. adjustFlow awaits adjustStock,
 * which does the write, and closes the dialog when that yields true. On failure the dialog is left
 * as it is, so the user can try again. The busy flag turns away further presses meanwhile.
 */
#include "inventory/StockAdjustment.h"

#include "core/Observable.h"
#include "inventory/BranchStock.h"
#include "inventory/CatalogueRules.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryNotices.h"
#include "inventory/ListingFormController.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"

#include <QDebug>

namespace {

void errorNotice(const QString &message)
{
    showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), message);
}

} // namespace

// Built once and never changed, so applyAdjustment may hold a pointer into it. Two reasons store
// the code CORRECTION, and the sign of the quantity tells them apart in the ledger. The order
// matters, because the entry at index 1 is the fallback.
const QList<StockAdjustment::Reason> &StockAdjustment::reasons()
{
    static const QList<Reason> all{
        {"FOUND_ADD", "Found Extra Stock (Add)", ReasonCode::CORRECTION, true},
        {"SPOILT_MINUS", "Spoilt / Damaged (Minus)", ReasonCode::SPOILT, false},
        {"MISSING_MINUS", "Missing / Stolen (Minus)", ReasonCode::MISSING, false},
        {"EXPIRED_MINUS", "Expired (Minus)", ReasonCode::EXPIRED, false},
        {"INTERNAL_MINUS", "Internal Use (Minus)", ReasonCode::INTERNAL_USE, false},
        {"PROMO_MINUS", "Promotional Giveaway (Minus)", ReasonCode::PROMO, false},
        {"CORRECTION_MINUS", "Count Correction (Minus)", ReasonCode::CORRECTION, false},
    };
    return all;
}

StockAdjustment::StockAdjustment(ListingFormController &form, BranchStock &branches)
    : QObject(&form)
    , m_form(form)
    , m_branches(branches)
{
    connect(&branches, &BranchStock::changed, this, &StockAdjustment::locationsChanged);
}

QVariantList StockAdjustment::adjustReasons() const
{
    QVariantList list;
    for (const Reason &r : reasons())
        list.append(QVariantMap{{"value", r.key}, {"name", r.label}});
    return list;
}

QVariantList StockAdjustment::adjustLocations() const { return m_branches.choices(); }

void StockAdjustment::setAdjustReasonKey(const QString &key)
{
    assignAndNotify(this, m_reasonKey, key, &StockAdjustment::changed);
}

void StockAdjustment::setAdjustLocationId(const QString &id)
{
    assignAndNotify(this, m_locationId, id, &StockAdjustment::changed);
}

void StockAdjustment::setIsAdjusting(bool adjusting)
{
    assignAndNotify(this, m_isAdjusting, adjusting, &StockAdjustment::changed);
}

void StockAdjustment::openAdjustDialog()
{
    // Each opening starts again from the default branch and the spoilt reason, whatever was chosen
    // last time. The branch can still be empty here if the branches have not arrived.
    m_locationId = m_branches.defaultBranch();
    m_reasonKey = QStringLiteral("SPOILT_MINUS");
    m_open = true;
    Q_EMIT changed();
}

void StockAdjustment::closeAdjustDialog()
{
    m_open = false;
    Q_EMIT changed();
}

void StockAdjustment::applyAdjustment(const QString &quantityText, const QString &notes)
{
    // A second press while one runs would record the movement twice.
    if (m_isAdjusting)
        return;
    // Typed signs are dropped because the reason decides the direction: "-5" as found stock
    // becomes +5, and "+5" as spoilt stock becomes -5.
    QString digits = quantityText;
    digits.remove(u'-').remove(u'+');
    bool ok = false;
    // Empty text, a fraction such as "2.5" and a number too big for 64 bits all fail the
    // conversion and get the same notice as zero.
    const qint64 quantity = digits.trimmed().toLongLong(&ok);
    if (!ok || quantity <= 0) {
        errorNotice(QStringLiteral("Please enter a valid quantity greater than zero."));
        return;
    }
    if (quantity > CatalogueRules::maxMovedQuantity) {
        errorNotice(CatalogueRules::tooLargeQuantityText());
        return;
    }
    // Index 1 is SPOILT_MINUS, used when the stored key matches no reason.
    const Reason *reason = &reasons().at(1);
    for (const Reason &r : reasons()) {
        if (r.key == m_reasonKey)
            reason = &r;
    }
    // Raised before the flow starts, so the check at the top already holds for the next press.
    setIsAdjusting(true);
    if (m_locationId.isEmpty())
        setAdjustLocationId(m_branches.defaultBranch()); // the branches arrived after the dialog opened
    m_form.runOnce(QStringLiteral("adjustStock"), [&] {
        return adjustFlow(reason->isAdd ? quantity : -quantity, notes.trimmed(), reason->code, m_locationId);
    });
}

QCoro::Task<> StockAdjustment::adjustFlow(qint64 signedQuantity, QString notes, ReasonCode reason, QString locationId)
{
    // The form or this object can be gone by the time the flow resumes. The weak pointers and the
    // closed check keep the flag from being set on a page that has ended.
    BusyScope busy([self = QPointer<StockAdjustment>(this), page = QPointer<Controller>(&m_form)](bool on) {
        if (self && page && !page->isClosed())
            self->setIsAdjusting(on);
    });
    // No notice is needed here on failure, as adjustStock has already shown one for the errors it
    // catches.
    if (!co_await m_form.guarded(adjustStock(signedQuantity, notes, reason, locationId)))
        co_return;
    closeAdjustDialog();
    showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                        QStringLiteral("Stock adjusted successfully."));
}

QCoro::Task<bool> StockAdjustment::adjustStock(qint64 signedQuantity, QString notes, ReasonCode reason,
                                               QString locationId)
{
    const std::optional<LocalListing> &existing = m_form.existingListing();
    InventoryController *catalogue = m_form.catalogue();
    // A product not stored yet has no stock to move, so this ends without a notice.
    if (!existing || !catalogue)
        co_return false;
    try {
        const QString business = SessionManager::getBusinessId();
        const QString user = SessionManager::getUserId();
        // Thrown rather than returned, so that this and the database errors share the notice in
        // the catch below.
        if (user.isEmpty())
            throw std::runtime_error("No logged in user found.");
        AppDatabase *db = catalogue->database();
        if (!db)
            throw std::runtime_error("No local database");
        const auto &staff = db->staff();
        // Looks for the user's active staff row in this business. A user without one can still
        // adjust stock; the entry then carries no staff id.
        const auto member = co_await m_form.guarded(db->getFirst(
            staff.select().where(staff.businessId == business && staff.userId == user && staff.isActive == true)));
        InventoryLedgerCompanion entry;
        entry.businessId = business;
        entry.listingId = existing->id;
        entry.staffId = member ? std::optional(member->id) : std::nullopt;
        entry.quantityDelta = signedQuantity;
        entry.unitCostPrice = std::optional<double>();
        entry.type = LedgerType::adjustment;
        entry.reasonCode = std::optional(reason);
        entry.notes = std::optional(notes);
        // An empty branch id is passed as no value, meaning that no branch's stock is named.
        co_await m_form.guarded(catalogue->repository().createLedgerEntryMovingStock(
            entry, locationId.isEmpty() ? std::nullopt : std::optional(locationId)));
        // Comes after the awaited write, so a failed write leaves the displayed branch figures
        // unchanged.
        m_branches.showMoved(locationId, signedQuantity);
        co_return true;
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("Failed to adjust stock: ") + QString::fromUtf8(error.what());
        qDebug().noquote() << message;
        errorNotice(message);
        co_return false;
    }
}
