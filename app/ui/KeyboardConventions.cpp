/*
 * Filters the key events of one window before the window handles them: true from eventFilter
 * swallows a key, false lets it through. Escape is dealt with first, since it needs no focused
 * item; Tab and Enter depend on which item has the focus. Keys that the filter sends itself pass
 * through it again, and m_delivering lets the nested Escape go on to the window.
 */
#include "ui/KeyboardConventions.h"
#include "ui/UncheckedType.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

KeyboardConventions::KeyboardConventions(QQuickWindow *window) : QObject(window), m_window(window) {}

void KeyboardConventions::install(QQuickWindow *window)
{
    // A second call finds the first filter among the window's direct children and adds none, so no
    // key is handled twice.
    if (!window || window->findChild<KeyboardConventions *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new KeyboardConventions(window));
}

NO_VPTR_CHECK bool KeyboardConventions::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a window being destroyed still sends other events.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        || watched != static_cast<QObject *>(m_window))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Cancel))
        return escape(key);
    QQuickItem *focused = m_window->activeFocusItem();
    if (!focused)
        return false;
    // Enter on the numeric keypad carries KeypadModifier; left in, it would fail the test for no
    // modifiers below.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;

    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isOfClass(focused, "QQuickTextEdit")
        && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        if (event->type() == QEvent::KeyPress) {
            const bool forward = key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier;
            QQuickItem *next = focused->nextItemInFocusChain(forward);
            if (next && next != focused)
                next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        // Swallows the release too, and a Tab that has nowhere to go.
        return true;
    }

    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
        return false;
    if (!isOfClass(focused, "QQuickAbstractButton") || !focused->isEnabled())
        return false;
    // Press and release are each turned into Space. On its nested pass through this filter the
    // Space matches no case and reaches the window.
    QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(m_window, &space);
    return true;
}

bool KeyboardConventions::escape(QKeyEvent *key)
{
    if (m_delivering || key->type() != QEvent::KeyPress)
        return false;
    // The window's own delivery, now, so that what it made of the key is known:
    // an item that used it accepts it; with no item focused it stays ignored.
    key->ignore();
    m_delivering = true;
    QCoreApplication::sendEvent(m_window, key);
    m_delivering = false;
    if (!key->isAccepted() && !key->isAutoRepeat() && !popupHoldsEscape()
        && m_window->metaObject()->indexOfMethod("goBack()") >= 0) {
        key->accept();
        QMetaObject::invokeMethod(m_window, "goBack");
    }
    // The key was already delivered above; false would hand it to the window a second time.
    return true;
}

NO_VPTR_CHECK bool KeyboardConventions::popupHoldsEscape() const
{
    // A popup's item lies in the window's overlay; the popup is its QObject parent.
    for (QQuickItem *layer : m_window->contentItem()->childItems()) {
        if (!isOfClass(layer, "QQuickOverlay"))
            continue;
        for (QQuickItem *item : layer->childItems()) {
            if (item->isVisible() && isOfClass(item, "QQuickPopupItem") && item->parent()
                && item->parent()->property("modal").toBool())
                return true;
        }
    }
    // A popup that is not modal counts only here, when the focus lies inside it; with no focused
    // item the loop does not run.
    for (QQuickItem *up = m_window->activeFocusItem(); up; up = up->parentItem()) {
        if (isOfClass(up, "QQuickPopupItem"))
            return true;
    }
    return false;
}
