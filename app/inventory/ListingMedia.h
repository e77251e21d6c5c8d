#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class Controller;

// A listing's pictures on this device: the copies of picked pictures kept in
// the media folder, and which stored entries a view may show.
namespace ListingMedia {

// Asks the image picker for a picture and copies it into the media folder;
// the copy's path, or none when nothing was picked or the copy failed. Runs
// for `page`: it ends with the page.
QCoro::Task<std::optional<QString>> pick(Controller &page);

// What is stored of a picked picture: JPEG and WebP encoded again at
// quality 80, anything else (or what does not decode) unchanged.
QByteArray pickedCopy(const QByteArray &original, const QString &suffix);

// The media entry a view may show: an http address, or a file inside the
// media folder as a file URL; empty otherwise.
QString shownUrl(const QString &entry);

// The entries of a listing's stored JSON list of pictures.
QStringList listOf(const QString &mediaUrls);

QString folder();

} // namespace ListingMedia
