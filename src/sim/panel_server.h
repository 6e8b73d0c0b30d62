#pragma once

#include "sim/options.h"
#include "sim/panel_simulator.h"
#include "sim/posix_event_loop.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarem::sim {

struct ServerSettings {
    int turnaroundMs = 5;
    LineFault fault = LineFault::None;
    int faultEvery = 1;
    // On a real serial device the line speed follows the panel's baud rate; a
    // pseudo-terminal has no line speed.
    bool followBaud = false;
    bool verbose = false;
    // Where to write the image the bootloader assembled, once it takes the finish frame.
    std::optional<std::string> imageOut;
    // A packed image file to compare the assembled image with.
    std::optional<std::string> expectImage;
    // Every byte read is written straight back, as a 2-wire RS-485 adapter hears the
    // master's own transmission: the master reads its request before the answer.
    bool echo = false;
};

// Serves a PanelSimulator on an open, non-blocking port descriptor: collects the request
// bytes into frames, ended by a complete frame or by a silence of 3.5 characters, and
// writes the answer after the turnaround (with the echo on, after the request's own bytes).
class PanelServer {
public:
    PanelServer(PosixEventLoop& loop, PanelSimulator& panel, int fd, ServerSettings settings);
    ~PanelServer();
    PanelServer(const PanelServer&) = delete;
    PanelServer& operator=(const PanelServer&) = delete;

    // The port failed (a device that has gone); the loop has been told to quit.
    bool failed() const { return failed_; }

    // Whether bytes form a whole frame already, so no silence need be waited for.
    static bool isCompleteFrame(std::span<const std::uint8_t> bytes, bool bootloader);
    // Silence that ends a frame at baud: 3.5 characters, at least 3 ms.
    static int frameGapMs(std::uint32_t baud);

private:
    void onReadable();
    void endFrame();
    void send(std::vector<std::uint8_t> answer, LineFault fault);
    void write(std::span<const std::uint8_t> bytes);
    void echo(std::span<const std::uint8_t> bytes);
    void followBaud();
    void reportImage();

    PosixEventLoop& loop_;
    PanelSimulator& panel_;
    int fd_;
    ServerSettings settings_;
    std::uint32_t lineBaud_;
    std::vector<std::uint8_t> frame_;
    std::optional<ui::EventLoop::Handle> gap_;
    std::uint64_t addressedRequests_ = 0;
    bool failed_ = false;
};

} // namespace tarem::sim
