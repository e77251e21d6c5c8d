#include "QtSystemAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

QtSystemAppearance::QtSystemAppearance()
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool QtSystemAppearance::prefersDark() const
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    return text.lightness() > window.lightness();
}

bool QtSystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    return false;
}
