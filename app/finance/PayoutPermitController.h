/*
 * Declares what QML binds to for the commission and the permit PIN, and the state behind it. The
 * permit properties share permitChanged, so one emit refreshes the PIN, the seconds, the expiry
 * text and the busy flag together.
 */
#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class PaymentsController;

// A sales representative's panels of the revenue tab: the unpaid commission
// and the single-use payout permit PIN, which lives 15 minutes.
class PayoutPermitController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of PaymentsController")
    // The balance in the business's currency, whichever wallet it was read from.
    Q_PROPERTY(QString commissionText READ commissionText NOTIFY commissionChanged)
    Q_PROPERTY(QString affiliateCode READ affiliateCode NOTIFY commissionChanged)
    Q_PROPERTY(QString permitPin READ permitPin NOTIFY permitChanged)
    Q_PROPERTY(int permitSecondsLeft READ permitSecondsLeft NOTIFY permitChanged)
    Q_PROPERTY(QString permitExpiry READ permitExpiry NOTIFY permitChanged)
    Q_PROPERTY(bool isGeneratingPin READ isGeneratingPin NOTIFY permitChanged)

public:
    // In seconds: 900 reads as 15:00 in permitExpiry.
    static constexpr int permitLifetimeSeconds = 900;

    explicit PayoutPermitController(PaymentsController *tab);

    void close() override;

    QString commissionText() const;
    QString affiliateCode() const;
    QString permitPin() const { return m_permitPin; }
    int permitSecondsLeft() const { return m_permitSecondsLeft; }
    QString permitExpiry() const;
    bool isGeneratingPin() const { return m_isGeneratingPin; }

    Q_INVOKABLE void generatePin();
    Q_INVOKABLE void copyPin();

    // Makes the request without the balance and busy checks, which are in generatePin().
    QCoro::Task<> generatePermitCode();

Q_SIGNALS:
    void commissionChanged();
    void permitChanged();

private:
    void setGeneratingPin(bool on);
    void startPermitCountdown();
    QCoro::Task<> permitCountdown(quint64 run);

    PaymentsController *m_tab;
    // Empty when there is no live PIN; copyPin() then does nothing.
    QString m_permitPin;
    int m_permitSecondsLeft = 0;
    bool m_isGeneratingPin = false;
    // Number of the current countdown run; a run that holds another number ends. close() raises it
    // too, without starting a new run.
    quint64 m_permitRun = 0;
};
