#include "platform/qt_serial_port.h"

#include <QFile>

#include <array>
#include <vector>

#include <poll.h>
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

// Who holds the port by its lock file: Qt SerialPort's (the PID, then the program's name)
// or a UUCP-style one of another program (the PID alone, whose name /proc gives).
std::string lockHolder(const std::string& name) {
    QByteArray device = devicePath(name);
    if (device.startsWith("/dev/")) {
        device.remove(0, 5);
    }
    device.replace('/', '_');
    static constexpr std::array<const char*, 7> LockFolders{
        "/var/lock",       "/run/lock", "/etc/locks", "/var/spool/locks",
        "/var/spool/uucp", "/tmp",      "/var/tmp"};
    constexpr qint64 MaxLockFile = 4096;
    for (const char* folder : LockFolders) {
        QFile lock(QByteArray(folder) + "/LCK.." + device);
        if (!lock.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = lock.read(MaxLockFile).split('\n');
        bool isNumber = false;
        const qint64 pid = lines.value(0).trimmed().toLongLong(&isNumber);
        if (!isNumber || pid <= 0) {
            return {};
        }
        QByteArray program = lines.value(1).trimmed();
        if (program.isEmpty()) {
            QFile comm("/proc/" + QByteArray::number(pid) + "/comm");
            if (comm.open(QIODevice::ReadOnly)) {
                program = comm.read(MaxLockFile).trimmed();
            }
        }
        const std::string id = "PID " + std::to_string(pid);
        return program.isEmpty() ? id : program.toStdString() + ", " + id;
    }
    return {};
}

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace

QtSerialPort::QtSerialPort() {
    input().setSilenceTimer(this);
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { onReadyRead(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialPort::~QtSerialPort() {
    close();
    input().setSilenceTimer(nullptr);
}

bool QtSerialPort::fail() {
    error_ = port_.errorString().toStdString();
    openFailure_ = openFailureOf(port_.error(), name_);
    holder_ = openFailure_ == OpenFailure::Busy ? lockHolder(name_) : std::string();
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
    holder_.clear();
    input().reset();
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
    input().reset();
    if (port_.isOpen()) {
        port_.close();
    }
}

bool QtSerialPort::write(std::span<const std::uint8_t> bytes) {
    if (!port_.isOpen()) {
        return false;
    }
    // What came before the request is counted as before it.
    takeHeldBytes();
    if (!port_.isOpen()) {
        return false;
    }
    writing_ = true;
    const auto size = static_cast<qint64>(bytes.size());
    bool ok = port_.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
    while (ok && port_.isOpen() && port_.bytesToWrite() > 0) {
        ok = port_.waitForBytesWritten(WriteTimeoutMs);
    }
    writing_ = false;
    if (!ok) {
        error_ = port_.errorString().toStdString();
    }
    ok = ok && port_.isOpen();
    if (ok) {
        input().requestWritten(bytes);
    }
    if (port_.isOpen()) {
        input().bytesArrived(bytesOf(port_.readAll()));
    }
    return ok;
}

void QtSerialPort::takeHeldBytes() {
    pollfd device{static_cast<int>(port_.handle()), POLLIN, 0};
    if (::poll(&device, 1, 0) > 0 && (device.revents & POLLIN) != 0) {
        // Reads what the device holds; its readyRead feeds the assembler.
        static_cast<void>(port_.waitForReadyRead(0));
    }
    if (port_.isOpen()) {
        input().bytesArrived(bytesOf(port_.readAll()));
    }
}

bool QtSerialPort::clearInput() {
    if (!port_.isOpen()) {
        input().reset();
        return false;
    }
    // A read that has begun, or the echo awaited, takes what Qt has read; whatever else the
    // system holds is purged.
    if (input().clearInput(bytesOf(port_.readAll()))) {
        return port_.clear(QSerialPort::Input);
    }
    return true;
}

std::vector<std::uint8_t> QtSerialPort::takeWaitingBytes() {
    if (!port_.isOpen()) {
        return input().takeWaitingBytes();
    }
    return input().takeWaitingBytes(bytesOf(port_.readAll()));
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
    if (writing_) {
        return; // taken in once the request is written
    }
    input().bytesArrived(bytesOf(port_.readAll()));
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
