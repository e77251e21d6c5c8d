#pragma once

#include <QObject>

class QKeyEvent;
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
// - Escape goes to whatever holds the focus first: a dialog, sheet, menu or
//   viewer closes, a busy form swallows it. Only an Escape that nothing took,
//   with no modal popup open, leaves the page the way its Back does (the
//   window's `goBack()`, as Alt+Left). A held key goes back once.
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

    // Hands Escape to the window's items first, then goes back if none took it.
    bool escape(QKeyEvent *key);
    // A modal popup is open, or the focus is in a popup: it keeps Escape.
    bool popupHoldsEscape() const;

    // The filter is the window's child and dies with it.
    QQuickWindow *m_window;
    // Set while the filter delivers an Escape itself.
    bool m_delivering = false;
};
