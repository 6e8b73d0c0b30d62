#include "platform/qt_serial_port.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <unistd.h>

namespace tarem::qt {

namespace {

// Long enough for the longest bootloader frame at 1200 baud.
constexpr int WriteTimeoutMs = 6000;

// The device file of a port name: a path stays, a system name (ttyUSB0) lies in /dev.
QByteArray devicePath(const std::string& name) {
    const QByteArray n = QByteArray::fromStdString(name);
    return n.startsWith('/') || n.startsWith("./") || n.startsWith("../") ? n : "/dev/" + n;
}

// Why Qt SerialPort refused to open the port. Another program holding it (its lock file
// taken, or the device opened exclusively) is a permission error too, but one on a device
// the user may read and write.
link::SerialPort::OpenFailure openFailureOf(QSerialPort::SerialPortError error,
                                            const std::string& name) {
    using Failure = link::SerialPort::OpenFailure;
    if (error != QSerialPort::PermissionError) {
        return Failure::Other;
    }
    return ::access(devicePath(name).constData(), R_OK | W_OK) == 0 ? Failure::Busy
                                                                    : Failure::NoPermission;
}

} // namespace

QtSerialPort::QtSerialPort() {
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { onReadyRead(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialPort::~QtSerialPort() {
    close();
}

bool QtSerialPort::fail() {
    error_ = port_.errorString().toStdString();
    openFailure_ = openFailureOf(port_.error(), name_);
    port_.close();
    opening_ = false;
    return false;
}

bool QtSerialPort::open() {
    if (port_.isOpen()) {
        return true;
    }
    opening_ = true;
    openFailure_ = OpenFailure::None;
    pending_.clear();
    port_.setPortName(QString::fromStdString(name_));
    if (!port_.setBaudRate(static_cast<qint32>(baud_)) || !port_.setDataBits(QSerialPort::Data8) ||
        !port_.setParity(QSerialPort::NoParity) || !port_.setStopBits(QSerialPort::OneStop) ||
        !port_.setFlowControl(QSerialPort::NoFlowControl) || !port_.open(QIODevice::ReadWrite)) {
        return fail();
    }
    // Devices without modem lines (a pty, some USB adapters) refuse these: harmless.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    // A closed port reads nothing: drop what came while it was closed (a pty whose far
    // end stays open keeps it, a late answer to an exchange that has ended).
    port_.clear(QSerialPort::Input);
    port_.clearError();
    opening_ = false;
    return true;
}

void QtSerialPort::close() {
    silence_.stop();
    pending_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
}

bool QtSerialPort::write(std::span<const std::uint8_t> bytes) {
    if (!port_.isOpen()) {
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (port_.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        error_ = port_.errorString().toStdString();
        return false;
    }
    while (port_.isOpen() && port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(WriteTimeoutMs)) {
            error_ = port_.errorString().toStdString();
            return false;
        }
    }
    return port_.isOpen();
}

bool QtSerialPort::clearInput() {
    if (!port_.isOpen()) {
        silence_.stop();
        pending_.clear();
        return false;
    }
    if (pending_.isEmpty() || receiver_ == nullptr) {
        silence_.stop();
        pending_.clear();
        return port_.clear(QSerialPort::Input);
    }
    // A read has begun: it takes every byte that has come, up to its length, and ends by
    // its own silence; only what lies beyond it is purged.
    pending_.append(port_.readAll());
    const auto limit = static_cast<qsizetype>(receiver_->readLength());
    if (pending_.size() > limit) {
        pending_.truncate(limit);
    }
    return true;
}

std::vector<std::uint8_t> QtSerialPort::takeWaitingBytes() {
    if (port_.isOpen()) {
        pending_.append(port_.readAll());
    }
    std::vector<std::uint8_t> bytes(pending_.cbegin(), pending_.cend());
    pending_.clear();
    silence_.stop();
    return bytes;
}

bool QtSerialPort::setBaudRate(std::uint32_t baud) {
    baud_ = baud;
    if (port_.isOpen() && !port_.setBaudRate(static_cast<qint32>(baud))) {
        error_ = port_.errorString().toStdString();
        return false;
    }
    return true;
}

void QtSerialPort::setPortName(const std::string& name) {
    if (name == name_) {
        return; // the port in use: reopening it would drop an answer coming in
    }
    name_ = name;
    if (port_.isOpen()) {
        close();
        open();
    }
}

void QtSerialPort::onReadyRead() {
    pending_.append(port_.readAll());
    if (pending_.isEmpty()) {
        return;
    }
    silence_.start(SilenceMs);
    deliver(false);
}

void QtSerialPort::deliver(bool silent) {
    while (!pending_.isEmpty() && receiver_ != nullptr) {
        const std::size_t limit = receiver_->readLength();
        const auto available = static_cast<std::size_t>(pending_.size());
        const auto* data = reinterpret_cast<const std::uint8_t*>(pending_.constData());
        const bool ended = available >= limit || silent || endsEarly(std::span(data, available));
        if (limit == 0 || !ended) {
            return;
        }
        const std::size_t n = std::min(available, limit);
        const std::vector<std::uint8_t> bytes(pending_.cbegin(),
                                              pending_.cbegin() + static_cast<qsizetype>(n));
        pending_.remove(0, static_cast<qsizetype>(n));
        // What stays behind forms the next read, ended by its own silence.
        silent = false;
        if (pending_.isEmpty()) {
            silence_.stop();
        } else {
            silence_.start(SilenceMs);
        }
        receiver_->onReadComplete({bytes});
    }
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    if (opening_ || (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)) {
        return;
    }
    // The device is gone; left open, the error would repeat for ever.
    error_ = port_.errorString().toStdString();
    close();
}

} // namespace tarem::qt
