#pragma once

#include "link/serial_port.h"
#include "platform/precise_timer.h"

#include <QByteArray>
#include <QSerialPort>

#include <string>
#include <vector>

namespace tarem::qt {

// The serial port on Qt SerialPort: 8N1, no flow control, DTR and RTS low.
//
// Reception: bytes accumulate as they arrive; a read completes when the receiver's read
// length has arrived, or when the line has been silent for 200 ms after the last byte
// (a timer restarted on every arrival), or with fast framing as soon as the receiver calls
// the bytes a complete answer. Bytes beyond the read length stay for the next
// read. Emptying the input spares a read that has begun: an answer that came after its
// exchange timed out is still handed over when its silence ends, after the next request
// has gone out. Bytes that arrive while the port is closed are lost. A device that fails while
// open (unplugged adapter, closed far end of a pty) is closed at once, so the exchange in
// progress ends by its time-out.
class QtSerialPort final : public link::SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    bool open() override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    bool write(std::span<const std::uint8_t> bytes) override;
    bool clearInput() override;
    std::vector<std::uint8_t> takeWaitingBytes() override;
    bool readBegun() const override {
        return !pending_.isEmpty() || (port_.isOpen() && port_.bytesAvailable() > 0);
    }
    bool setBaudRate(std::uint32_t baud) override;
    std::uint32_t baudRate() const override { return baud_; }
    void setPortName(const std::string& name) override;
    std::string portName() const override { return name_; }
    std::string errorString() const override { return error_; }
    OpenFailure openFailure() const override { return openFailure_; }

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    // Hands over every complete read that the pending bytes hold; `silent` when the line
    // has been quiet long enough to end a shorter one.
    void deliver(bool silent);
    bool fail();

    QSerialPort port_;
    PreciseTimer silence_{[this] { deliver(true); }};
    QByteArray pending_;
    std::string name_ = "COM1";
    std::uint32_t baud_ = 9600;
    std::string error_;
    bool opening_ = false;
    OpenFailure openFailure_ = OpenFailure::None;
};

} // namespace tarem::qt
