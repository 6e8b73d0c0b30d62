#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarem::link {

// An answer as the link hands it to a decoder, once it has been checked against its
// request: its CRC is good, it is of the request's function, and for a read its byte count
// is the one the decoder's size rule calls for and every byte it claims has come. A
// decoder never sees a cut, late or foreign frame, nor the bytes of an older one.
struct Answer {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    // A read's byte count; for a write, the four bytes of register and value.
    std::uint8_t byteCount = 0;
    // A read's data (byteCount bytes); a write's register and value.
    std::span<const std::uint8_t> data;
    // The whole frame, CRC included, for a decoder that lays out the frame itself.
    std::span<const std::uint8_t> frame;

    std::size_t words() const { return data.size() / 2; }
    std::uint8_t high(std::size_t index) const { return data[2 * index]; }
    std::uint8_t low(std::size_t index) const { return data[2 * index + 1]; }
    // The index-th 16-bit word of the data, high byte first.
    std::uint16_t word(std::size_t index) const {
        return static_cast<std::uint16_t>((high(index) << 8U) | low(index));
    }
};

} // namespace tarem::link
