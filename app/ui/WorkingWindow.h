#pragma once

#include <QCoroTask>

class WindowManager;

namespace WorkingWindow {

// Turns the fixed start window into the working window: resizable and
// maximisable, limits relaxed to 200 x 200 .. 9999 x 9999, 1200 x 800,
// centred. The limits are relaxed before the resize, or a window manager that
// enforces them refuses it. Each call is awaited in order; a failing call
// raises and the rest do not run.
QCoro::Task<> apply(WindowManager &manager);

} // namespace WorkingWindow
