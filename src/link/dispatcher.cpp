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
        return;
    }
    switch (state.FrameBuffer[1]) {
    case ReadHolding:
        if (const auto it = readDecoders_.find(state.RequestKind); it != readDecoders_.end()) {
            const std::uint8_t result = it->second.decoder();
            if (it->second.replacesKind) {
                state.RequestKind = result;
            }
        }
        if (state.RequestKind != kind::Discard) {
            log.add(msg::Ok);
        }
        break;
    case WriteSingle:
        if (state.RequestKind == kind::Discard) {
            break;
        }
        // Anything but the request's own echo (a late echo of an earlier write, a cut or
        // altered frame) is refused: its value must never move the tool to an address or a
        // baud rate the panel did not take.
        if (!answerIsEchoOfRequest()) {
            state.RequestKind = kind::Discard;
            if (failOperation(Failure::BadCrc)) {
                log.add(msg::WrongEcho);
            }
            break;
        }
        if (const auto it = writeDecoders_.find(state.RequestKind); it != writeDecoders_.end()) {
            it->second();
        }
        log.add(msg::Ok);
        break;
    case WriteMultiple:
        if (state.RequestKind != kind::Discard) {
            log.add(msg::Ok);
        }
        break;
    case ReadHolding | ExceptionBit:
    case WriteSingle | ExceptionBit:
    case WriteMultiple | ExceptionBit:
        log.add(msg::Error);
        break;
    default:
        break;
    }
}

bool Link::answerIsEchoOfRequest() const {
    constexpr std::size_t EchoLength = 8;
    return state.ReceivedCount == EchoLength && lastRequest_.size() == EchoLength &&
           std::equal(lastRequest_.begin(), lastRequest_.end(), state.FrameBuffer.begin());
}

void Link::registerReadDecoder(std::uint8_t requestKind, ReadDecoder decoder,
                               bool resultReplacesKind) {
    readDecoders_[requestKind] = ReadEntry{std::move(decoder), resultReplacesKind};
}

void Link::registerWriteDecoder(std::uint8_t requestKind, WriteDecoder decoder) {
    writeDecoders_[requestKind] = std::move(decoder);
}

} // namespace tarem::link
