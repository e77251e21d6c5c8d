/*
 * Gathers evidence, uploads its files and sends the whole list as a dispute or as an answer to
 * one. The base class runs the submission from checks to closing the page, while the two
 * subclasses supply the texts, the target check and the request. Items and their keys sit in two
 * parallel lists that must change together. The keys let an upload that finishes late find its
 * item after the list has shifted. The subclasses read their ids in init(), and until then
 * hasTarget() refuses a submission.
 */
#include "orders/DisputeEvidenceController.h"

#include "api/BusinessApi.h"
#include "core/Observable.h"
#include "platform/FileDialogs.h"
#include "platform/ImagePicker.h"
#include "platform/Platform.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QDebug>

#include <exception>

namespace {

// One text covers a failed upload, a failed request and an exception; the cause of the last two
// goes to the debug log only.
const QString kSubmitFailed = QStringLiteral("An error occurred while submitting. Try again later.");

// Used for the checks that stop a submission before anything is uploaded.
void plainError(const QString &message)
{
    ToastHelper::show(QStringLiteral("Error"), message);
}

} // namespace

QVariantList DisputeEvidenceController::evidenceMaps() const
{
    QVariantList maps;
    for (const DisputeEvidence &item : m_items) {
        QString title;
        QString icon;
        if (item.isText()) {
            title = item.content;
            icon = QStringLiteral("short_text");
        } else if (item.type == QLatin1String("image")) {
            title = QStringLiteral("Image selected");
            icon = QStringLiteral("image");
        } else if (item.type == QLatin1String("video")) {
            title = QStringLiteral("Video selected");
            icon = QStringLiteral("videocam");
        } else {
            title = QStringLiteral("Document selected");
            icon = QStringLiteral("picture_as_pdf");
        }
        // The content of a text item is the text itself, so its path is left empty; for the other
        // types the content is the local path.
        maps.append(QVariantMap{{QStringLiteral("type"), item.type},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("icon"), icon},
                                {QStringLiteral("path"), item.isText() ? QString() : item.content}});
    }
    return maps;
}

void DisputeEvidenceController::setComposeText(const QString &text)
{
    assignAndNotify(this, m_composeText, text, &DisputeEvidenceController::composeTextChanged);
}

void DisputeEvidenceController::setIsSubmitting(bool submitting)
{
    assignAndNotify(this, m_isSubmitting, submitting, &DisputeEvidenceController::isSubmittingChanged);
}

void DisputeEvidenceController::append(DisputeEvidence evidence)
{
    // Item and key are added together so that the same index means the same evidence in both
    // lists. The counter only grows, so the key of a removed item is not given to a later one. The
    // signal comes last, when both lists agree.
    m_items.append(std::move(evidence));
    m_keys.append(m_nextKey++);
    Q_EMIT evidenceChanged();
}

void DisputeEvidenceController::addTextEvidence()
{
    // Text made only of blanks adds nothing and stays in the field; the field is cleared only
    // after an item has been added.
    const QString text = m_composeText.trimmed();
    if (text.isEmpty())
        return;
    append({QStringLiteral("text"), text, std::nullopt});
    setComposeText(QString());
}

void DisputeEvidenceController::pickMedia()
{
    // The lambda captures nothing and takes the controller as a parameter. Parameters are copied
    // into the coroutine's frame, while captures would live in the temporary lambda object, which
    // is gone when the coroutine resumes after the picker.
    launch(
        [](DisputeEvidenceController *self) -> QCoro::Task<> {
            auto *picker = Platform::find<ImagePicker>();
            if (!picker)
                co_return;
            // An empty path means no photo was picked, and the list stays as it is.
            const QString path = co_await self->guarded(picker->pickImage());
            if (!path.isEmpty())
                self->append({QStringLiteral("image"), path, std::nullopt});
        }(this),
        QStringLiteral("Picking a photo"));
}

void DisputeEvidenceController::pickFile()
{
    // The controller is passed as a parameter for the same reason as in pickMedia().
    launch(
        [](DisputeEvidenceController *self) -> QCoro::Task<> {
            auto *dialogs = Platform::find<FileDialogs>();
            if (!dialogs)
                co_return;
            const QStringList paths = co_await self->guarded(dialogs->openFiles(
                QStringLiteral("Add Video/PDF"), {QStringLiteral("documents & videos (*.pdf *.mp4 *.mov)")}, false));
            // value(0) gives an empty string for an empty list, so a dialog without a choice needs
            // no check of its own. The type of the item is derived from the path.
            const QString path = paths.value(0);
            if (!path.isEmpty())
                self->append({DisputeEvidence::fileTypeOf(path), path, std::nullopt});
        }(this),
        QStringLiteral("Picking a file"));
}

void DisputeEvidenceController::removeEvidence(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Both removals use the same index; leaving one out would pair every later item with a wrong
    // key.
    m_items.removeAt(index);
    m_keys.removeAt(index);
    Q_EMIT evidenceChanged();
}

void DisputeEvidenceController::rememberUrl(quint64 key, const QString &url)
{
    // The item is looked up by key because its index may have changed during the upload. With keys
    // 1, 2 and 3, removing the first item moves key 3 from index 2 to index 1. If the item itself
    // was removed, indexOf() gives -1 and the address is dropped.
    const qsizetype at = m_keys.indexOf(key);
    if (at >= 0)
        m_items[at].url = url;
}

void DisputeEvidenceController::submit()
{
    runOnce(QStringLiteral("submitEvidence"), [&] { return submitEvidence(); });
}

