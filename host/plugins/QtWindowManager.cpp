/*
 * Carries out window requests on the attached QWindow and answers queries about it, the screens
 * and the cursor. Only waitUntilReadyToShow can suspend; the other coroutines finish in one go.
 * Requests made while no window is attached are dropped, except that setResizable still records
 * its choice in m_resizable. Later setSize calls read that field to decide whether the size limits
 * must move along with the window.
 */
#include "QtWindowManager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <QCoroSignal>

namespace {

// Qt's own limit for a window's maximum size ("no maximum").
constexpr int maxExtent = (1 << 24) - 1;

DisplayInfo toDisplay(const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    // The full size comes first, then the area left free by panels and docks, whose top-left is in
    // desktop coordinates and need not be 0,0.
    return DisplayInfo{screen->name(), QSizeF(screen->size()), QSizeF(available.size()), QPointF(available.topLeft())};
}

} // namespace

QCoro::Task<> QtWindowManager::ensureInitialized()
{
    co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow()
{
    // The root view creates the window after preparation has started.
    if (!window())
        co_await qCoro(this, &WindowManager::windowAttached);
}

QCoro::Task<> QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible)
{
    setFlag(Qt::FramelessWindowHint, style == TitleBarStyle::Hidden);
    // This hint covers the minimise and maximise buttons together, so showing the buttons here
    // also turns on the bit that setMaximizable controls. Call setMaximizable(false) afterwards to
    // keep that button off.
    setFlag(Qt::WindowMinMaxButtonsHint, windowButtonsVisible);
    setFlag(Qt::WindowCloseButtonHint, windowButtonsVisible);
    co_return;
}

QCoro::Task<bool> QtWindowManager::isFullScreen()
{
    co_return window() && window()->windowStates().testFlag(Qt::WindowFullScreen);
}

QCoro::Task<> QtWindowManager::setFullScreen(bool on)
{
    // Replaces the whole state set, so leaving full screen also clears a maximised or minimised
    // state.
    if (window())
        window()->setWindowStates(on ? Qt::WindowFullScreen : Qt::WindowNoState);
    co_return;
}

QCoro::Task<bool> QtWindowManager::isMaximized()
{
    co_return window() && window()->windowStates().testFlag(Qt::WindowMaximized);
}

QCoro::Task<> QtWindowManager::unmaximize()
{
    // Clears the maximised bit alone, so a full-screen or minimised state survives.
    if (window())
        window()->setWindowStates(window()->windowStates() & ~Qt::WindowMaximized);
    co_return;
}

QCoro::Task<bool> QtWindowManager::isMinimized()
{
    co_return window() && window()->windowStates().testFlag(Qt::WindowMinimized);
}

QCoro::Task<> QtWindowManager::restore()
{
    if (window())
        window()->setWindowStates(Qt::WindowNoState);
    co_return;
}

QCoro::Task<QSizeF> QtWindowManager::size()
{
    // Without a window the result is a default QSizeF, which is invalid (-1 by -1) rather than
    // zero.
    co_return window() ? QSizeF(window()->size()) : QSizeF();
}

QCoro::Task<> QtWindowManager::setSize(QSizeF size)
{
    if (auto *w = window()) {
        // A window manager refuses a size outside the current limits: relax
        // them first when the window is fixed.
        if (!m_resizable) {
            // For a window fixed at 400x300 and asked for 800x600, the limits open to
            // 1..maxExtent, the resize runs, and both limits then close on 800x600.
            w->setMinimumSize(QSize(1, 1));
            w->setMaximumSize(QSize(maxExtent, maxExtent));
        }
        w->resize(size.toSize());
        if (!m_resizable) {
            w->setMinimumSize(size.toSize());
            w->setMaximumSize(size.toSize());
        }
    }
    co_return;
}

QCoro::Task<> QtWindowManager::setPosition(QPointF position)
{
    if (window())
        window()->setPosition(position.toPoint());
    co_return;
}

QCoro::Task<> QtWindowManager::setMinimumSize(QSizeF size)
{
    if (window())
        window()->setMinimumSize(size.toSize());
    co_return;
}

QCoro::Task<> QtWindowManager::setMaximumSize(QSizeF size)
{
    if (window())
        window()->setMaximumSize(size.toSize());
    co_return;
}

QCoro::Task<> QtWindowManager::setBackgroundColor(QColor color)
{
    // The colour belongs to QQuickWindow; for a plain QWindow or no window the cast gives null and
    // nothing happens.
    if (auto *quick = qobject_cast<QQuickWindow *>(window()))
        quick->setColor(color);
    co_return;
}

QCoro::Task<> QtWindowManager::setSkipTaskbar(bool skip)
{
    // Qt::Tool keeps a window out of the task bar on X11 and Wayland.
    setFlag(Qt::Tool, skip);
    co_return;
}

QCoro::Task<> QtWindowManager::setTitle(QString title)
{
    if (window())
        window()->setTitle(title);
    co_return;
}

QCoro::Task<> QtWindowManager::setResizable(bool resizable)
{
    // Stored before the window check, so a choice made early still governs later setSize calls.
    m_resizable = resizable;
    if (auto *w = window()) {
        if (resizable) {
            w->setMaximumSize(QSize(maxExtent, maxExtent));
        } else {
            // Equal minimum and maximum sizes are what fix the window, at whatever size it has
            // now.
            w->setMinimumSize(w->size());
            w->setMaximumSize(w->size());
        }
    }
    co_return;
}

QCoro::Task<> QtWindowManager::setMaximizable(bool maximizable)
{
    setFlag(Qt::WindowMaximizeButtonHint, maximizable);
    co_return;
}

QCoro::Task<> QtWindowManager::show()
{
    if (window())
        window()->show();
    co_return;
}

QCoro::Task<> QtWindowManager::focus()
{
    if (window())
        window()->requestActivate();
    co_return;
}

QCoro::Task<QList<DisplayInfo>> QtWindowManager::displays()
{
    QList<DisplayInfo> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result << toDisplay(screen);
    co_return result;
}

QCoro::Task<DisplayInfo> QtWindowManager::primaryDisplay()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    // With no screen connected the caller gets a default DisplayInfo instead of a null
    // dereference.
    co_return primary ? toDisplay(primary) : DisplayInfo{};
}

QCoro::Task<QPointF> QtWindowManager::cursorPosition()
{
    co_return QPointF(QCursor::pos());
}

void QtWindowManager::setFlag(Qt::WindowType flag, bool on)
{
    if (auto *w = window()) {
        // Flags are written only when they differ, so repeating a request does not touch the
        // native window again.
        if (w->flags().testFlag(flag) != on)
            w->setFlag(flag, on);
    }
}
