#include "ui/KeyboardConventions.h"
#include "ui/UncheckedType.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

KeyboardConventions::KeyboardConventions(QQuickWindow *window) : QObject(window), m_window(window) {}

void KeyboardConventions::install(QQuickWindow *window)
{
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
    QQuickItem *focused = m_window->activeFocusItem();
    if (!focused)
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;

    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isOfClass(focused, "QQuickTextEdit")
        && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        if (event->type() == QEvent::KeyPress) {
            const bool forward = key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier;
            QQuickItem *next = focused->nextItemInFocusChain(forward);
            if (next && next != focused)
                next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        return true;
    }

    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
        return false;
    if (!isOfClass(focused, "QQuickAbstractButton") || !focused->isEnabled())
        return false;
    QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(m_window, &space);
    return true;
}
