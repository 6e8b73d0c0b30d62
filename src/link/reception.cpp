#include "link/crc16.h"
#include "link/link.h"

#include <algorithm>

namespace tarem::link {

namespace {

bool inRange(std::uint8_t v, std::uint8_t first, std::uint8_t last) {
    return v >= first && v <= last;
}

bool isMatrixOperation(std::uint8_t m) {
    return inRange(m, mode::MatrixReadFirst, mode::MatrixReadLast) ||
           inRange(m, mode::MatrixWriteFirst, mode::MatrixWriteLast);
}

// Operations that go on with their next step after a failed exchange.
bool continuesAfterFailure(std::uint8_t m) {
    return inRange(m, mode::LoopReadFirst, mode::LoopReadLast) || m == mode::Polling;
}

// Operations whose own failure handler decides, by ReportLinkError code; 0 for none.
std::uint8_t operationErrorCode(std::uint8_t m) {
    if (inRange(m, mode::LastTwentyFirst, mode::LastTwentyLast)) {
        return linkerror::Archive;
    }
    if (inRange(m, mode::DownloadFirst, mode::DownloadLast)) {
        return linkerror::Download;
    }
    if (m == mode::Upgrade) {
        return linkerror::Upgrade;
    }
    if (m == mode::Search) {
        return linkerror::Search;
    }
    return 0;
}

} // namespace

void Link::ComPort1RxChar(std::span<const std::uint8_t> bytes) {
    // A bootloader frame's answer is everything that comes until its exchange ends: a
    // second acknowledgement behind the first (a stale one and the frame's own) must not
    // replace it, or the pair would pass for one acknowledgement.
    const std::size_t at = state.RequestKind == kind::Bootloader ? state.ReceivedCount : 0;
    const std::size_t n = std::min(bytes.size(), state.FrameBuffer.size() - at);
    std::copy_n(bytes.begin(), n, state.FrameBuffer.begin() + static_cast<std::ptrdiff_t>(at));
    state.ReceivedCount = static_cast<std::uint16_t>(at + n);
    Timer_Rx.setInterval(5);
    Timer_Rx.start();
}

void Link::Timer_RxTimer() {
    Timer_Rx.stop();
    if (state.OperationMode != mode::Upgrade && state.OperationMode != mode::Search) {
        port_.close();
    }
    log.setBlue();
    if (state.RequestKind == kind::Bootloader) {
        absorbWaitingBytes();
    }
    if (state.ReceivedCount != 0) {
        if (ackCheck_ && ackCheck_()) {
            return;
        }
        if (CheckResponseCrc()) {
            LogReceivedFrame();
        } else {
            handleFailedExchange(Failure::BadCrc);
        }
    } else {
        handleFailedExchange(Failure::Timeout);
    }
    state.ReceivedCount = 0;
    state.RequestKind = 0;
    state.ControlUpdateGuard = 0;
    if (state.ActionDeferred == 1) {
        state.ActionDeferred = 0;
        Timer_Wait.start();
    } else if (state.OperationMode != mode::Idle) {
        Timer_Programm.start();
    }
    notifyExchangeEnded();
}

void Link::absorbWaitingBytes() {
    // The bootloader's answer is read with ReadLength 2, so a longer answer completes a
    // read after two bytes and leaves the rest waiting. Whatever came after the read, up
    // to this end of the exchange, belongs to the same answer: 07 A5 00 is three bytes
    // and no acknowledgement, and its 00 must not open the next frame's answer.
    const std::vector<std::uint8_t> extra = port_.takeWaitingBytes();
    const std::size_t room = state.FrameBuffer.size() - state.ReceivedCount;
    const std::size_t n = std::min(extra.size(), room);
    std::copy_n(extra.begin(), n, state.FrameBuffer.begin() + state.ReceivedCount);
    state.ReceivedCount = static_cast<std::uint16_t>(state.ReceivedCount + n);
}

bool Link::failOperation(Failure failure) {
    const std::uint8_t m = state.OperationMode;
    if (const std::uint8_t code = operationErrorCode(m); code != 0) {
        ReportLinkError(code);
        return false;
    }
    if (isMatrixOperation(m)) {
        ReportLinkError(failure == Failure::Timeout ? linkerror::MatrixTimeout
                                                    : linkerror::MatrixCrc);
    }
    if (!continuesAfterFailure(m) && state.OperationMode != mode::Idle) {
        EndOperation();
    }
    port_.close();
    return true;
}

void Link::failOwnOperation() {
    if (const std::uint8_t code = operationErrorCode(state.OperationMode); code != 0) {
        ReportLinkError(code);
    }
}

void Link::handleFailedExchange(Failure failure) {
    if (!failOperation(failure)) {
        return;
    }
    if (failure == Failure::BadCrc) {
        state.RequestKind = kind::Discard;
        LogReceivedFrame();
        log.add(msg::CrcError);
    } else {
        log.add(msg::Timeout);
    }
}

bool Link::CheckResponseCrc() {
    if (state.ReceivedCount < 5) {
        return false;
    }
    const int attempts = std::min((state.ReceivedCount - 5) & 0xFF, 12) + 1;
    auto& buf = state.FrameBuffer;
    for (int i = 0; i < attempts; ++i) {
        const std::size_t n = state.ReceivedCount;
        const std::uint16_t carried =
            static_cast<std::uint16_t>(buf[n - 2] | (static_cast<unsigned>(buf[n - 1]) << 8U));
        if (Crc16(std::span(buf).first(n - 2)) == carried) {
            return true;
        }
        std::copy(buf.begin() + 1, buf.begin() + static_cast<std::ptrdiff_t>(n), buf.begin());
        --state.ReceivedCount;
    }
    return false;
}

bool Link::AnswerComplete(std::span<const std::uint8_t> bytes) const {
    constexpr std::size_t ExceptionLength = 5;
    constexpr std::uint8_t ExceptionFlag = 0x80;
    if (state.RequestKind == kind::Bootloader || lastRequest_.size() < 2 ||
        bytes.size() < ExceptionLength) {
        return false;
    }
    constexpr std::uint8_t ReadFunction = 3;
    const std::size_t n = bytes.size();
    const std::uint8_t function = lastRequest_[1];
    // A read's answer carries its own byte count: the archive's blocks are shorter than
    // the expected length their request sets.
    const bool framed =
        n == state.ExpectedLength ||
        (function == ReadFunction && bytes[1] == ReadFunction && n == bytes[2] + 5U) ||
        (n == ExceptionLength && bytes[1] == (function | ExceptionFlag));
    const auto carried =
        static_cast<std::uint16_t>(bytes[n - 2] | (static_cast<unsigned>(bytes[n - 1]) << 8U));
    return framed && Crc16(bytes.first(n - 2)) == carried;
}

void Link::LogReceivedFrame() {
    log.showResponse(std::span(state.FrameBuffer).first(state.ReceivedCount));
    DispatchResponse();
}

void Link::ReportLinkError(std::uint8_t code) {
    if (code == linkerror::MatrixTimeout || code == linkerror::MatrixCrc) {
        EndOperation();
        return;
    }
    if (const auto it = failureHandlers_.find(code); it != failureHandlers_.end()) {
        it->second();
    }
}

void Link::registerFailureHandler(std::uint8_t errorCode, Action handler) {
    failureHandlers_[errorCode] = std::move(handler);
}

} // namespace tarem::link
