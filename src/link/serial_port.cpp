/*
 * Keeps the port's input handling in a ReadAssembler it owns. These methods forward the receiver,
 * fast framing and local echo settings and queries to it.
 */
#include "link/serial_port.h"

#include "link/read_assembler.h"

namespace tarem::link {

SerialPort::SerialPort() : input_(std::make_unique<ReadAssembler>()) {}

SerialPort::~SerialPort() = default;

// Returns whether the port is open. writeRequest treats false as a failed request.
bool SerialPort::clearInput() {
    input_->clearInput();
    return isOpen();
}

std::vector<std::uint8_t> SerialPort::takeWaitingBytes() {
    return input_->takeWaitingBytes();
}

bool SerialPort::readBegun() const {
    return input_->readBegun();
}

void SerialPort::setReceiver(Receiver* receiver) {
    input_->setReceiver(receiver);
}

SerialPort::Receiver* SerialPort::receiver() const {
    return input_->receiver();
}

void SerialPort::setFastFrames(bool on) {
    input_->setFastFrames(on);
}

bool SerialPort::fastFrames() const {
    return input_->fastFrames();
}

void SerialPort::setLocalEcho(bool on) {
    input_->setLocalEcho(on);
}

bool SerialPort::localEcho() const {
    return input_->localEcho();
}

} // namespace tarem::link
