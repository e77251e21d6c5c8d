#pragma once

#include "storage/OrderTables.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// The figures of the sale that the stored rows do not hold (the order keeps
// only its net total): they let the receipt show how the total came about.
struct ReceiptFigures
{
    qint64 subtotal = 0;
    qint64 vat = 0;
    double vatRate = 0;
    QString voucherCode;
};

// The 80 mm receipt of a counter sale: drawn once into a PDF as tall as its
// content, printed on the stored default printer without a dialog, or, when
// there is none or it fails, offered as a PDF file to save.
class ReceiptPrinterService
{
public:
    // Asks "No Printer Configured": true for "Save PDF".
    using AskToSave = std::function<QCoro::Task<bool>()>;

    // Raises only when the fonts, the drawing or the chosen file fail.
    static QCoro::Task<> printReceiptSilent(QList<LocalOrderItem> items, std::optional<QString> branchAddress,
                                            std::optional<QString> branchName, LocalOrder order,
                                            ReceiptFigures figures, AskToSave askToSave);

    // The receipt's PDF; the header is the business name, or "Tradvale
    // Merchant" without one.
    static QByteArray render(const QList<LocalOrderItem> &items, const std::optional<QString> &branchAddress,
                             const std::optional<QString> &branchName, const LocalOrder &order,
                             const ReceiptFigures &figures, const QString &businessName);

    // An amount of minor units in the order's currency, grouped, two decimals.
    static QString _formatCurrency(const QString &currency, qint64 minor);

    // How often the bundled faces were read in this process (once at most).
    static int fontLoads();

    static constexpr auto dialogTitle = "No Printer Configured";
    static constexpr auto dialogText = "No default POS printer has been selected in settings.\n\n"
                                       "Would you like to save this receipt as a PDF file instead?";
};
