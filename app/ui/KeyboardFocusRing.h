#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

// Where the one keyboard focus ring of the window goes: around the control
// that holds the keyboard focus when the keyboard put it there, for every
// control that draws no ring of its own (the screens' own buttons, tabs,
// rows, cards, tiles and chips). Fields show their focus in their border and
// are left alone; a list or grid that takes the arrow keys rings its current
// entry. The box is in the window's coordinates, cut to what its scrolling
// areas show, and follows the control as it moves.
class KeyboardFocusRing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QRectF box READ box NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius NOTIFY changed)
    Q_PROPERTY(QQuickItem *target READ target NOTIFY changed)

public:
    explicit KeyboardFocusRing(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool isShown() const { return m_target != nullptr; }
    QRectF box() const { return m_box; }
    qreal radius() const { return m_radius; }
    QQuickItem *target() const { return m_target; }

    // The item the ring goes around when `focused` holds the keyboard focus
    // (itself, a list's current entry), or null when it gets none.
    static QQuickItem *ringedItem(QQuickItem *focused);

Q_SIGNALS:
    void windowChanged();
    void changed();

private:
    void update();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_target;
    QRectF m_box;
    qreal m_radius = 6;
    QList<QMetaObject::Connection> m_connections;
};
