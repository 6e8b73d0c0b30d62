/*
 * Simulates a serial line to a PanelSimulator on the event loop's clock. write logs the request,
 * takes the next queued fault and scripted answer, echoes the request if echo is on, and schedules
 * requestArrived for when the last request byte is on the line. requestArrived picks the answer
 * (scripted, exception or the panel's own), applies the fault and hands it to sendToPort, which
 * schedules one byteArrived per byte. Every scheduled callback is kept in pending_ so the
 * destructor can cancel those that have not run.
 */
#include "sim/simulated_line.h"

#include "sim/rtu_frame.h"

#include <algorithm>
#include <utility>

namespace tarem::sim {

SimulatedLine::SimulatedLine(ui::EventLoop& loop, PanelSimulator& panel, std::string name)
    : loop_(loop), panel_(panel), name_(std::move(name)) {
    // The assembler times its silence on silence_, a member of this object; the destructor unhooks
    // it before silence_ is destroyed.
    input().setSilenceTimer(&silence_);
}

SimulatedLine::~SimulatedLine() {
    // Pending callbacks capture this, so any still on the loop must be cancelled before the object
    // goes.
    for (const auto& [id, handle] : pending_) {
        loop_.cancel(handle);
    }
    input().setSilenceTimer(nullptr);
}

std::int64_t SimulatedLine::lineTimeMs(std::size_t bytes, std::uint32_t baud) {
    constexpr std::int64_t BitsPerByte = 10;
    const auto bitMs = static_cast<std::int64_t>(bytes) * BitsPerByte * 1000;
    // Rounds up: one byte at 9600 baud is 10000 / 9600 ms, giving 2 rather than 1.
    return (bitMs + baud - 1) / baud;
}

void SimulatedLine::after(std::int64_t delayMs, std::function<void()> fn) {
    const std::uint64_t id = nextPending_++;
    // The callback drops its own entry before running fn, so pending_ holds only callbacks that
    // have not run, even when fn schedules more.
    pending_[id] = loop_.schedule(static_cast<int>(delayMs), [this, id, fn = std::move(fn)] {
        pending_.erase(id);
        fn();
    });
}

void SimulatedLine::queueFault(Fault fault) {
    faults_.push_back(fault);
}

void SimulatedLine::queueAnswer(std::vector<std::uint8_t> bytes) {
    scripted_.push_back(std::move(bytes));
}

bool SimulatedLine::open() {
    openFailure_ = OpenFailure::None;
    if (failOpen_) {
        openFailure_ = OpenFailure::Other;
        error_ = "No such file or directory";
        return false;
    }
    // Busy only blocks a fresh open; a port that is already open stays open.
    if (busy_ && !open_) {
        // Another program has the port: the one holding it is not this one.
        openFailure_ = OpenFailure::Busy;
        error_ = "Permission error while locking the device";
        return false;
    }
    // Reopening an open port keeps what its assembler has received; only a fresh open resets it.
    if (!open_) {
        input().reset();
    }
    open_ = true;
    return true;
}

void SimulatedLine::close() {
    open_ = false;
    input().reset();
}

bool SimulatedLine::setBaudRate(std::uint32_t baud) {
    baud_ = baud;
    return true;
}

void SimulatedLine::setPortName(const std::string& name) {
    if (name == name_) {
        return; // the port in use stays open with what it has received
    }
    const bool wasOpen = open_;
    close();
    name_ = name;
    if (wasOpen) {
        open();
    }
}

bool SimulatedLine::write(std::span<const std::uint8_t> bytes) {
    if (!open_ || failWrite_) {
        error_ = open_ ? "Input/output error" : "Port not open";
        return false;
    }
    // Logged before any fault is taken, so a request that gets NoAnswer still shows in requests().
    // Each write uses up one queued fault and one scripted answer, whether or not they apply.
    requests_.push_back({loop_.nowMs(), {bytes.begin(), bytes.end()}, baud_});
    std::optional<Fault> fault;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    std::optional<std::vector<std::uint8_t>> scripted;
    if (!scripted_.empty()) {
        scripted = std::move(scripted_.front());
        scripted_.pop_front();
    }
    // What is on the line: the request, unless another sender garbles it.
    std::vector<std::uint8_t> sent(bytes.begin(), bytes.end());
    // A collisionAt past the end of the request leaves it intact; the assembler is always told of
    // the unaltered bytes.
    if (fault == Fault::EchoCollision && collisionAt < sent.size()) {
        sent[collisionAt] ^= 0xFF;
    }
    input().requestWritten(bytes);
    if (echo_) {
        sendToPort(sent, baud_, 0);
    }
    // The baud rate is captured now, so a later change does not alter this request. Eight bytes at
    // 9600 baud reach the panel 9 ms after the write (80000 / 9600, rounded up).
    after(lineTimeMs(bytes.size(), baud_),
          [this, request = std::move(sent), baud = baud_, fault, scripted]() mutable {
              requestArrived(std::move(request), baud, fault, std::move(scripted));
          });
    return true;
}

void SimulatedLine::requestArrived(std::vector<std::uint8_t> request, std::uint32_t baud,
                                   std::optional<Fault> fault,
                                   std::optional<std::vector<std::uint8_t>> scripted) {
    if (fault == Fault::NoAnswer) {
        return;
    }
    std::vector<std::uint8_t> answer;
    if (scripted) {
        answer = std::move(*scripted);
    } else if (baud != panel_.baudRate()) {
        return;
    } else if (fault == Fault::ExceptionAnswer) {
        // Only a request addressed to this panel gets an exception answer, built from its address
        // and function bytes.
        if (request.size() >= 2 && request[0] == panel_.address()) {
            answer = rtu::exceptionAnswer(request[0], request[1], exceptionCode);
        }
    } else {
        answer = panel_.process(request, loop_.nowMs());
    }
    // An empty answer means no reply, and no fault is applied.
    if (answer.empty()) {
        return;
    }
    std::int64_t delay = turnaroundMs;
    std::optional<std::size_t> pauseAfter;
    // With no fault, value_or gives NoAnswer, which has no case here, so the answer goes out
    // unchanged.
    switch (fault.value_or(Fault::NoAnswer)) {
    case Fault::StrayLeadingBytes:
        answer.insert(answer.begin(), strayBytes.begin(), strayBytes.end());
        break;
    case Fault::BadCrc:
        answer.back() ^= 0xFF;
        break;
    case Fault::SplitAnswer:
        pauseAfter = splitAt;
        break;
    case Fault::LateAnswer:
        delay = lateTurnaroundMs;
        break;
    default:
        break;
    }
    // The second copy starts duplicateDelayMs after the first: with defaults the copies start at 5
    // and 55 ms.
    const int copies = fault == Fault::DuplicateAnswer ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        sendToPort(answer, baud, delay + copy * static_cast<std::int64_t>(duplicateDelayMs),
                   pauseAfter, splitPauseMs);
    }
}

void SimulatedLine::sendToPort(const std::vector<std::uint8_t>& bytes, std::uint32_t baud,
                               std::int64_t startMs, std::optional<std::size_t> pauseAfter,
                               int pauseMs) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Byte i arrives at startMs plus the line time of i + 1 bytes. With splitAt 4, bytes 0 to
        // 3 come on time and bytes from index 4 on come 250 ms later.
        const std::int64_t at =
            startMs + lineTimeMs(i + 1, baud) + (pauseAfter && i >= *pauseAfter ? pauseMs : 0);
        after(at, [this, byte = bytes[i], baud] { byteArrived(byte, baud); });
    }
}

void SimulatedLine::byteArrived(std::uint8_t byte, std::uint32_t baud) {
    // Checked on arrival, not when sent: closing the port or changing its baud rate while bytes
    // are on the way loses them.
    if (!open_ || baud != baud_) {
        return;
    }
    input().bytesArrived(std::span(&byte, 1));
}

} // namespace tarem::sim
