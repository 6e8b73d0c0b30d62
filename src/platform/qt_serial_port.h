#pragma once

#include "link/read_assembler.h"
#include "link/serial_port.h"
#include "platform/precise_timer.h"

#include <QByteArray>
#include <QSerialPort>

#include <string>
#include <vector>

namespace tarem::qt {

// The serial port on Qt SerialPort: 8N1, no flow control, DTR and RTS low.
//
// Reception: every readyRead feeds the bytes to the port's ReadAssembler, which frames the
// reads; its silence timer is a PreciseTimer. Before a request is written, every byte the
// system already holds is taken in, so that a read begun before the request counts as
// stale; bytes that come while the request is being written are taken in after it.
// Emptying the input spares a read that has begun and the echo awaited; anything else the
// system holds is purged. Bytes that arrive while the port is closed are lost. A device that
// fails while open (unplugged adapter, closed far end of a pty) is closed at once, so the
// exchange in progress ends by its time-out.
class QtSerialPort final : public link::SerialPort, private link::ReadAssembler::SilenceTimer {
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
    bool setBaudRate(std::uint32_t baud) override;
    std::uint32_t baudRate() const override { return baud_; }
    void setPortName(const std::string& name) override;
    std::string portName() const override { return name_; }
    std::string errorString() const override { return error_; }
    OpenFailure openFailure() const override { return openFailure_; }
    std::string holder() const override { return holder_; }

private:
    // --- ReadAssembler::SilenceTimer ---
    void start(int ms) override { silence_.start(ms); }
    void stop() override { silence_.stop(); }

    void onReadyRead();
    // Feeds the assembler every byte the system holds for the port. Qt reads the device only
    // when the event loop reports it readable, so bytes may wait there unread.
    void takeHeldBytes();
    void onError(QSerialPort::SerialPortError error);
    bool fail();

    QSerialPort port_;
    PreciseTimer silence_{[this] { input().silenceEnded(); }};
    // A request is being written: what arrives meanwhile is taken in after it.
    bool writing_ = false;
    std::string name_ = "COM1";
    std::uint32_t baud_ = 9600;
    std::string error_;
    bool opening_ = false;
    OpenFailure openFailure_ = OpenFailure::None;
    std::string holder_;
};

} // namespace tarem::qt
