/*
 * Keeps a listing's pictures as local copies and decides which stored entries a view may show.
 * pick() waits for the platform's picker, reads the chosen file, passes its bytes through
 * pickedCopy() and writes the result under a new name in folder(). shownUrl() measures an entry
 * against that same folder(), so the two must agree on where the copies live. Errors inside pick()
 * are logged and become an empty result, which callers see just like a cancelled pick.
 */
#include "inventory/ListingMedia.h"

#include "platform/ImagePicker.h"
#include "platform/Platform.h"
#include "platform/StandardPaths.h"
#include "ui/Controller.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace ListingMedia {

// Text that is not a JSON array, malformed text included, gives an empty list. Elements that are
// not strings become text, so ["a.jpg", 5] gives "a.jpg" and "5".
QStringList listOf(const QString &mediaUrls)
{
    QStringList entries;
    const QJsonDocument doc = QJsonDocument::fromJson(mediaUrls.toUtf8());
    if (!doc.isArray())
        return entries;
    for (const QJsonValue &value : doc.array())
        entries << value.toVariant().toString();
    return entries;
}

QString folder()
{
    auto *paths = Platform::find<StandardPaths>();
    return (paths ? paths->documentsPath() : QString()) + QStringLiteral("/media");
}

QString shownUrl(const QString &entry)
{
    if (entry.startsWith(QLatin1String("http")))
        return entry;
    // Only our own copies are shown from disk: a stored path that points
    // anywhere else is not read.
    const QString media = QFileInfo(folder()).canonicalFilePath();
    // The canonical path has links and ".." resolved and is empty for a missing file, so
    // media/../a.jpg is judged by where it really lies. The slash added to the folder below keeps
    // out a sibling such as media2/a.jpg.
    const QString file = QFileInfo(entry).canonicalFilePath();
    if (media.isEmpty() || file.isEmpty() || !file.startsWith(media + u'/'))
        return {};
    return QUrl::fromLocalFile(file).toString();
}

QByteArray pickedCopy(const QByteArray &original, const QString &suffix)
{
    // A camera's JPEG or WebP is stored again at quality 80: the listing's
    // pictures upload and show faster, and look the same. Other formats, and
    // a picture that does not decode or encode here, are kept as they came.
    const QString kind = suffix.toLower();
    const QByteArray format = kind == QLatin1String("jpg") || kind == QLatin1String("jpeg") ? QByteArrayLiteral("jpeg")
        : kind == QLatin1String("webp")                                                     ? QByteArrayLiteral("webp")
                                                                                            : QByteArray();
    if (format.isEmpty())
        return original;
    QBuffer input;
    input.setData(original);
    QImageReader reader(&input);
    // Turns the pixels by the camera's orientation tag while reading, because the new file is
    // written from the decoded image and would otherwise show turned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return original;
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, format);
    writer.setQuality(80);
    if (!writer.write(image) || encoded.isEmpty())
        return original;
    return encoded;
}

QCoro::Task<std::optional<QString>> pick(Controller &page)
{
    try {
        auto *picker = Platform::find<ImagePicker>();
        if (!picker)
            throw std::runtime_error("no image picker");
        const QString picked = co_await page.guarded(picker->pickImage());
        if (picked.isEmpty())
            co_return std::nullopt;
        const QString media = folder();
        if (!QDir().mkpath(media))
            throw std::runtime_error("cannot create " + media.toStdString());
        const QString suffix = QFileInfo(picked).suffix();
        // A fresh UUID keeps two picked files of the same name apart; the suffix is carried over
        // as it was.
        const QString path = media + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + (suffix.isEmpty() ? QString() : u'.' + suffix);
        QFile source(picked);
        if (!source.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + picked.toStdString());
        const QByteArray original = source.readAll();
        const QByteArray stored = pickedCopy(original, suffix);
        QFile target(path);
        // The flush brings out a write error still hidden in the file's buffer before the path is
        // handed out.
        if (!target.open(QIODevice::WriteOnly) || target.write(stored) < 0 || !target.flush())
            throw std::runtime_error("cannot write " + path.toStdString());
        co_return path;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error picking media: ") + QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
}

} // namespace ListingMedia
