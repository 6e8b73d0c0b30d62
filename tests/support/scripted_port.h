#pragma once

#include "link/serial_port.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarem::test {

// A serial port double whose answers the test hands over by itself: it records what was
// written, can refuse to open or write, and delivers completed reads on demand.
class ScriptedPort final : public link::SerialPort {
public:
    bool failOpen = false;
    bool failWrite = false;
    std::vector<std::vector<std::uint8_t>> written;
    int openCount = 0;
    int closeCount = 0;
    int clearCount = 0;
    // Bytes the port held from before a request: completed as a read when the next request
    // is written, as a real port reads in what it holds first.
    std::vector<std::uint8_t> heldBeforeWrite;

    bool open() override {
        if (failOpen) {
            return false;
        }
        if (!open_) {
            ++openCount;
        }
        open_ = true;
        return true;
    }
    void close() override {
        if (open_) {
            ++closeCount;
        }
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    bool write(std::span<const std::uint8_t> bytes) override {
        if (failWrite || !open_) {
            return false;
        }
        if (!heldBeforeWrite.empty()) {
            deliver(std::exchange(heldBeforeWrite, {}));
        }
        written.emplace_back(bytes.begin(), bytes.end());
        return true;
    }
    bool clearInput() override {
        ++clearCount;
        return open_;
    }
    bool setBaudRate(std::uint32_t baud) override {
        baud_ = baud;
        return true;
    }
    std::uint32_t baudRate() const override { return baud_; }
    void setPortName(const std::string& name) override { name_ = name; }
    std::string portName() const override { return name_; }
    std::string errorString() const override { return failOpen ? "No such file or directory" : ""; }

    // Hands a completed read to the link, cut to the read length as a real port does.
    void deliver(std::vector<std::uint8_t> bytes) {
        if (receiver() == nullptr) {
            return;
        }
        bytes.resize(std::min(bytes.size(), receiver()->readLength()));
        receiver()->onReadComplete({bytes});
    }

private:
    bool open_ = false;
    std::uint32_t baud_ = 9600;
    std::string name_ = "COM1";
};

} // namespace tarem::test
