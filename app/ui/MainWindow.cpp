/*
 * Works out where the main window goes and brings it into shape through a WindowManager, one
 * awaited step after the other. prepare() applies the options and calls center() on the way;
 * readyStep() then shows the window and takes away resizing and maximising.
 */
#include "ui/MainWindow.h"

#include <QRectF>

WindowOptions WindowOptions::start()
{
    WindowOptions options;
    options.size = QSizeF(450, 800);
    options.minimumSize = QSizeF(450, 800);
    return options;
}

namespace MainWindow {

QPointF centeredPosition(const QList<DisplayInfo> &displays, const DisplayInfo &primary, QPointF pointer,
                         QSizeF windowSize)
{
    // The first display whose frame holds the pointer wins; the primary one stays chosen when none
    // does.
    const DisplayInfo *chosen = &primary;
    for (const DisplayInfo &display : displays) {
        // A display's frame: its visible origin with its full size.
        const QRectF frame(display.visiblePosition.value_or(QPointF()), display.size);
        if (frame.contains(pointer)) {
            chosen = &display;
            break;
        }
    }
    // Centres in the visible area where it is known. For an area of 1920 x 1040 at (0, 0) and a
    // window of 450 x 800, the corner is (960 - 225, 520 - 400) = (735, 120).
    const QSizeF area = chosen->visibleSize.value_or(chosen->size);
    const QPointF origin = chosen->visiblePosition.value_or(QPointF());
    return {origin.x() + area.width() / 2 - windowSize.width() / 2,
            origin.y() + area.height() / 2 - windowSize.height() / 2};
}

QCoro::Task<> center(WindowManager &manager)
{
    const QList<DisplayInfo> displays = co_await manager.displays();
    const DisplayInfo primary = co_await manager.primaryDisplay();
    const QPointF pointer = co_await manager.cursorPosition();
    const QSizeF size = co_await manager.size();
    co_await manager.setPosition(centeredPosition(displays, primary, pointer, size));
}

QCoro::Task<> prepare(WindowManager &manager, WindowOptions options)
{
    co_await manager.waitUntilReadyToShow();
    co_await manager.setTitleBarStyle(options.titleBarStyle, options.windowButtonsVisible);
    if (co_await manager.isFullScreen())
        co_await manager.setFullScreen(false);
    if (co_await manager.isMaximized())
        co_await manager.unmaximize();
    if (co_await manager.isMinimized())
        co_await manager.restore();
    // The size comes before center(), which reads the window's current size back from the manager.
    co_await manager.setSize(options.size);
    co_await center(manager);
    co_await manager.setMinimumSize(options.minimumSize);
    if (options.maximumSize)
        co_await manager.setMaximumSize(*options.maximumSize);
    co_await manager.setBackgroundColor(options.backgroundColor);
    co_await manager.setSkipTaskbar(options.skipTaskbar);
    co_await manager.setTitle(options.title);
}

QCoro::Task<> readyStep(WindowManager &manager)
{
    co_await manager.show();
    co_await manager.focus();
    co_await manager.setResizable(false);
    co_await manager.setMaximizable(false);
}

} // namespace MainWindow
