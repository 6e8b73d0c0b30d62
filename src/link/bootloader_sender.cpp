#include "link/link.h"

#include <algorithm>

namespace tarem::link {

bool Link::SendBootloaderFrame(std::span<const std::uint8_t> frame, int timeoutMs, AnswerEnd end) {
    const std::size_t n = std::min(frame.size(), FrameBufferSize);
    // A frame built in FrameBuffer itself is there already.
    if (frame.data() != state.FrameBuffer.data()) {
        std::copy_n(frame.begin(), n, state.FrameBuffer.begin());
    }
    bool ok = port_.open();
    if (ok) {
        // A byte left from an earlier answer must not be read as part of this one.
        static_cast<void>(port_.takeWaitingBytes());
        ok = port_.write(std::span(state.FrameBuffer).first(n));
    }
    if (!ok) {
        sendFailed_ = true;
        return false;
    }
    // No MODBUS request is outstanding now: an answer that looks like one fits nothing.
    lastRequest_.assign(state.FrameBuffer.begin(),
                        state.FrameBuffer.begin() + static_cast<std::ptrdiff_t>(n));
    state.ReceivedCount = 0;
    state.ReadLength = end == AnswerEnd::BySilence
                           ? static_cast<std::uint8_t>(AcknowledgementLength + ReadMargin)
                           : AcknowledgementLength;
    Timer_Rx.setInterval(timeoutMs);
    Timer_Rx.start();
    return true;
}

} // namespace tarem::link
