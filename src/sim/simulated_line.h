#pragma once

#include "link/read_assembler.h"
#include "link/serial_port.h"
#include "sim/panel_simulator.h"
#include "ui/event_loop.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarem::sim {

// A serial port wired to a PanelSimulator, in the event loop's time. Every byte takes
// 10 bits at the baud rate on the line; the panel answers turnaroundMs after the last byte
// of the request. Arriving bytes go to the port's ReadAssembler, which frames the reads
// exactly as on a real port, its silence timed on the loop. A port and panel at different
// baud rates garble the request, so the panel does not answer. A closed port reads nothing:
// bytes arriving while it is closed, or at another baud rate than the port's, are lost.
//
// With echo on (an RS-485 adapter on two wires hears its own transmission), every request
// written comes back to the port byte by byte while it is sent, before the panel's answer.
//
// Faults are set explicitly by a test and apply to the next request only, in the order
// they were queued.
class SimulatedLine final : public link::SerialPort {
public:
    SimulatedLine(ui::EventLoop& loop, PanelSimulator& panel, std::string name = "COM1");
    ~SimulatedLine() override;
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    struct Request {
        std::int64_t timeMs;
        std::vector<std::uint8_t> bytes;
        std::uint32_t baud;
    };
    // Every write, with the time it was written and the port's baud rate then.
    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    enum class Fault {
        None,              // nothing goes wrong: queued to let requests pass before a fault
        NoAnswer,          // the request is lost on the line: the panel neither acts nor answers
        StrayLeadingBytes, // strayBytes come before the answer
        BadCrc,            // the answer's last byte is corrupted
        SplitAnswer,       // the answer pauses splitPauseMs after splitAt bytes
        LateAnswer,        // the panel answers lateTurnaroundMs after the request
        ExceptionAnswer,   // the panel refuses with exceptionCode and does not act
        DuplicateAnswer,   // the answer comes a second time, duplicateDelayMs after the first
        EchoCollision,     // another sender garbles byte collisionAt of the request on the line:
                           // the panel hears a bad frame, and with echo on the echo comes back
                           // with that byte altered
    };
    void queueFault(Fault fault);
    // A raw answer for the next request, sent instead of the panel's (the panel does not
    // see that request), whatever the baud rates. A fault queued for the same request
    // applies to it; NoAnswer suppresses it.
    void queueAnswer(std::vector<std::uint8_t> bytes);
    // open() fails, as for a missing port.
    void setFailOpen(bool fail) { failOpen_ = fail; }
    // open() fails, as for a port another program holds.
    void setBusy(bool busy) { busy_ = busy; }
    // write() fails on an open port, as for a device that has gone.
    void setFailWrite(bool fail) { failWrite_ = fail; }
    // Every request comes back to the port as it is sent.
    void setEcho(bool on) { echo_ = on; }

    int turnaroundMs = 5;
    std::vector<std::uint8_t> strayBytes{0x00, 0xFF, 0x3C};
    std::size_t splitAt = 4;
    int splitPauseMs = 250;
    int lateTurnaroundMs = 4000;
    int duplicateDelayMs = 50;
    std::size_t collisionAt = 2;
    std::uint8_t exceptionCode = PanelSimulator::IllegalDataAddress;

    // Milliseconds that n bytes take on the line at baud, rounded up.
    static std::int64_t lineTimeMs(std::size_t bytes, std::uint32_t baud);

    // --- SerialPort ---
    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool write(std::span<const std::uint8_t> bytes) override;
    bool setBaudRate(std::uint32_t baud) override;
    std::uint32_t baudRate() const override { return baud_; }
    void setPortName(const std::string& name) override;
    std::string portName() const override { return name_; }
    std::string errorString() const override { return error_; }
    OpenFailure openFailure() const override { return openFailure_; }

private:
    void requestArrived(std::vector<std::uint8_t> request, std::uint32_t baud,
                        std::optional<Fault> fault,
                        std::optional<std::vector<std::uint8_t>> scripted);
    // Sends bytes to the port back to back from startMs on, each arriving when its last bit
    // has; with a pause, the bytes after the first pauseAfter come pauseMs later.
    void sendToPort(const std::vector<std::uint8_t>& bytes, std::uint32_t baud,
                    std::int64_t startMs, std::optional<std::size_t> pauseAfter = {},
                    int pauseMs = 0);
    void byteArrived(std::uint8_t byte, std::uint32_t baud);
    // Schedules fn on the loop; the destructor cancels whatever has not run.
    void after(std::int64_t delayMs, std::function<void()> fn);

    ui::EventLoop& loop_;
    PanelSimulator& panel_;
    std::string name_;
    std::string error_;
    std::uint32_t baud_ = 9600;
    bool open_ = false;
    bool failOpen_ = false;
    bool busy_ = false;
    OpenFailure openFailure_ = OpenFailure::None;
    bool failWrite_ = false;
    bool echo_ = false;
    std::vector<Request> requests_;
    std::deque<Fault> faults_;
    std::deque<std::vector<std::uint8_t>> scripted_;
    link::LoopSilenceTimer silence_{loop_, [this] { input().silenceEnded(); }};
    std::map<std::uint64_t, ui::EventLoop::Handle> pending_;
    std::uint64_t nextPending_ = 0;
};

} // namespace tarem::sim
