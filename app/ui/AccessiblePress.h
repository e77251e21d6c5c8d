#pragma once

class QObject;

// Screen readers and switch access press a control through the
// accessibility tree ("Press", "Toggle"). Qt Quick 6.4 lists that action on
// every button but carries it out only where the item answers it in QML
// (`Accessible.onPressAction`): on every other button it reports success and
// does nothing. This wiring gives every button of the program (the kit's, and
// the plain Qt Quick Controls buttons, tabs, delegates and menu items of the
// screens) the same path a click takes: checkable ones change their state,
// then `clicked` fires, never on a disabled or hidden control. A control that
// answers the action itself keeps its own answer.
namespace AccessiblePress {

// Hooks the wiring into the accessibility layer: each button is wired when a
// screen reader first asks for it. Call once the QML engine is up.
void install();

// Wires one control now (a no-op for anything but a button, for a control
// that answers the action itself, and for one already wired). True when the
// control's press is answered afterwards.
bool wire(QObject *control);

// Wires every button held by `root` (items made before `install`).
void wireAll(QObject *root);

// Whether the control's accessibility press reaches a handler.
bool answersPress(QObject *control);

} // namespace AccessiblePress
