/*
 * Byte-level helpers for MODBUS-RTU frames: register values are big-endian, while the CRC trails
 * low byte first, as crcOk checks against link::Crc16 of all bytes before it.
 */
#include "sim/rtu_frame.h"

#include "link/crc16.h"

namespace tarem::sim::rtu {

std::uint16_t word(std::span<const std::uint8_t> f, std::size_t at) {
    return static_cast<std::uint16_t>((f[at] << 8) | f[at + 1]);
}

void appendWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

bool crcOk(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) {
        return false;
    }
    const std::size_t n = frame.size() - 2;
    const std::uint16_t crc = link::Crc16(frame.first(n));
    return frame[n] == (crc & 0xFF) && frame[n + 1] == (crc >> 8);
}

std::vector<std::uint8_t> exceptionAnswer(std::uint8_t address, std::uint8_t function,
                                          std::uint8_t code) {
    // Setting the top bit marks a refusal: function 0x03 becomes 0x83.
    return link::WithCrc({address, static_cast<std::uint8_t>(function | 0x80), code});
}

} // namespace tarem::sim::rtu
