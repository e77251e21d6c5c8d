#pragma once

#include "platform/WindowManager.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <QCoroTask>

// How the main window is shaped at start and when the launch decision widens it.
struct WindowOptions
{
    QSizeF size;
    QSizeF minimumSize;
    std::optional<QSizeF> maximumSize;
    QColor backgroundColor = Qt::transparent;
    bool skipTaskbar = false;
    QString title = QStringLiteral("Tradvale");
    TitleBarStyle titleBarStyle = TitleBarStyle::Normal;
    bool windowButtonsVisible = true;

    // 450 x 800, fixed once shown.
    static WindowOptions start();
};

namespace MainWindow {

// The window's top-left corner that centres a window of windowSize on the
// display under the pointer, else on the primary display.
QPointF centeredPosition(const QList<DisplayInfo> &displays, const DisplayInfo &primary, QPointF pointer,
                         QSizeF windowSize);

// Centres the window at its current size.
QCoro::Task<> center(WindowManager &manager);

// Waits for the native window, brings it back to a normal window (out of full
// screen, maximised or minimised), then applies the options in order.
QCoro::Task<> prepare(WindowManager &manager, WindowOptions options);

// Shown, focused, then made fixed.
QCoro::Task<> readyStep(WindowManager &manager);

} // namespace MainWindow
