#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>

#include <QEvent>

class QQuickItem;
class QQuickWindow;
class QWindow;

// Drives a QML window the way a person does: finds items by objectName (or
// by type), clicks, presses and types. Events go straight to the window:
// QTest's window mouse helpers cast the application object to QApplication
// whenever Qt Widgets is linked, which it is not here.
class QmlDriver
{
public:
    explicit QmlDriver(QQuickWindow *window) : m_window(window) {}

    QQuickWindow *window() const { return m_window; }

    // The first item of the name in the window's item tree (pages and popups
    // hang there, not in the object tree); null when there is none.
    QQuickItem *item(const QString &objectName) const;
    // The first visible item of the C++ class (by `inherits`) with a height.
    QQuickItem *visibleItemOfClass(const char *className) const;
    // The first item of the C++ class, shown or not.
    QQuickItem *itemOfClass(const char *className) const;

    // In the application's shell: what shows the current route (the sheet
    // over the page stack when one is open, else the stack's page), and the
    // item it draws in. Null when nothing does.
    static QObject *currentScreen(QQuickWindow *window);
    static QQuickItem *currentPage(QQuickWindow *window);

    // Press and release at the centre of an item, or at a point of the scene.
    void click(QQuickItem *target) const;
    void click(QPointF scenePos) const;
    // One mouse event at a point of the scene (press, move, release).
    void mouse(QEvent::Type type, QPointF scenePos) const;
    static void mouse(QWindow *window, QEvent::Type type, QPointF scenePos);

    // One key pressed and released at the window (Tab, Return, Escape).
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // Key presses of the text's characters to the focused item.
    void type(const QString &text) const;
    // Clicks the field, waits for its focus and types into it. False when
    // the field never took the focus.
    bool typeInto(QQuickItem *field, const QString &text) const;

private:
    QQuickWindow *m_window;
};
