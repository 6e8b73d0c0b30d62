#pragma once

class QWidget;

namespace tarem::qt {

// Lets a drop-down list or a spin box take the mouse wheel only while it has the keyboard
// focus. A wheel turned over a closed list to scroll the window would otherwise choose a
// value, and a value chosen on a page of settings is written to the panel at once. Without
// the focus the wheel goes on to the parent (the window's contents scroll), and the wheel no
// longer gives the focus either: only a click or the Tab key does.
void TakeWheelOnlyWithFocus(QWidget& widget);

} // namespace tarem::qt
