/*
 * Lists the desktop's print queues and hands PDF work either to the lp command or to a save
 * dialog. Both print entry points end in runLp, which turns the printer address into lp options
 * and reads the outcome from the process's exit. PDFs held in memory are first written to a
 * temporary file, because lp is given a path. The share methods ask for a target and write it
 * through QSaveFile, so an existing file is replaced only on commit.
 */
#include "QtPrinting.h"

#include "QtFileDialogs.h"

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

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

namespace {

// lp's destination and server for a printer address: "ipp://host:port/printers/NAME"
// names the queue NAME on that server; a bare name is a local queue.
QStringList destinationOf(const QString &printerUrl)
{
    const QUrl url(printerUrl);
    // A string without both scheme and host counts as a queue name. An empty one gives no options,
    // so lp uses its default destination.
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return printerUrl.isEmpty() ? QStringList() : QStringList{QStringLiteral("-d"), printerUrl};
    const QString queue = url.path().section(u'/', -1, -1, QString::SectionSkipEmpty);
    QStringList arguments;
    // An explicit port makes even localhost go through -h, since the port would otherwise be lost.
    const bool local = url.host() == QLatin1String("localhost") && url.port() < 0;
    if (!local)
        arguments << QStringLiteral("-h") << (url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port()));
    if (!queue.isEmpty())
        arguments << QStringLiteral("-d") << queue;
    return arguments;
}

} // namespace

QCoro::Task<bool> QtPrinting::printPdf(QString printerUrl, QByteArray pdf, QString jobName)
{
    QTemporaryFile file;
    file.setFileTemplate(QDir::tempPath() + QStringLiteral("/tradvale-print-XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        co_return false;
    // Awaiting here keeps the temporary file alive until runLp has finished; it is deleted when
    // this coroutine ends.
    co_return co_await runLp(printerUrl, file.fileName(), jobName);
}

QCoro::Task<bool> QtPrinting::printPdfFile(QString printerUrl, QString path, QString jobName)
{
    return runLp(printerUrl, path, jobName);
}

QCoro::Task<bool> QtPrinting::runLp(QString printerUrl, QString path, QString jobName)
{
    // Arguments go straight to lp, never through a shell.
    QStringList arguments{QStringLiteral("-t"), jobName};
    arguments << destinationOf(printerUrl);
    // The "--" ends option parsing, so a path starting with a dash is still read as a file.
    arguments << QStringLiteral("--") << path;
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

QCoro::Task<bool> QtPrinting::sharePdfFile(QString path, QString fileName)
{
    QFile in(path);
    // The source is opened before the dialog, so the user is not asked for a target when there is
    // nothing to copy.
    if (!in.open(QIODevice::ReadOnly))
        co_return false;
    QtFileDialogs dialogs;
    const QString target = co_await dialogs.saveFile(tr("Save PDF"), fileName, {tr("PDF files (*.pdf)")});
    if (target.isEmpty())
        co_return false;
    // Copied a block at a time: the document is never held whole.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        co_return false;
    QByteArray block;
    // Reads up to 1 MiB at a time; a 2.5 MiB file takes three blocks, then an empty read ends the
    // loop.
    while (!(block = in.read(1 << 20)).isEmpty())
        if (out.write(block) != block.size())
            co_return false;
    // An empty read means either end of file or an error, so the error is checked before the
    // commit replaces the target.
    co_return in.error() == QFileDevice::NoError && out.commit();
}
