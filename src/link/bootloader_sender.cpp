#include "link/link.h"

#include <algorithm>

namespace tarem::link {

namespace {
// The bootloader's answer to every frame: 07 A5.
constexpr std::uint8_t AcknowledgementLength = 2;
} // namespace

bool Link::SendBootloaderFrame(std::span<const std::uint8_t> frame, int timeoutMs) {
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
    state.ReceivedCount = 0;
    state.ReadLength = AcknowledgementLength;
    Timer_Rx.setInterval(timeoutMs);
    Timer_Rx.start();
    return true;
}

} // namespace tarem::link
