#pragma once

#include <QByteArray>
#include <QFile>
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

    // The same two for a PDF already written to a file, which may be far
    // larger than is worth holding in memory. By default the file is read
    // and handed to the two above.
    virtual QCoro::Task<bool> printPdfFile(QString printerUrl, QString path, QString jobName)
    {
        const QByteArray pdf = readWhole(path);
        co_return !pdf.isEmpty() && co_await printPdf(printerUrl, pdf, jobName);
    }
    virtual QCoro::Task<bool> sharePdfFile(QString path, QString fileName)
    {
        const QByteArray pdf = readWhole(path);
        co_return !pdf.isEmpty() && co_await sharePdf(pdf, fileName);
    }

protected:
    // The file's bytes, empty when it cannot be read.
    static QByteArray readWhole(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
