#pragma once

#include "archive/archive_page.h"
#include "config/aspt_page.h"
#include "config/calibration_page.h"
#include "config/loop_page.h"
#include "config/parameters_page.h"
#include "firmware/firmware_upgrade.h"
#include "link/connection_settings.h"
#include "link/link.h"
#include "link/port_discovery.h"
#include "link/port_lister.h"
#include "link/serial_port.h"
#include "monitor/status_page.h"
#include "search/device_search.h"
#include "ui/event_loop.h"
#include "ui/services.h"
#include "ui/window_frame.h"

#include <functional>

namespace tarem::app {

// What the window asks of the platform.
struct Services {
    ui::Clock& clock;
    ui::Dialogs& dialogs;
    ui::FileSystem& files;
    link::PortLister& ports;
};

// The main window: the frame with its menus, logs and status bar, the link, and every
// page. Building it fires no handler and sends nothing; FormCreate then brings the window
// to its start state.
class TForm1 {
public:
    // The screen keeps this much of its height for the system's own bars.
    static constexpr int ScreenReserve = 25;

    TForm1(ui::EventLoop& loop, link::SerialPort& port, Services services);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    ui::WindowFrame frame;
    link::Link link;
    monitor::StatusPage status;
    config::ParametersPage parameters;
    link::PortDiscovery ports;
    link::ConnectionSettings connection;
    config::LoopPage loops;
    config::AsptPage aspt;
    config::CalibrationPage calibration;
    archive::ArchivePage archive;
    search::DeviceSearch search;
    firmware::FirmwareUpgrade firmware;

    // The width of the system's vertical scroll bar, set by the front end before FormCreate.
    int scrollBarWidth = 17;
    // What the window adds to its client area's height: title bar, borders and menu bar. Set
    // by the front end before FormCreate; the whole window must fit on the screen.
    int frameHeight = 0;
    // Gives the keyboard focus to the menu bar; set by the front end.
    std::function<void()> focusMenuBar;

    // The window's creation steps; screenHeight decides whether the window must scroll.
    void FormCreate(int screenHeight);
    // Each time the window becomes active: the menu bar takes the keyboard focus.
    void FormActivate();
    // A mouse press on the menu bar rebuilds the port list.
    void TeMenuBar1MouseDown();

    // Fits the window to a screen of the given height, as FormCreate does first; the front
    // end calls it again when it learns the real frameHeight only once the window is shown.
    void FitToScreen(int screenHeight);

    // The screen is too low for the window: its contents scroll.
    bool scrollable() const { return scrollable_; }
    // The outer size of the window, frameHeight included.
    int windowHeight() const { return height_; }
    int windowWidth() const { return width_; }

private:
    void applyBaudIndex();

    bool scrollable_ = false;
    int height_ = ui::WindowFrame::ClientHeight;
    int width_ = ui::WindowFrame::ClientWidth;
};

} // namespace tarem::app
