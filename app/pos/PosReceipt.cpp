/*
 * Prints a stored sale's receipt and can suspend the printing on a question to the cashier.
 * askToSave() opens the question and waits for saveOfferAnswered, which answerSaveOffer() emits;
 * close() answers no, so that the wait ends.
 */
#include "pos/PosReceipt.h"

#include "core/Observable.h"
#include "pos/PosCheckoutService.h"
#include "pos/PosParts.h"
#include "pos/ReceiptPrinterService.h"

#include <QCoroSignal>

#include <QDebug>

PosReceipt::PosReceipt(QObject *parent)
    : QObject(parent)
{}

void PosReceipt::setSaveOfferOpen(bool on)
{
    assignAndNotify(this, m_saveOfferOpen, on, &PosReceipt::saveOfferOpenChanged);
}

QCoro::Task<bool> PosReceipt::askToSave()
{
    // Opened before the wait, because answerSaveOffer() drops an answer while the flag is down.
    setSaveOfferOpen(true);
    const bool save = co_await qCoro(this, &PosReceipt::saveOfferAnswered);
    setSaveOfferOpen(false);
    co_return save;
}

void PosReceipt::answerSaveOffer(bool save)
{
    if (m_saveOfferOpen)
        Q_EMIT saveOfferAnswered(save);
}

void PosReceipt::close() { answerSaveOffer(false); }

QCoro::Task<> PosReceipt::print(PosSale sale, PosStoredSale stored)
{
    try {
        // The figures come from the sale as captured at checkout, not from the cart, which may
        // have changed since.
        const ReceiptFigures receipt{sale.figures.subtotal.minor(), sale.figures.vat.minor(), sale.vatRate,
                                     sale.voucherCode};
        const std::optional<LocalLocation> &branch = sale.branch;
        co_await ReceiptPrinterService::printReceiptSilent(stored.items, branch ? branch->address : std::nullopt,
                                                           branch ? std::optional<QString>(branch->name) : std::nullopt,
                                                           stored.order, receipt, [this] { return askToSave(); });
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Print error: ") + QString::fromUtf8(e.what());
        PosParts::notify(ToastHelper::Kind::Error, QStringLiteral("Printing Failed"),
                         QStringLiteral("Could not print the receipt."));
    }
}
