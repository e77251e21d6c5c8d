/*
 * Works out where items lie in order to scroll one into view, to tell whether a rectangle covers
 * something usable, and to raise an accessibility alert. The cover test walks the item tree from
 * the open popups, or from the page when there are none.
 */
#include "ui/ControlGeometry.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

void ControlGeometry::reveal(QQuickItem *flickable, QQuickItem *item, qreal margin)
{
    auto *content = flickable ? flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content || !item || !flickable->isVisible())
        return;
    bool inside = false;
    // Mapping and scrolling only make sense for a descendant of the content item, so the parents
    // are climbed until it turns up.
    for (QQuickItem *up = item->parentItem(); up && !inside; up = up->parentItem())
        inside = up == content;
    if (!inside)
        return;
    const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const qreal view = flickable->height();
    // Content shorter than the view gives 0, which also keeps the clamp's bounds in order.
    const qreal highest = std::max<qreal>(0, flickable->property("contentHeight").toReal() - view);
    const qreal current = flickable->property("contentY").toReal();
    // Moves the least distance needed. With a view of 400 at contentY 0, an item from 380 to 420
    // and a margin of 16, the target is 436 - 400 = 36.
    qreal target = current;
    if (box.top() - margin < current)
        target = box.top() - margin;
    else if (box.bottom() + margin > current + view)
        target = box.bottom() + margin - view;
    target = std::clamp<qreal>(target, 0, highest);
    // qFuzzyCompare is unreliable near 0, hence the 1 added to both sides.
    if (!qFuzzyCompare(target + 1, current + 1))
        flickable->setProperty("contentY", target);
}

namespace {

bool interactive(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->activeFocusOnTab() || item->inherits("QQuickTextInput")
           || item->inherits("QQuickTextEdit");
}

// The clip is passed by value, so it narrows for this item's descendants but not for its siblings.
bool coveredIn(QQuickItem *item, const QRectF &box, const QQuickItem *except, QRectF clip)
{
    // Skips the whole subtree, which is how the excepted item's children are left out too.
    if (!item || item == except || !item->isVisible() || !item->isEnabled() || item->opacity() < 0.05)
        return false;
    const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->clip())
        clip = clip.intersected(own);
    if (interactive(item) && own.intersected(clip).intersects(box))
        return true;
    // Children may reach outside their parent, so they are searched even when the parent itself
    // misses the box.
    const auto children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&](QQuickItem *child) { return coveredIn(child, box, except, clip); });
}

} // namespace

bool ControlGeometry::coversControl(QQuickWindow *window, const QRectF &box, QQuickItem *except)
{
    if (!window || box.isEmpty())
        return false;
    QQuickItem *root = window->contentItem();
    const QRectF all(0, 0, window->width(), window->height());
    QQuickItem *overlay = nullptr;
    QList<QQuickItem *> popups;
    for (QQuickItem *child : root->childItems()) {
        if (child->inherits("QQuickOverlay")) {
            overlay = child;
            for (QQuickItem *layer : child->childItems()) {
                // A tooltip is read, not worked in: the page under it still is.
                if (layer->inherits("QQuickPopupItem") && layer->isVisible()
                    && !(layer->parent() && layer->parent()->inherits("QQuickToolTip")))
                    popups << layer;
            }
        }
    }
    // An open popup is what a person works in; the page under it waits.
    if (!popups.isEmpty()) {
        return std::any_of(popups.cbegin(), popups.cend(),
                           [&](QQuickItem *popup) { return coveredIn(popup, box, except, all); });
    }
    const auto children = root->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *child) {
        // The overlay is left out because its visible popups were dealt with above.
        return child != overlay && coveredIn(child, box, except, all);
    });
}

void ControlGeometry::announce(QQuickItem *item)
{
    if (!item || !QAccessible::isActive())
        return;
    QAccessibleEvent event(item, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
