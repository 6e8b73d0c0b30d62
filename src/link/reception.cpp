#include "link/link.h"
#include "link/rtu_framing.h"

#include <algorithm>

namespace tarem::link {

void Link::onReadComplete(const CompletedRead& read) {
    // A read that began before the request now awaited was written is the previous
    // request's answer, come late: decoded now, it would show, and let the user write back,
    // another block's values as this one's. It is logged and the exchange waits on for its
    // own answer. An operation that tells answers apart by their content takes it still.
    const OperationEntry* op = runningOperation();
    if ((read.stale || writing_) && state.RequestKind != kind::Bootloader &&
        !(op != nullptr && op->policy.takesLateAnswers)) {
        log.staleAnswer(read.bytes);
        notifyLineEvent(LineEvent::StaleAnswerDropped);
        return;
    }
    if (read.echoMismatch) {
        echoCollision_ = true;
    } else if (!port_.localEcho() && state.RequestKind != kind::Bootloader &&
               read.bytes.size() > lastRequest_.size() && !lastRequest_.empty() &&
               std::equal(lastRequest_.begin(), lastRequest_.end(), read.bytes.begin())) {
        if (!echoHeard_) {
            log.noteBeforeAnswer(msg::EchoHeard);
            notifyLineEvent(LineEvent::EchoHeard);
        }
        echoHeard_ = true;
    }
    ComPort1RxChar(read.bytes);
}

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
    const OperationEntry* op = runningOperation();
    if (!(op != nullptr && op->policy.keepsPortOpen)) {
        port_.close();
    }
    log.setBlue();
    if (state.RequestKind == kind::Bootloader) {
        absorbWaitingBytes();
    }
    result_ = ExchangeResult{};
    if (state.ReceivedCount != 0) {
        if (ackCheck_ && ackCheck_(std::span(state.FrameBuffer).first(state.ReceivedCount))) {
            return;
        }
        if (echoCollision_) {
            handleFailedExchange(Failure::EchoCollision);
        } else if (CheckResponseCrc()) {
            LogReceivedFrame();
        } else {
            handleFailedExchange(Failure::BadCrc);
        }
    } else {
        handleFailedExchange(Failure::Timeout);
    }
    echoHeard_ = false;
    echoCollision_ = false;
    state.ReceivedCount = 0;
    state.RequestKind = 0;
    state.ControlUpdateGuard = 0;
    if (state.ActionDeferred == 1) {
        state.ActionDeferred = 0;
        Timer_Wait.start();
    } else if (state.OperationMode != mode::Idle) {
        Timer_Programm.start();
    }
    notifyExchangeEnded(result_);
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
    switch (failure) {
    case Failure::Timeout:
        result_.end = ExchangeEnd::Timeout;
        break;
    case Failure::BadCrc:
        result_.end = ExchangeEnd::BadCrc;
        break;
    case Failure::WrongAnswer:
        result_.end = ExchangeEnd::WrongAnswer;
        break;
    case Failure::EchoCollision:
        result_.end = ExchangeEnd::EchoCollision;
        break;
    }
    const OperationEntry* op = runningOperation();
    if (op != nullptr && op->policy.onFailure == FailurePolicy::OnFailure::OwnHandler) {
        ReportLinkError(op->policy.errorCode);
        return false;
    }
    if (state.OperationMode != mode::Idle &&
        !(op != nullptr && op->policy.onFailure == FailurePolicy::OnFailure::NextStep)) {
        EndOperation(EndCause::Failed);
    }
    port_.close();
    return true;
}

void Link::failOwnOperation() {
    const OperationEntry* op = runningOperation();
    if (op != nullptr && op->policy.onFailure == FailurePolicy::OnFailure::OwnHandler) {
        ReportLinkError(op->policy.errorCode);
    }
}

void Link::handleFailedExchange(Failure failure) {
    if (!failOperation(failure)) {
        return;
    }
    switch (failure) {
    case Failure::BadCrc:
        state.RequestKind = kind::Discard;
        LogReceivedFrame();
        log.add(msg::CrcError);
        break;
    case Failure::EchoCollision:
        log.showResponse(std::span(state.FrameBuffer).first(state.ReceivedCount));
        log.add(msg::EchoCollision);
        break;
    case Failure::Timeout:
        log.add(msg::Timeout);
        break;
    case Failure::WrongAnswer:
        break;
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
        if (CrcMatches(std::span(buf).first(n))) {
            return true;
        }
        std::copy(buf.begin() + 1, buf.begin() + static_cast<std::ptrdiff_t>(n), buf.begin());
        --state.ReceivedCount;
    }
    return false;
}

bool Link::AnswerComplete(std::span<const std::uint8_t> bytes) const {
    constexpr std::size_t ExceptionLength = 5;
    constexpr std::uint8_t FunctionBits = 0x7F;
    if (state.RequestKind == kind::Bootloader || lastRequest_.size() < 2 ||
        bytes.size() < ExceptionLength) {
        return false;
    }
    // The expected length, or a whole answer of the request's function by its own
    // framing: a read's answer carries its own byte count, and the archive's blocks are
    // shorter than the expected length their request sets.
    if (bytes.size() == state.ExpectedLength && CrcMatches(bytes)) {
        return true;
    }
    return (bytes[1] & FunctionBits) == lastRequest_[1] && WholeAnswer(bytes);
}

void Link::LogReceivedFrame() {
    log.showResponse(std::span(state.FrameBuffer).first(state.ReceivedCount));
    DispatchResponse();
}

void Link::ReportLinkError(std::uint8_t code) {
    const auto it = std::find_if(operations_.begin(), operations_.end(), [code](const auto& op) {
        return op.policy.errorCode == code && op.policy.handler;
    });
    if (it != operations_.end()) {
        it->policy.handler();
    }
}

} // namespace tarem::link
