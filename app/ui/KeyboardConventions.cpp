#include "ui/KeyboardConventions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

// The focused item may be one of Qt WebEngine's (the payment page), whose type
// information the undefined-behaviour sanitizer cannot see from here: it would
// take every call on it through QQuickItem for a call on a wrong type.
#if defined(__clang__)
#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define NO_VPTR_CHECK
#endif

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

    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && focused->inherits("QQuickTextEdit")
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
    if (!focused->inherits("QQuickAbstractButton") || !focused->isEnabled())
        return false;
    QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(m_window, &space);
    return true;
}
