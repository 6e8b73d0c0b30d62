#include "link/link.h"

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
        if (const auto it = writeDecoders_.find(state.RequestKind); it != writeDecoders_.end()) {
            it->second();
        }
        if (state.RequestKind != kind::Discard) {
            log.add(msg::Ok);
        }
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

void Link::registerReadDecoder(std::uint8_t requestKind, ReadDecoder decoder,
                               bool resultReplacesKind) {
    readDecoders_[requestKind] = ReadEntry{std::move(decoder), resultReplacesKind};
}

void Link::registerWriteDecoder(std::uint8_t requestKind, WriteDecoder decoder) {
    writeDecoders_[requestKind] = std::move(decoder);
}

} // namespace tarem::link
