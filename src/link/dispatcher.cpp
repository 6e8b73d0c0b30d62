#include "link/link.h"

#include <algorithm>

namespace tarem::link {

namespace {
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint8_t WriteMultiple = 0x10;
constexpr std::uint8_t ExceptionBit = 0x80;
} // namespace

void Link::DispatchResponse() {
    // A frame shorter than two bytes carries no function code; the buffer beyond it holds
    // the old request, which must not be taken for an answer.
    if (state.ReceivedCount < 2) {
        result_.end = ExchangeEnd::WrongAnswer;
        return;
    }
    // A frame that failed its CRC is shown, never decoded; its end is already set.
    const bool discarded = state.RequestKind == kind::Discard;
    switch (state.FrameBuffer[1]) {
    case ReadHolding:
        if (discarded) {
            break;
        }
        // An answer of another size than asked for (an echo of the request, a cut block,
        // another request's answer) would leave the page showing what it showed before as
        // if the panel had said so.
        if (!readAnswerFits()) {
            refuseAnswer();
            break;
        }
        if (const auto it = readDecoders_.find(state.RequestKind); it != readDecoders_.end()) {
            const std::uint8_t result = it->second.decoder(checkedAnswer());
            if (it->second.replacesKind) {
                state.RequestKind = result;
            }
        }
        if (state.RequestKind != kind::Discard) {
            log.add(msg::Ok);
        } else {
            // The decoder refused the answer with its own line.
            result_.end = ExchangeEnd::WrongAnswer;
        }
        break;
    case WriteSingle:
        if (discarded) {
            break;
        }
        // Anything but the request's own echo (a late echo of an earlier write, a cut or
        // altered frame) is refused: its value must never move the tool to an address or a
        // baud rate the panel did not take.
        if (!answerIsEchoOfRequest()) {
            refuseAnswer();
            break;
        }
        if (const auto it = writeDecoders_.find(state.RequestKind); it != writeDecoders_.end()) {
            it->second(checkedAnswer());
        }
        log.add(msg::Ok);
        break;
    case WriteMultiple:
        if (discarded) {
            break;
        }
        if (!answerRepeatsMultipleWrite()) {
            refuseAnswer();
            break;
        }
        log.add(msg::Ok);
        break;
    case ReadHolding | ExceptionBit:
    case WriteSingle | ExceptionBit:
    case WriteMultiple | ExceptionBit:
        log.add(msg::Error);
        if (!discarded) {
            result_.end = ExchangeEnd::Exception;
            result_.exceptionCode = state.ReceivedCount > 2 ? state.FrameBuffer[2] : 0;
        }
        failOwnOperation();
        break;
    default:
        if (!discarded) {
            result_.end = ExchangeEnd::WrongAnswer;
        }
        failOwnOperation();
        break;
    }
}

Answer Link::checkedAnswer() const {
    const auto frame = std::span<const std::uint8_t>(state.FrameBuffer).first(state.ReceivedCount);
    Answer a;
    a.address = frame[0];
    a.function = frame[1];
    a.frame = frame;
    if (a.function == ReadHolding) {
        // Address, function and byte count before the data; readAnswerFits has checked
        // that the count and the frame's length agree.
        constexpr std::size_t Head = 3;
        a.byteCount = frame[2];
        a.data = frame.subspan(Head, a.byteCount);
    } else {
        // Register and value after address and function, then the CRC.
        constexpr std::size_t Head = 2;
        constexpr std::size_t Body = 4;
        a.byteCount = Body;
        a.data = frame.subspan(Head, Body);
    }
    return a;
}

bool Link::answerIsEchoOfRequest() const {
    constexpr std::size_t EchoLength = 8;
    return state.ReceivedCount == EchoLength && lastRequest_.size() == EchoLength &&
           std::equal(lastRequest_.begin(), lastRequest_.end(), state.FrameBuffer.begin());
}

bool Link::answerRepeatsMultipleWrite() const {
    // Address, function, first register and quantity of the request, then the CRC.
    constexpr std::size_t AnswerLength = 8;
    constexpr std::size_t Repeated = 6;
    return state.ReceivedCount == AnswerLength && lastRequest_.size() > AnswerLength &&
           lastRequest_[1] == WriteMultiple &&
           std::equal(lastRequest_.begin(), lastRequest_.begin() + Repeated,
                      state.FrameBuffer.begin());
}

bool Link::readAnswerFits() const {
    // Address, function, byte count, the data, two CRC bytes.
    constexpr std::size_t Framing = 5;
    constexpr std::size_t ReadRequestLength = 8;
    if (lastRequest_.size() != ReadRequestLength || lastRequest_[1] != ReadHolding ||
        state.ReceivedCount < Framing) {
        return false;
    }
    // An answer shorter or longer than its own count is never a whole answer.
    const std::size_t counted = state.FrameBuffer[2];
    if (state.ReceivedCount != counted + Framing) {
        return false;
    }
    const auto it = readDecoders_.find(state.RequestKind);
    const AnswerSize size = it != readDecoders_.end() ? it->second.size : AnswerSize{};
    if (size.rule == AnswerSize::Rule::DecoderJudges) {
        return true;
    }
    if (size.rule == AnswerSize::Rule::Records) {
        return counted != 0 && size.recordSize != 0 && counted % size.recordSize == 0;
    }
    const std::size_t quantity =
        (static_cast<std::size_t>(lastRequest_[4]) << 8U) | lastRequest_[5];
    return counted == 2 * quantity;
}

void Link::refuseAnswer() {
    state.RequestKind = kind::Discard;
    if (failOperation(Failure::WrongAnswer)) {
        log.add(msg::WrongAnswer);
    }
}

void Link::registerReadDecoder(std::uint8_t requestKind, ReadDecoder decoder,
                               bool resultReplacesKind, AnswerSize size) {
    readDecoders_[requestKind] = ReadEntry{std::move(decoder), resultReplacesKind, size};
}

void Link::registerWriteDecoder(std::uint8_t requestKind, WriteDecoder decoder) {
    writeDecoders_[requestKind] = std::move(decoder);
}

} // namespace tarem::link
