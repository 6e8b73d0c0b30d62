/*
 * Places the window's shared controls on the client area from the layout constants: the tool bar
 * row, the page control and each page inside it, both logs at the same place below the pages, and
 * the status bar along the bottom edge.
 */
#include "app/frame_layout.h"

namespace tarem::app {

void LayOutFrame(ui::WindowFrame& frame) {
    using namespace layout;
    constexpr int width = ui::WindowFrame::ClientWidth;
    frame.TeProgressBar1.setGeometry(8, 8, 600, 16);
    // 32 px wide from width - 36, so the button ends 4 px short of the right edge.
    frame.BUTT_A9.setGeometry(width - 36, 2, 32, 28);
    frame.TePageControl1.setGeometry(0, PagesTop, width, PagesHeight);
    for (ui::TabSheet* page : frame.TePageControl1.pages()) {
        page->setGeometry(0, 0, PageClientWidth, PageClientHeight);
    }
    frame.TeMemo1.setGeometry(0, LogTop, width, LogHeight);
    frame.TeMemo2.setGeometry(0, LogTop, width, LogHeight);
    frame.StatusBar1.setGeometry(0, ui::WindowFrame::ClientHeight - StatusBarHeight, width,
                                 StatusBarHeight);
}

} // namespace tarem::app
