#pragma once

#include "platform/Printing.h"

// Printers from CUPS through Qt PrintSupport; a finished PDF goes to the queue
// with lp, and sharing saves it where the user chooses.
class QtPrinting : public Printing
{
    Q_OBJECT
public:
    QList<PrinterInfo> printers() override;
    QCoro::Task<bool> printPdf(QString printerUrl, QByteArray pdf, QString jobName) override;
    QCoro::Task<bool> sharePdf(QByteArray pdf, QString fileName) override;
    QCoro::Task<bool> printPdfFile(QString printerUrl, QString path, QString jobName) override;
    QCoro::Task<bool> sharePdfFile(QString path, QString fileName) override;

private:
    QCoro::Task<bool> runLp(QString printerUrl, QString path, QString jobName);
};
