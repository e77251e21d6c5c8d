/*
 * Looks items up in a window's visual tree and sends the window synthetic mouse and key events.
 * The lookups walk childItems() depth first from the content item, and clicks on an item become a
 * press and a release at a point of the scene. Events go through sendEvent(), so each has been
 * handled when the call returns; typeInto() alone runs the event loop, to wait for focus.
 */
#include "QmlDriver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Tests a child, then its whole subtree, before the next sibling. The root itself is not tested.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *findVisible(QQuickItem *root, const char *className)
{
    for (QQuickItem *child : root->childItems()) {
        // Skips the whole subtree, since the children of a hidden item are not visible either.
        if (!child->isVisible())
            continue;
        // An item without height is passed over, but its descendants are still searched.
        if (child->inherits(className) && child->height() > 0)
            return child;
        if (QQuickItem *found = findVisible(child, className))
            return found;
    }
    return nullptr;
}

QQuickItem *findOfClass(QQuickItem *root, const char *className)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->inherits(className))
            return child;
        if (QQuickItem *found = findOfClass(child, className))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *QmlDriver::itemOfClass(const char *className) const
{
    return findOfClass(m_window->contentItem(), className);
}

QQuickItem *QmlDriver::item(const QString &objectName) const
{
    return findItem(m_window->contentItem(), objectName);
}

QObject *QmlDriver::currentScreen(QQuickWindow *window)
{
    // An open sheet covers the page stack, so it is asked for first.
    if (auto *sheet = window->property("currentSheet").value<QObject *>())
        return sheet;
    auto *stack = window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QQuickItem *QmlDriver::currentPage(QQuickWindow *window)
{
    QObject *screen = currentScreen(window);
    if (auto *item = qobject_cast<QQuickItem *>(screen))
        return item;
    // A screen that is not itself an item, such as a popup, is reached through its contentItem,
    // whose parent is the item it draws in.
    auto *content = screen ? screen->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

QQuickItem *QmlDriver::visibleItemOfClass(const char *className) const
{
    return findVisible(m_window->contentItem(), className);
}

void QmlDriver::mouse(QWindow *window, QEvent::Type type, QPointF scenePos)
{
    // The buttons held after the event: none on release, the left one otherwise, so a move counts
    // as a drag.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, scenePos, window->mapToGlobal(scenePos), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

void QmlDriver::mouse(QEvent::Type type, QPointF scenePos) const
{
    mouse(m_window, type, scenePos);
}

void QmlDriver::click(QPointF scenePos) const
{
    mouse(QEvent::MouseButtonPress, scenePos);
    mouse(QEvent::MouseButtonRelease, scenePos);
}

void QmlDriver::click(QQuickItem *target) const
{
    // The centre in the item's own coordinates, (50, 20) for one of 100 by 40, mapped to the
    // scene.
    click(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)));
}

void QmlDriver::key(int code, Qt::KeyboardModifiers modifiers) const
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QCoreApplication::sendEvent(m_window, &release);
}

void QmlDriver::type(const QString &text) const
{
    for (const QChar letter : text) {
        // Key code 0 leaves only the text to act on, so handlers for particular keys do not match.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
        QCoreApplication::sendEvent(m_window, &press);
    }
}

bool QmlDriver::typeInto(QQuickItem *field, const QString &text) const
{
    click(field);
    // Focus may arrive after the click has returned; qWaitFor() processes events until then, for
    // five seconds by default.
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }))
        return false;
    type(text);
    return true;
}
