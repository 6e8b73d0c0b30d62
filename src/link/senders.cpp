#include "link/crc16.h"
#include "link/link.h"

#include <algorithm>
#include <array>

namespace tarem::link {

namespace {

constexpr int ExtendedReadMs = 6000;
constexpr int ExtendedWriteMs = 4000;

// Address, function, two 16-bit words high byte first, CRC low byte first.
std::array<std::uint8_t, 8> buildFrame(std::uint8_t address, std::uint8_t function, std::uint16_t a,
                                       std::uint16_t b) {
    std::array<std::uint8_t, 8> f{address,
                                  function,
                                  static_cast<std::uint8_t>(a >> 8U),
                                  static_cast<std::uint8_t>(a & 0xFFU),
                                  static_cast<std::uint8_t>(b >> 8U),
                                  static_cast<std::uint8_t>(b & 0xFFU),
                                  0,
                                  0};
    PutCrc(f);
    return f;
}

} // namespace

std::uint16_t Link::ResponseTimeout(std::uint8_t baudIndex) {
    static constexpr std::array<std::uint16_t, 3> slowRates{3000, 1500, 700};
    return baudIndex < slowRates.size() ? slowRates[baudIndex] : 500;
}

bool Link::writeRequest(std::span<const std::uint8_t> frame, bool emptyInput, bool closeOnError) {
    std::copy(frame.begin(), frame.end(), state.FrameBuffer.begin());
    lastRequest_.assign(frame.begin(), frame.end());
    echoHeard_ = false;
    echoCollision_ = false;
    const bool opened = port_.open();
    if (!opened && waitForBusyPort()) {
        return false;
    }
    log.beginRequest(frame);
    notifyRequestLogged();
    // A read the port completes while it writes (bytes it held from before the request)
    // is the previous request's answer, whatever its flags say.
    writing_ = true;
    bool ok = opened && port_.write(frame);
    writing_ = false;
    if (ok && emptyInput) {
        ok = port_.clearInput();
    }
    if (!ok) {
        if (closeOnError) {
            port_.close();
        }
        ExchangeResult result;
        result.end = ExchangeEnd::PortError;
        result.portReason = port_.errorString();
        result.openFailure = opened ? SerialPort::OpenFailure::None : port_.openFailure();
        if (result.openFailure == SerialPort::OpenFailure::Busy) {
            result.portHolder = port_.holder();
        }
        log.portOpenError(port_.portName(), result.portReason, result.openFailure,
                          result.portHolder);
        sendFailed_ = true;
        // No exchange follows that would clear the guard; unless an earlier answer is still
        // awaited, the controls must not stay deaf to the user.
        if (!Timer_Rx.running()) {
            state.ControlUpdateGuard = 0;
        }
        notifyExchangeEnded(result);
    }
    return ok;
}

bool Link::waitForBusyPort() {
    if (!inStep_ || port_.openFailure() != SerialPort::OpenFailure::Busy) {
        return false;
    }
    const std::int64_t now = loop_.nowMs();
    if (!busySinceMs_) {
        busySinceMs_ = now;
    }
    if (now - *busySinceMs_ >= BusyPortRetryMs) {
        return false;
    }
    portBusy_ = true;
    if (!Timer_Rx.running()) {
        state.ControlUpdateGuard = 0;
    }
    return true;
}

void Link::startResponseTimer(int timeoutMs, int extendedMs) {
    if (ExtendedWait && ExtendedWait()) {
        timeoutMs += extendedMs;
    }
    Timer_Rx.setInterval(timeoutMs);
    Timer_Rx.start();
}

bool Link::SendWriteRegister(std::uint16_t reg, std::uint16_t value) {
    const auto frame = buildFrame(state.DeviceAddress, 6, reg, value);
    if (!writeRequest(frame, false, true)) {
        return false;
    }
    state.ExpectedLength = 8;
    state.ReadLength = 20;
    startResponseTimer(ResponseTimeout(state.BaudIndex), ExtendedWriteMs);
    return true;
}

bool Link::SendBroadcastWrite(std::uint16_t reg, std::uint16_t value) {
    const auto frame = buildFrame(0, 6, reg, value);
    // Closed on failure like every other exchange, so an idle tool holds no open port.
    if (!writeRequest(frame, false, true)) {
        return false;
    }
    state.ReadLength = 8;
    startResponseTimer(ResponseTimeout(state.BaudIndex), ExtendedWriteMs);
    return true;
}

bool Link::SendReadRegisters(std::uint16_t first, std::uint16_t quantity) {
    const auto frame = buildFrame(state.DeviceAddress, 3, first, quantity);
    if (!writeRequest(frame, true, true)) {
        return false;
    }
    const unsigned counted = quantity == 0 ? 1U : quantity;
    SetAnswerLength(static_cast<std::uint8_t>((2U * counted + 5U) & 0xFFU));
    const int timeout =
        state.OperationMode == mode::Search ? state.SearchDelay : ResponseTimeout(state.BaudIndex);
    startResponseTimer(timeout, ExtendedReadMs);
    return true;
}

bool Link::SendFrame(std::span<const std::uint8_t> frame, std::uint8_t expectedLength) {
    // The caller may have built the frame in FrameBuffer: work on a copy.
    const std::vector<std::uint8_t> copy(frame.begin(),
                                         frame.begin() + std::min(frame.size(), FrameBufferSize));
    // The upgrade and the search keep their port open between exchanges; any other frame
    // (the clock's) must not leave it open when it fails.
    const OperationEntry* op = runningOperation();
    const bool keepOpen = op != nullptr && op->policy.keepsPortOpen;
    if (!writeRequest(copy, false, !keepOpen)) {
        return false;
    }
    SetAnswerLength(expectedLength);
    startResponseTimer(ResponseTimeout(state.BaudIndex), ExtendedWriteMs);
    return true;
}

bool Link::MarkRequest(bool sent, std::uint8_t requestKind, bool guardsControls) {
    if (sent) {
        state.RequestKind = requestKind;
        if (guardsControls) {
            state.ControlUpdateGuard = 1;
        }
    }
    return sent;
}

} // namespace tarem::link
