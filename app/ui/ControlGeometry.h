#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

// Where controls are, for the kit's scrolling forms and the notice layer.
class ControlGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Scrolls `flickable` so that `item` (inside its content) shows whole,
    // with a margin: a field reached by Tab is never left under a footer or
    // below the edge. Nothing when it is not inside or shows already.
    Q_INVOKABLE static void reveal(QQuickItem *flickable, QQuickItem *item, qreal margin = 16);

    // Whether `box` (window coordinates) lies over a control a person can
    // use: a button, a field or any other item in the Tab order, shown and
    // enabled, in the open popups when one is open, else on the page.
    // `except` (the notice itself) and what it holds do not count.
    Q_INVOKABLE static bool coversControl(QQuickWindow *window, const QRectF &box, QQuickItem *except = nullptr);

    // Tells screen readers that `item` (a notice) has just appeared.
    Q_INVOKABLE static void announce(QQuickItem *item);
};
