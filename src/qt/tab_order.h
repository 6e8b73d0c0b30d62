#pragma once

class QWidget;

namespace tarem::qt {

// Makes Tab walk the controls under root in reading order: top to bottom, and left to right
// along a row. Controls beside a taller one (buttons to the right of a grid) count as its
// row and are walked after it, top to bottom. A group or a page is walked whole before the
// controls after it; the pages of a tab widget follow its tab bar in tab order.
void SetReadingTabOrder(QWidget& root);

} // namespace tarem::qt
