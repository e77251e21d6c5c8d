/*
 * Takes a picture from the picker to the backend and announces its new address. selectAndUpload
 * starts run as a task of the page; run awaits the picker, lets uploadablePicture shrink a large
 * picture, and awaits the upload. The signal goes out only for a status 200 reply whose "url" is
 * text; another reply, or an exception, ends in a failure notice.
 */
#include "account/AvatarUpload.h"

#include "account/AuthApi.h"
#include "account/ProfileNotices.h"
#include "platform/ImagePicker.h"
#include "platform/Platform.h"
#include "ui/Controller.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryFile>

AvatarUpload::AvatarUpload(Controller *page, std::function<void(bool)> setBusy, QObject *parent)
    : QObject(parent), m_page(page), m_setBusy(std::move(setBusy))
{
}

void AvatarUpload::selectAndUpload()
{
    m_page->launch(run(), QStringLiteral("Failed to upload the avatar"));
}

QString AvatarUpload::uploadablePicture(const QString &picked, const QString &scaledPath)
{
    constexpr int maxSide = 512;
    QImageReader reader(picked);
    // The reader can often tell the size without decoding the pixels, so a small picture passes
    // cheaply. A 512 x 300 picture goes as picked, while 1024 x 256 is scaled because one side is
    // too long.
    const QSize size = reader.size();
    if (!size.isValid() || (size.width() <= maxSide && size.height() <= maxSide))
        return picked;
    const QImage image = reader.read();
    if (image.isNull())
        return picked;
    // The longer side becomes 512 and the other follows: 2000 x 1000 gives 512 x 256.
    const QImage scaled = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(scaledPath, "JPEG", 85))
        return picked;
    return scaledPath;
}

QCoro::Task<> AvatarUpload::run()
{
    try {
        const QString path = co_await m_page->guarded(Platform::get<ImagePicker>().pickImage());
        // An empty path means that nothing was picked: the flow ends without a notice and before
        // the busy flag goes up.
        if (path.isEmpty())
            co_return;
        BusyScope busy(m_setBusy);
        // The scaled copy lives until the upload has read it.
        QTemporaryFile scaledCopy(QDir::tempPath() + QStringLiteral("/avatar-XXXXXX.jpg"));
        QString upload = path;
        if (scaledCopy.open()) {
            // Opening created the file and fixed its name. It is closed again because the picture
            // is written through the name, not this handle; the object still removes the file when
            // it goes out of scope.
            scaledCopy.close();
            upload = uploadablePicture(path, scaledCopy.fileName());
        }
        const QVariantMap reply = co_await m_page->guarded(AuthApi::uploadAvatar(upload));
        const QVariant url = reply.value(QStringLiteral("url"));
        if (AuthApi::isSuccess(reply, 200) && url.typeId() == QMetaType::QString) {
            Q_EMIT uploaded(url.toString());
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Profile picture updated successfully"));
        } else {
            ProfileNotices::failure(QStringLiteral("Upload Failed"),
                                    Controller::messageOr(reply, QStringLiteral("Failed to upload profile picture")));
        }
    } catch (const std::exception &) {
        ProfileNotices::failure(QStringLiteral("Error"), QStringLiteral("An error occurred while picking/uploading image"));
    }
}
