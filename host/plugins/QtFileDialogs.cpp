#include "QtFileDialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QWindow>
#include <QStandardPaths>

#include <QCoroSignal>

namespace {

// A non-modal-for-the-loop dialog: awaited through its signals so the event
// loop keeps running (no nested exec()).
QCoro::Task<QStringList> runDialog(QFileDialog *dialog)
{
    // Owned by the window the user works in, so the window manager keeps it
    // above that window instead of opening it behind.
    if (QWindow *owner = QGuiApplication::focusWindow()) {
        dialog->winId();
        if (QWindow *handle = dialog->windowHandle())
            handle->setTransientParent(owner);
    }
    dialog->open();
    // Deleted only once the answer is read: a dialog that deletes itself on
    // closing is gone before the awaited signal resumes this coroutine, and
    // the wait never ends.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

} // namespace

QCoro::Task<QStringList> QtFileDialogs::openFiles(QString title, QStringList nameFilters, bool multiple)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    co_return co_await runDialog(dialog);
}

QCoro::Task<QString> QtFileDialogs::saveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedName);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    const QStringList files = co_await runDialog(dialog);
    co_return files.value(0);
}
