#pragma once

#include "ui/window_frame.h"

namespace tarem::app {

// Client-area layout of the window's shared controls (866 x 710): a tool bar row with the
// progress bar and the sound-off button, the pages, the two logs on top of each other, and
// the status bar at the bottom.
namespace layout {
inline constexpr int ToolBarHeight = 32;
inline constexpr int PagesTop = ToolBarHeight;
inline constexpr int PagesHeight = 456;
// A page's client area inside the page control, below its tabs.
inline constexpr int PageClientWidth = 860;
inline constexpr int PageClientHeight = 424;
inline constexpr int LogTop = PagesTop + PagesHeight + 2;
inline constexpr int StatusBarHeight = 24;
inline constexpr int LogHeight = ui::WindowFrame::ClientHeight - StatusBarHeight - LogTop;
} // namespace layout

void LayOutFrame(ui::WindowFrame& frame);

} // namespace tarem::app
