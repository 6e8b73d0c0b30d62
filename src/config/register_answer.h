#pragma once

#include "link/link_state.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tarem::config {

// The registers of a function-3 answer in FrameBuffer. An answer is taken only when its
// byte count is the one asked for and every byte it claims, CRC included, has been
// received: a cut or late answer must never set a control from the bytes of an older frame
// still in the buffer.
class RegisterAnswer {
public:
    static std::optional<RegisterAnswer> Take(const link::LinkState& state, std::size_t registers) {
        const std::size_t byteCount = 2 * registers;
        const std::size_t frameLength = 3 + byteCount + 2;
        if (state.ReceivedCount < frameLength || frameLength > state.FrameBuffer.size() ||
            state.FrameBuffer[2] != byteCount) {
            return std::nullopt;
        }
        return RegisterAnswer(std::span(state.FrameBuffer).subspan(3, byteCount));
    }

    std::uint8_t high(std::size_t index) const { return data_[2 * index]; }
    std::uint8_t low(std::size_t index) const { return data_[2 * index + 1]; }
    std::uint16_t word(std::size_t index) const {
        return static_cast<std::uint16_t>((high(index) << 8U) | low(index));
    }

private:
    explicit RegisterAnswer(std::span<const std::uint8_t> data) : data_(data) {}
    std::span<const std::uint8_t> data_;
};

} // namespace tarem::config
