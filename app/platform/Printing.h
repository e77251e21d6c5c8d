#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <QCoroTask>

struct PrinterInfo
{
    QString name;
    QString url;
    bool isDefault = false;
};

// Printer listing, direct printing of a finished PDF, and sharing of a PDF.
class Printing : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<PrinterInfo> printers() = 0;
    // Prints on the printer at this address (as printers() reports it: two
    // printers may share a display name, never an address). True when the
    // job was accepted by the printer queue.
    virtual QCoro::Task<bool> printPdf(QString printerUrl, QByteArray pdf, QString jobName) = 0;
    // Offers the PDF to the user (here: a save dialog). True when it was kept.
    virtual QCoro::Task<bool> sharePdf(QByteArray pdf, QString fileName) = 0;
};
