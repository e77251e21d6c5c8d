#pragma once

#include "platform/Printing.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The counter's default receipt printer, chosen among the system's printers
// and kept in this device's preferences.
class ReceiptPrinterChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings tab")
    // {"name", "url"} per printer, as the system lists them.
    Q_PROPERTY(QVariantList printers READ printerItems NOTIFY printersChanged)
    Q_PROPERTY(QString selectedPrinterName READ selectedPrinterNameText NOTIFY selectedPrinterNameChanged)
    // The first printer whose name is the chosen one, or -1.
    Q_PROPERTY(int selectedPrinterIndex READ selectedPrinterIndex NOTIFY selectedPrinterNameChanged)

public:
    using QObject::QObject;

    // Reads the system's printers and the stored choice.
    void load();

    QList<PrinterInfo> printers() const { return m_printers; }
    QVariantList printerItems() const;
    std::optional<QString> selectedPrinterName() const { return m_selectedPrinterName; }
    QString selectedPrinterNameText() const { return m_selectedPrinterName.value_or(QString()); }
    int selectedPrinterIndex() const;

    Q_INVOKABLE void choosePrinter(int index);
    Q_INVOKABLE void clearPrinter();

Q_SIGNALS:
    void printersChanged();
    void selectedPrinterNameChanged();

private:
    QList<PrinterInfo> m_printers;
    std::optional<QString> m_selectedPrinterName;
};
