#pragma once

#include "link/connection_settings.h"
#include "link/link.h"
#include "ui/window_frame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tarem::search {

// Request kind of a search probe (register 0, quantity 1, to the probed address).
inline constexpr std::uint8_t ProbeKind = 254;
// The last valid MODBUS slave address: the scan ends when its probe fails.
inline constexpr std::uint8_t LastAddress = 247;

inline constexpr std::string_view FoundModel22 = "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ ";
inline constexpr std::string_view FoundModel23 =
    "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И-01 V2> ПО АДРЕСУ ";
inline constexpr std::string_view NotFound = "   : ПРИБОР <ТАРЕМ-16И> НЕ ОБНАРУЖЕН...";

// The menu "Search": "Start"/"Stop" scans addresses 1 to 247 for a panel, one probe of
// register 0 (the model code) each, and the "Delay" items choose how long each probe
// waits for its answer.
class DeviceSearch {
public:
    struct DelayItem {
        ui::MenuItem ui::WindowFrame::*item;
        std::uint16_t delayMs;
    };
    static constexpr std::array<DelayItem, 6> DelayItems{{
        {&ui::WindowFrame::CustomItem7, 100},
        {&ui::WindowFrame::CustomItem8, 150},
        {&ui::WindowFrame::CustomItem9, 200},
        {&ui::WindowFrame::CustomItem10, 250},
        {&ui::WindowFrame::CustomItem11, 300},
        {&ui::WindowFrame::CustomItem12, 350},
    }};

    // Attaches the menu handlers and registers the step, the decoder, the failure
    // handler and the end routine with the link.
    DeviceSearch(ui::WindowFrame& frame, link::Link& link, link::ConnectionSettings& connection);
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;

    // Gives the keyboard focus to the menu bar; set by the window.
    std::function<void()> focusMenuBar;

    // A panel the scan found.
    struct FoundPanel {
        std::uint8_t address;
        std::uint16_t model; // 22: 16 loops, 23: 8 loops
        bool sixteenLoops() const { return model == 22; }
    };
    // Whether the scan goes on after a panel to the last address, to find every panel on
    // the bus (the command line's choice; the window's scan ends at the first).
    bool findAll = false;
    // The panels the current or last scan found, in address order.
    const std::vector<FoundPanel>& found() const { return found_; }

    // "Start" starts the scan; while it runs the item reads "Stop" and stops it.
    void CustomItem5Click(ui::Object& sender);
    // A "Delay" item: checks itself, unchecks the others, sets SearchDelay.
    void DelayItemClick(ui::Object& sender);
    // The sequencer's step: the next address is probed.
    void ProbeStep();
    // The answer to a probe: 22 or 23 in register 0 is a panel.
    std::uint8_t DecodeProbe(const link::Answer& answer);
    // A probe without a valid answer: only the last address ends the scan.
    void ProbeFailed();
    // An answer whose read has begun is waited for this long: the rest of it (at most six
    // bytes of a probe's answer, 50 ms at 1200 baud) and the silence that ends it.
    static constexpr int AnswerRestMs = 60;
    static constexpr int AnswerWaitMs = link::SerialPort::SilenceMs + AnswerRestMs;

private:
    void start();
    // Undoes what the scan changed in the window, at every kind of end.
    void restoreWindow();
    // The end of a scan that found no panel: the last address is taken, the port closed.
    void notFound();

    ui::WindowFrame& frame_;
    link::Link& link_;
    link::ConnectionSettings& connection_;
    // The probe timed out while an answer was coming in: the next step waits for that
    // answer instead of probing the next address.
    bool holdForAnswer_ = false;
    // The current address has had that wait already.
    bool waitedHere_ = false;
    std::vector<FoundPanel> found_;
};

} // namespace tarem::search
