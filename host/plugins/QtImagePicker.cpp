/*
 * Lets the user pick one picture through the open-file dialog and returns an empty string on
 * cancel.
 */
#include "QtImagePicker.h"

#include "QtFileDialogs.h"

QCoro::Task<QString> QtImagePicker::pickImage()
{
    // Lives in the coroutine frame, so it outlasts the awaited dialog.
    QtFileDialogs dialogs;
    const QStringList files = co_await dialogs.openFiles(
        tr("Choose a picture"), {tr("Images (*.png *.jpg *.jpeg *.webp *.gif)")}, false);
    co_return files.value(0);
}
