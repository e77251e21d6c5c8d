#pragma once

#include "pos/PosCheckoutService.h"

#include <QObject>

#include <QCoroTask>

// The receipt of a counter sale: printed on the default printer, else, when
// the cashier says so in the "No Printer Configured" question, saved as a
// PDF file. The question is open while the printing waits for its answer.
class PosReceipt : public QObject
{
    Q_OBJECT

public:
    explicit PosReceipt(QObject *parent = nullptr);

    bool saveOfferOpen() const { return m_saveOfferOpen; }
    // The question's answer; ignored while it is not open.
    void answerSaveOffer(bool save);
    // Closes an open question as declined (the counter closed).
    void close();

    // Prints the stored sale; a failure is told in a notice, never raised.
    QCoro::Task<> print(PosSale sale, PosStoredSale stored);

Q_SIGNALS:
    void saveOfferOpenChanged();
    void saveOfferAnswered(bool save);

private:
    void setSaveOfferOpen(bool on);
    QCoro::Task<bool> askToSave();

    bool m_saveOfferOpen = false;
};
