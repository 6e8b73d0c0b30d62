#pragma once

#include "ui/window_frame.h"

namespace tarem::config {

// While a configuration operation runs, the pages and the menus "Upgrade" and "Search" are
// disabled, so nothing can change what is being read or written; every kind of end enables
// them again.
inline void SetWindowLocked(ui::WindowFrame& frame, bool locked) {
    frame.TePageControl1.setEnabled(!locked);
    frame.CustomItem2.setEnabled(!locked);
    frame.CustomItem4.setEnabled(!locked);
}

} // namespace tarem::config
