#include "ui/KeyboardFocusRing.h"
#include "ui/UncheckedType.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// The kit's controls draw their own ring (a FocusRing child).
NO_VPTR_CHECK bool drawsOwnRing(const QQuickItem *item)
{
    const auto children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QQuickItem *child) { return child->property("isFocusRing").toBool(); });
}

NO_VPTR_CHECK bool isEditor(const QQuickItem *item)
{
    return isOfClass(item, "QQuickTextInput") || isOfClass(item, "QQuickTextEdit");
}

} // namespace

KeyboardFocusRing::KeyboardFocusRing(QObject *parent) : QObject(parent) {}

void KeyboardFocusRing::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_window = window;
    if (window) {
        m_connections << connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusRing::update);
        // Scrolling, sliding pages and resizing move the control: the ring
        // follows on the next frame.
        m_connections << connect(window, &QQuickWindow::afterAnimating, this, &KeyboardFocusRing::update);
    }
    emit windowChanged();
    update();
}

NO_VPTR_CHECK QQuickItem *KeyboardFocusRing::ringedItem(QQuickItem *focused)
{
    if (!focused || !focused->isVisible() || isEditor(focused))
        return nullptr;
    // A web page draws its own focus; its items are not ours to hold.
    if (qstrncmp(focused->metaObject()->className(), "QtWebEngine", 11) == 0)
        return nullptr;
    // A list or grid moved in by the arrow keys: its current entry.
    if (isOfClass(focused, "QQuickItemView")) {
        auto *current = focused->property("currentItem").value<QQuickItem *>();
        return current && current->isVisible() && !drawsOwnRing(current) ? current : nullptr;
    }
    const bool control = isOfClass(focused, "QQuickControl");
    if (control) {
        // Only for keyboard focus: a click puts no ring on a button.
        if (!focused->property("visualFocus").toBool())
            return nullptr;
    } else if (!focused->activeFocusOnTab()) {
        // A scope that holds the focus for its content (a dialog, a busy
        // form) is no control.
        return nullptr;
    }
    return drawsOwnRing(focused) ? nullptr : focused;
}

NO_VPTR_CHECK void KeyboardFocusRing::update()
{
    QQuickItem *target = m_window ? ringedItem(m_window->activeFocusItem()) : nullptr;
    QRectF box;
    qreal radius = 6;
    if (target) {
        box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        // Cut to what the scrolling areas around it show.
        for (QQuickItem *up = target->parentItem(); up; up = up->parentItem()) {
            if (up->clip())
                box = box.intersected(up->mapRectToScene(QRectF(0, 0, up->width(), up->height())));
        }
        if (box.width() < 1 || box.height() < 1)
            target = nullptr;
        if (auto *background = target ? target->property("background").value<QQuickItem *>() : nullptr) {
            const QVariant corner = background->property("radius");
            if (corner.isValid())
                radius = corner.toReal();
        }
    }
    if (target == m_target && box == m_box && qFuzzyCompare(radius, m_radius))
        return;
    m_target = target;
    m_box = target ? box : QRectF();
    m_radius = radius;
    emit changed();
}