QCoro::Task<> DisputeEvidenceController::submitEvidence()
{
    // Nothing is awaited between this check and holdBusy(), so a second call on the same thread
    // cannot slip in between them.
    if (m_isSubmitting)
        co_return;
    if (m_items.isEmpty()) {
        plainError(QStringLiteral("Please provide at least one piece of evidence."));
        co_return;
    }
    if (!hasTarget()) {
        plainError(QStringLiteral("Dispute details are missing."));
        co_return;
    }
    // The flag is held until the coroutine ends, whichever way it leaves.
    const BusyScope busy = holdBusy(&DisputeEvidenceController::setIsSubmitting);
    // The walk goes over a snapshot: adding or removing cards meanwhile does
    // not change what this attempt uploads or sends.
    QList<DisputeEvidence> snapshot = m_items;
    // Copied together with the items, so keys[i] belongs to snapshot[i] for the whole walk.
    const QList<quint64> keys = m_keys;
    try {
        QList<OrderedJson> wire;
        for (qsizetype i = 0; i < snapshot.size(); ++i) {
            DisputeEvidence &item = snapshot[i];
            // Text goes out as it is, and a file with an address is not uploaded again. If the
            // second of three files fails, the next attempt skips the first and uploads the other
            // two.
            if (!item.isText() && (!item.url || item.url->isEmpty())) {
                const std::optional<QString> url = co_await guarded(BusinessApi::storedFileUrl(item.content));
                // One missing address ends the whole attempt, but those already remembered stay on
                // the live items.
                if (!url || url->isEmpty()) {
                    ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), kSubmitFailed);
                    co_return;
                }
                // The address is stored twice: on the snapshot for this request and on the live
                // item for a later attempt.
                item.url = *url;
                rememberUrl(keys[i], *url);
            }
            wire.append(item.toWire());
        }
        const ApiResult<QVariant> sent = co_await guarded(send(wire));
        if (sent.ok()) {
            // Taken before the pop, so the notice does not need texts() from a controller whose
            // page has been closed.
            const QString success = texts().success;
            Navigator::instance().pop(true);
            ToastHelper::showNotice(ToastHelper::Kind::Success, QStringLiteral("Success"), success);
            co_return;
        }
        if (sent.failed()) {
            qDebug().noquote() << "Dispute submission failed:" << sent.message();
            ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), kSubmitFailed);
            co_return;
        }
        // What is left is a reply that is neither ok nor failed. Its own message is shown, or the
        // screen's fallback when it has none. The page stays open with the evidence in place.
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), sent.messageOr(texts().failure));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Dispute submission failed:" << error.what();
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), kSubmitFailed);
    }
}

// --- The dispute evidence screen --------------------------------------------

void DisputeInitiationController::init()
{
    // A missing argument becomes an empty string, and an empty dispute id means the screen opens a
    // new dispute.
    const QVariantMap arguments = argumentMap();
    m_subOrderId = arguments.value(QStringLiteral("sub_order_id")).toString();
    m_disputeId = arguments.value(QStringLiteral("dispute_id")).toString();
    // The page read its texts before the arguments were; the mode is known now.
    Q_EMIT textsChanged();
}

DisputeEvidenceController::Texts DisputeInitiationController::texts() const
{
    // Only the title and the submit label depend on the mode; the other texts serve both.
    const bool respond = respondMode();
    return {
        .title = respond ? QStringLiteral("Submit Evidence") : QStringLiteral("Open a Dispute"),
        .banner = QStringLiteral("Submit your evidence and our AI will review both sides and deliver a fair decision "
                                 "within minutes. No fees."),
        .hint = QStringLiteral("Provide clear reasons, photos, or videos explaining your claim. The other party will see this."),
        .submit = respond ? QStringLiteral("Submit Evidence") : QStringLiteral("Submit Dispute"),
        .success = QStringLiteral("Evidence submitted successfully."),
        .failure = QStringLiteral("Failed to submit evidence."),
    };
}

bool DisputeInitiationController::hasTarget() const
{
    // A dispute id is enough to answer; the sub-order id is required only to open a dispute.
    return respondMode() || !m_subOrderId.isEmpty();
}

QCoro::Task<ApiResult<QVariant>> DisputeInitiationController::send(QList<OrderedJson> evidence)
{
    // The dispute id wins when both ids are given, in line with respondMode().
    if (respondMode())
        return DisputesApi::addEvidence(m_disputeId, std::move(evidence));
    return DisputesApi::initiate(std::move(evidence), m_subOrderId);
}

// --- The business's response screen -----------------------------------------

void BusinessDisputeResponseController::init()
{
    // Without this argument the id stays empty and hasTarget() stops the submission before any
    // upload.
    m_disputeId = argumentMap().value(QStringLiteral("dispute_id")).toString();
    Q_EMIT textsChanged();
}

DisputeEvidenceController::Texts BusinessDisputeResponseController::texts() const
{
    // These texts do not depend on a mode, because this screen only ever answers an existing
    // dispute.
    return {
        .title = QStringLiteral("Respond to Dispute"),
        .banner = QStringLiteral("Submit your response and our AI will review all evidence from both sides for a fair decision."),
        .hint = QStringLiteral("Provide clear reasons, photos, or videos explaining your claim. The customer will see this."),
        .submit = QStringLiteral("Submit Response"),
        .success = QStringLiteral("Dispute response submitted successfully."),
        .failure = QStringLiteral("Failed to submit response."),
    };
}

bool BusinessDisputeResponseController::hasTarget() const
{
    return !m_disputeId.isEmpty();
}

QCoro::Task<ApiResult<QVariant>> BusinessDisputeResponseController::send(QList<OrderedJson> evidence)
{
    // The same request as the answering mode of DisputeInitiationController; the two screens
    // differ in their texts.
    return DisputesApi::addEvidence(m_disputeId, std::move(evidence));
}
