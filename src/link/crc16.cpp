/*
 * Computes the CRC-16 of a byte span bit by bit and places it at a frame's end low byte first.
 * PutCrc fills two reserved bytes in place, WithCrc appends them first; ByteToHex formats a byte
 * as two hex digits.
 */
#include "link/crc16.h"

namespace tarem::link {

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            const bool lsb = (crc & 1U) != 0;
            // Shifting right and xoring 0xA001 when the bit shifted out was 1 is the reflected
            // form of the polynomial.
            crc = static_cast<std::uint16_t>(crc >> 1U);
            if (lsb) {
                crc ^= 0xA001;
            }
        }
    }
    return crc;
}

void PutCrc(std::span<std::uint8_t> frame) {
    // The frame must hold at least its two CRC bytes.
    const std::size_t n = frame.size() - 2;
    const std::uint16_t crc = Crc16(frame.first(n));
    frame[n] = static_cast<std::uint8_t>(crc & 0xFFU);
    frame[n + 1] = static_cast<std::uint8_t>(crc >> 8U);
}

std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> frame) {
    frame.resize(frame.size() + 2);
    PutCrc(frame);
    return frame;
}

std::string ByteToHex(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4U], digits[byte & 0x0FU]};
}

} // namespace tarem::link
