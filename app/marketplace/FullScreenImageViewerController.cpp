/*
 * Builds the viewer page, pushes it on the navigator and does the index arithmetic for its arrows.
 * No current index is stored: the page passes its own in and gets the target back.
 */
#include "marketplace/FullScreenImageViewerController.h"

#include "ui/Navigator.h"
#include "ui/RouteTable.h"

#include <algorithm>

// An empty list takes index 0, since std::clamp needs a low bound no greater than the high one.
// With three pictures, an initial index of 7 becomes 2.
FullScreenImageViewerController::FullScreenImageViewerController(QStringList imageUrls, int initialIndex, QObject *parent)
    : Controller(parent), m_imageUrls(std::move(imageUrls)),
      m_initialIndex(m_imageUrls.isEmpty() ? 0 : std::clamp(initialIndex, 0, int(m_imageUrls.size()) - 1))
{
}

void FullScreenImageViewerController::open(const QStringList &imageUrls, int initialIndex)
{
    Navigator::Page page;
    page.qml = modulePage(QStringLiteral("marketplace/FullScreenImageViewer.qml"));
    page.transition = Navigator::Transition::Slide;
    page.controller = new FullScreenImageViewerController(imageUrls, initialIndex);
    Navigator::instance().pushPage(QStringLiteral("image-viewer"), page);
}

int FullScreenImageViewerController::nextIndex(int current) const
{
    return current >= 0 && current < m_imageUrls.size() - 1 ? current + 1 : current;
}

int FullScreenImageViewerController::previousIndex(int current) const
{
    return current > 0 && current < m_imageUrls.size() ? current - 1 : current;
}

void FullScreenImageViewerController::goBack()
{
    Navigator::instance().pop();
}
