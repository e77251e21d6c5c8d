#pragma once

#include <QObject>

class QQuickWindow;

// The window's keyboard conventions that no single control keeps:
// - Enter and Return on a focused button press it, on every button of the
//   window: the kit's and the screens' own tabs, rail entries, cards, tiles,
//   chips and menu items, which Qt Quick presses by Space alone. The key is
//   handed to the button as Space, the press its own keyboard handling knows
//   (checkable ones change their state, a disabled one does nothing). Keys
//   anywhere else (fields submit their form, dialogs accept) are left alone.
// - Tab and Shift+Tab in a multi-line field move to the next or previous
//   control, as in every other field, instead of typing a tab character:
//   no field is a trap for the keyboard.
class KeyboardConventions : public QObject
{
    Q_OBJECT

public:
    // Watches the window's keys for as long as the window lives.
    static void install(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardConventions(QQuickWindow *window);

    // The filter is the window's child and dies with it.
    QQuickWindow *m_window;
};
