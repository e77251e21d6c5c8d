#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

class Controller;

// The profile picture: picked from the user's pictures, scaled to at most
// 512 pixels on a side, uploaded; the new address goes out with `uploaded`.
class AvatarUpload : public QObject
{
    Q_OBJECT

public:
    // `page` is the screen the upload runs for; `setBusy` its busy flag, up
    // from the pick to the end of the upload.
    AvatarUpload(Controller *page, std::function<void(bool)> setBusy, QObject *parent = nullptr);

    void selectAndUpload();

    // The file to send for a picked one: a picture larger than 512 pixels is
    // scaled down into a JPEG of quality 85 at `scaledPath`; anything else
    // (or a file the toolkit cannot read as a picture) goes as picked.
    static QString uploadablePicture(const QString &picked, const QString &scaledPath);

Q_SIGNALS:
    void uploaded(const QString &url);

private:
    QCoro::Task<> run();

    Controller *m_page;
    std::function<void(bool)> m_setBusy;
};
