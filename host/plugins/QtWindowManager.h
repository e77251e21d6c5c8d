#pragma once

#include "platform/WindowManager.h"

// The main window through QWindow. What Qt has no notion of on this platform
// (the title-bar style, the task-bar flag and the maximise button alone) is
// applied through window flags where a window manager honours them.
class QtWindowManager : public WindowManager
{
    Q_OBJECT
public:
    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow() override;
    QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) override;
    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> setFullScreen(bool on) override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<> unmaximize() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<> restore() override;
    QCoro::Task<QSizeF> size() override;
    QCoro::Task<> setSize(QSizeF size) override;
    QCoro::Task<> setPosition(QPointF position) override;
    QCoro::Task<> setMinimumSize(QSizeF size) override;
    QCoro::Task<> setMaximumSize(QSizeF size) override;
    QCoro::Task<> setBackgroundColor(QColor color) override;
    QCoro::Task<> setSkipTaskbar(bool skip) override;
    QCoro::Task<> setTitle(QString title) override;
    QCoro::Task<> setResizable(bool resizable) override;
    QCoro::Task<> setMaximizable(bool maximizable) override;
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    QCoro::Task<QList<DisplayInfo>> displays() override;
    QCoro::Task<DisplayInfo> primaryDisplay() override;
    QCoro::Task<QPointF> cursorPosition() override;

private:
    void setFlag(Qt::WindowType flag, bool on);
    bool m_resizable = true;
};
