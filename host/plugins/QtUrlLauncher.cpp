/*
 * Accepts any valid URL that has a scheme, and opens URLs through QDesktopServices.
 */
#include "QtUrlLauncher.h"

#include <QDesktopServices>

QCoro::Task<bool> QtUrlLauncher::canLaunch(const QUrl &url)
{
    co_return url.isValid() && !url.scheme().isEmpty();
}

QCoro::Task<bool> QtUrlLauncher::launch(const QUrl &url)
{
    co_return QDesktopServices::openUrl(url);
}
