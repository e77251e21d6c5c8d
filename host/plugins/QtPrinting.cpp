#include "QtPrinting.h"

#include "QtFileDialogs.h"

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

#include <QCoroProcess>

QList<PrinterInfo> QtPrinting::printers()
{
    QList<PrinterInfo> result;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        result.append({info.printerName(), QStringLiteral("ipp://localhost/printers/") + info.printerName(),
                       info.printerName() == defaultName});
    return result;
}

QCoro::Task<bool> QtPrinting::printPdf(QString printerName, QByteArray pdf, QString jobName)
{
    QTemporaryFile file;
    file.setFileTemplate(QDir::tempPath() + QStringLiteral("/tradvale-print-XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        co_return false;
    // Arguments go straight to lp, never through a shell.
    QStringList arguments{QStringLiteral("-t"), jobName};
    if (!printerName.isEmpty())
        arguments << QStringLiteral("-d") << printerName;
    arguments << QStringLiteral("--") << file.fileName();
    QProcess lp;
    lp.start(QStringLiteral("lp"), arguments);
    co_await qCoro(lp).waitForFinished(std::chrono::seconds(30));
    co_return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

QCoro::Task<bool> QtPrinting::sharePdf(QByteArray pdf, QString fileName)
{
    QtFileDialogs dialogs;
    const QString path = co_await dialogs.saveFile(tr("Save PDF"), fileName, {tr("PDF files (*.pdf)")});
    if (path.isEmpty())
        co_return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        co_return false;
    co_return out.commit();
}
