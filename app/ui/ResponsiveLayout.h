#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The width breakpoints of the interface, in logical pixels. The static tests
// take the window's width; showsMobile() is the choice of the ResponsiveLayout
// view, which takes the width its parent gives it. Widths from 600 to 1023 are
// neither mobile nor desktop for the tests, yet the view shows its desktop
// child there.
class ResponsiveLayout : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Breakpoints)
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr double mobileBelow = 600;
    static constexpr double desktopFrom = 1024;

    Q_INVOKABLE static bool isMobile(double windowWidth) { return windowWidth < mobileBelow; }
    Q_INVOKABLE static bool isDesktop(double windowWidth) { return windowWidth >= desktopFrom; }
    Q_INVOKABLE static bool showsMobile(double maxWidth) { return maxWidth < mobileBelow; }
};
