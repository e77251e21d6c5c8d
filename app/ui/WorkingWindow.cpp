/*
 * Applies the working window's limits and size one awaited step at a time, centring last because
 * the resize changes where the centre lies.
 */
#include "ui/WorkingWindow.h"

#include "ui/MainWindow.h"
#include "platform/WindowManager.h"

namespace WorkingWindow {

QCoro::Task<> apply(WindowManager &manager)
{
    co_await manager.setResizable(true);
    co_await manager.setMaximizable(true);
    co_await manager.setMaximumSize(QSizeF(9999, 9999));
    co_await manager.setMinimumSize(QSizeF(200, 200));
    co_await manager.setSize(QSizeF(1200, 800));
    co_await MainWindow::center(manager);
}

} // namespace WorkingWindow
