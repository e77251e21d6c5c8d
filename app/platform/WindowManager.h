#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWindow>

#include <QCoroTask>

#include <optional>

struct DisplayInfo
{
    QString name;
    QSizeF size;                              // full size in logical pixels
    std::optional<QSizeF> visibleSize;        // without docks and panels, when reported
    std::optional<QPointF> visiblePosition;   // origin of the visible area, when reported
};

enum class TitleBarStyle { Normal, Hidden };

// The main window as the application logic drives it. The host implements it on
// the QWindow that the root view creates; every call is awaited in order.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The root view hands its window over as soon as it exists.
    void attachWindow(QWindow *window)
    {
        m_window = window;
        Q_EMIT windowAttached();
    }
    QWindow *window() const { return m_window; }

    virtual QCoro::Task<> ensureInitialized() = 0;
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;
    virtual QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) = 0;
    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<> setFullScreen(bool on) = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<> unmaximize() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    virtual QCoro::Task<> restore() = 0;
    virtual QCoro::Task<QSizeF> size() = 0;
    virtual QCoro::Task<> setSize(QSizeF size) = 0;
    virtual QCoro::Task<> setPosition(QPointF position) = 0;
    virtual QCoro::Task<> setMinimumSize(QSizeF size) = 0;
    virtual QCoro::Task<> setMaximumSize(QSizeF size) = 0;
    virtual QCoro::Task<> setBackgroundColor(QColor color) = 0;
    virtual QCoro::Task<> setSkipTaskbar(bool skip) = 0;
    virtual QCoro::Task<> setTitle(QString title) = 0;
    virtual QCoro::Task<> setResizable(bool resizable) = 0;
    virtual QCoro::Task<> setMaximizable(bool maximizable) = 0;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> focus() = 0;

    // Screen information for centring.
    virtual QCoro::Task<QList<DisplayInfo>> displays() = 0;
    virtual QCoro::Task<DisplayInfo> primaryDisplay() = 0;
    virtual QCoro::Task<QPointF> cursorPosition() = 0;

Q_SIGNALS:
    void windowAttached();

private:
    QPointer<QWindow> m_window;
};
