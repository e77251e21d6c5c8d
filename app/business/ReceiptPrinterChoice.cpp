/*
 * Keeps a copy of the system's printer list and the stored default's name, and answers the view
 * from those two members. The choice is held by name rather than by position, so the selected
 * index is worked out again on each read. Choosing and clearing both write the preferences first,
 * then update the member, emit the signal and show a notice.
 */
#include "business/ReceiptPrinterChoice.h"

#include "business/BusinessNotices.h"
#include "platform/PrinterSettingsService.h"

#include <QVariantMap>

void ReceiptPrinterChoice::load()
{
    m_printers = PrinterSettingsService::getAvailablePrinters();
    Q_EMIT printersChanged();
    // The list is already stored and announced, so a failure here still leaves printers to choose
    // from.
    try {
        if (const auto chosen = PrinterSettingsService::getDefaultPrinter()) {
            m_selectedPrinterName = chosen->name;
            Q_EMIT selectedPrinterNameChanged();
        }
    } catch (const std::exception &error) {
        // Unreadable preferences: no printer shows as chosen.
        qCDebug(lcBusinessSettings).noquote() << "Reading the default printer failed:" << error.what();
    }
}

QVariantList ReceiptPrinterChoice::printerItems() const
{
    QVariantList items;
    for (const PrinterInfo &printer : m_printers)
        items << QVariantMap{{QStringLiteral("name"), printer.name}, {QStringLiteral("url"), printer.url}};
    return items;
}

int ReceiptPrinterChoice::selectedPrinterIndex() const
{
    // A stored name can belong to a printer that is no longer listed: the name still shows, but
    // the index is -1.
    if (!m_selectedPrinterName)
        return -1;
    for (int i = 0; i < m_printers.size(); ++i) {
        if (m_printers.at(i).name == *m_selectedPrinterName)
            return i;
    }
    return -1;
}

void ReceiptPrinterChoice::choosePrinter(int index)
{
    // The index counts in m_printers, the same order printerItems() hands out.
    if (index < 0 || index >= m_printers.size())
        return;
    const PrinterInfo printer = m_printers.at(index);
    PrinterSettingsService::saveDefaultPrinter(printer);
    m_selectedPrinterName = printer.name;
    Q_EMIT selectedPrinterNameChanged();
    showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Printer Saved"),
                       QStringLiteral("Default POS printer set to ") + printer.name);
}

void ReceiptPrinterChoice::clearPrinter()
{
    PrinterSettingsService::clearDefaultPrinter();
    m_selectedPrinterName.reset();
    Q_EMIT selectedPrinterNameChanged();
    showBusinessNotice(ToastHelper::Kind::Plain, QStringLiteral("Printer Cleared"),
                       QStringLiteral("Default POS printer cleared."));
}
