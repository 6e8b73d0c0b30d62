#pragma once

#include <QFont>

namespace tarem::qt {

// The window's font: DejaVu Sans, which has the Cyrillic glyphs of every caption.
QFont UiFont();
// The fixed-pitch font of the traffic logs, so the hex columns line up.
QFont LogFont();

} // namespace tarem::qt
