#pragma once

#include "bench/usage.h"
#include "link/serial_port.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace tarem::bench {

// Passes everything to the real port and notes when it was opened, when each request was
// written and when each read completed, so that the spacing of the requests can be compared
// with the waits the link must keep, and the difference split up. It also sums the CPU time
// the port spends opening and closing the device (the serial driver's lock file and line
// set-up), which every exchange pays because the port is closed between exchanges.
class TimedPort final : public link::SerialPort, private link::SerialPort::Receiver {
public:
    using Clock = std::chrono::steady_clock;

    explicit TimedPort(link::SerialPort& inner) : inner_(inner) { inner_.setReceiver(this); }
    ~TimedPort() override { inner_.setReceiver(nullptr); }
    TimedPort(const TimedPort&) = delete;
    TimedPort& operator=(const TimedPort&) = delete;

    enum class Event { Open, WriteStart, WriteEnd, Read };
    struct Note {
        Event event;
        Clock::time_point time;
    };
    // When each request was written, in order, and how many bytes it had.
    const std::vector<Clock::time_point>& writes() const { return writes_; }
    const std::vector<std::size_t>& writeSizes() const { return writeSizes_; }
    // Every open of a closed port, write and completed read, in order.
    const std::vector<Note>& notes() const { return notes_; }

    // CPU time spent in opening a closed port and in closing an open one.
    double openCloseCpuMs() const { return openCloseCpuMs_; }

    bool open() override {
        if (inner_.isOpen()) {
            return inner_.open();
        }
        notes_.push_back({Event::Open, Clock::now()});
        const double cpu0 = ThreadCpuMs();
        const bool ok = inner_.open();
        openCloseCpuMs_ += ThreadCpuMs() - cpu0;
        return ok;
    }
    void close() override {
        const double cpu0 = ThreadCpuMs();
        inner_.close();
        openCloseCpuMs_ += ThreadCpuMs() - cpu0;
    }
    bool isOpen() const override { return inner_.isOpen(); }
    bool write(std::span<const std::uint8_t> bytes) override {
        writes_.push_back(Clock::now());
        writeSizes_.push_back(bytes.size());
        notes_.push_back({Event::WriteStart, writes_.back()});
        const bool ok = inner_.write(bytes);
        notes_.push_back({Event::WriteEnd, Clock::now()});
        return ok;
    }
    bool clearInput() override { return inner_.clearInput(); }
    std::vector<std::uint8_t> takeWaitingBytes() override { return inner_.takeWaitingBytes(); }
    bool readBegun() const override { return inner_.readBegun(); }
    bool setBaudRate(std::uint32_t baud) override { return inner_.setBaudRate(baud); }
    std::uint32_t baudRate() const override { return inner_.baudRate(); }
    void setPortName(const std::string& name) override { inner_.setPortName(name); }
    std::string portName() const override { return inner_.portName(); }
    std::string errorString() const override { return inner_.errorString(); }

private:
    std::size_t readLength() const override {
        return receiver() != nullptr ? receiver()->readLength() : 0;
    }
    void onReadComplete(const link::CompletedRead& read) override {
        notes_.push_back({Event::Read, Clock::now()});
        if (receiver() != nullptr) {
            receiver()->onReadComplete(read);
        }
    }
    bool answerComplete(std::span<const std::uint8_t> bytes) const override {
        return receiver() != nullptr && receiver()->answerComplete(bytes);
    }

    link::SerialPort& inner_;
    std::vector<Clock::time_point> writes_;
    std::vector<std::size_t> writeSizes_;
    std::vector<Note> notes_;
    double openCloseCpuMs_ = 0;
};

} // namespace tarem::bench
