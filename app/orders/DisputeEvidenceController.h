#pragma once

#include "api/DisputesApi.h"
#include "ui/Controller.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What both dispute screens share: the evidence the user gathers (text,
// photos, videos, PDFs), its upload and its submission. Each screen says how
// it sends the list and with which texts.
//
// Submitting uploads the files of a snapshot of the list, in order, one at a
// time; each address is kept on its item (in the live list too), so a retry
// after a failure uploads only the files that have none yet. A local path is
// never sent: a file without an address stops the submission before the
// dispute request.
class DisputeEvidenceController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the dispute routes")
    Q_PROPERTY(QVariantList evidence READ evidenceMaps NOTIFY evidenceChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(QString composeText READ composeText WRITE setComposeText NOTIFY composeTextChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY textsChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY textsChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY textsChanged)

public:
    using Controller::Controller;

    const QList<DisputeEvidence> &items() const { return m_items; }
    // Per item: "type", "title" (the text, or "Image selected" and the like),
    // "icon", "path" (files only, for the thumbnail).
    QVariantList evidenceMaps() const;
    bool isSubmitting() const { return m_isSubmitting; }
    QString composeText() const { return m_composeText; }
    void setComposeText(const QString &text);

    Q_INVOKABLE void addTextEvidence();
    Q_INVOKABLE void pickMedia();
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void removeEvidence(int index);
    Q_INVOKABLE void submit();

    // The whole submission, for tests and for submit().
    QCoro::Task<> submitEvidence();

    QString title() const { return texts().title; }
    QString bannerText() const { return texts().banner; }
    QString hintText() const { return texts().hint; }
    QString submitLabel() const { return texts().submit; }

    void close() override { m_composeText.clear(); }

Q_SIGNALS:
    void evidenceChanged();
    void isSubmittingChanged();
    void composeTextChanged();
    // The texts and the mode follow the route's arguments, read in init().
    void textsChanged();

protected:
    // What a screen says: its title, the banner's second line, the hint under
    // "Your Evidence", the submit label, the success notice and the fallback
    // for a refusal without a message.
    struct Texts
    {
        QString title;
        QString banner;
        QString hint;
        QString submit;
        QString success;
        QString failure;
    };
    virtual Texts texts() const = 0;
    // Whether the screen has the id its mode needs; without it nothing is sent.
    virtual bool hasTarget() const = 0;
    virtual QCoro::Task<ApiResult<QVariant>> send(QList<OrderedJson> evidence) = 0;

private:
    void append(DisputeEvidence evidence);
    void setIsSubmitting(bool submitting);
    void rememberUrl(quint64 key, const QString &url);

    QList<DisputeEvidence> m_items;
    QList<quint64> m_keys; // one per item, stable while the list changes
    quint64 m_nextKey = 1;
    QString m_composeText;
    bool m_isSubmitting = false;
};

// "/dispute-initiation": a buyer or a business opens a dispute on a sub-order
// ("sub_order_id") or, given a non-empty "dispute_id", adds evidence to it.
class DisputeInitiationController : public DisputeEvidenceController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool respondMode READ respondMode NOTIFY textsChanged)

public:
    using DisputeEvidenceController::DisputeEvidenceController;
    void init() override;

    QString subOrderId() const { return m_subOrderId; }
    QString disputeId() const { return m_disputeId; }
    bool respondMode() const { return !m_disputeId.isEmpty(); }

protected:
    Texts texts() const override;
    bool hasTarget() const override;
    QCoro::Task<ApiResult<QVariant>> send(QList<OrderedJson> evidence) override;

private:
    QString m_subOrderId;
    QString m_disputeId;
};

// "/business-dispute-response": a business answers a dispute ("dispute_id";
// "sub_order_id" is accepted and unused).
class BusinessDisputeResponseController : public DisputeEvidenceController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")

public:
    using DisputeEvidenceController::DisputeEvidenceController;
    void init() override;

    QString disputeId() const { return m_disputeId; }

protected:
    Texts texts() const override;
    bool hasTarget() const override;
    QCoro::Task<ApiResult<QVariant>> send(QList<OrderedJson> evidence) override;

private:
    QString m_disputeId;
};
