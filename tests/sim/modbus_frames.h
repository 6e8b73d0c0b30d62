/*
 * Builds byte-exact MODBUS-RTU requests and exception answers, each closed by crcAppended, so
 * tests can compare a simulator's answers with whole frames.
 */
#pragma once

#include "link/crc16.h"

#include <cstdint>
#include <vector>

// MODBUS-RTU frames as a master builds them, for the simulator's tests.
namespace tarem::test {

// The CRC goes low byte first, so a 6-byte readFrame body becomes an 8-byte frame.
inline std::vector<std::uint8_t> crcAppended(std::vector<std::uint8_t> frame) {
    const std::uint16_t crc = link::Crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

inline std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
inline std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

inline std::vector<std::uint8_t> readFrame(std::uint8_t addr, std::uint16_t first,
                                           std::uint16_t quantity) {
    return crcAppended({addr, 0x03, hi(first), lo(first), hi(quantity), lo(quantity)});
}

inline std::vector<std::uint8_t> writeFrame(std::uint8_t addr, std::uint16_t reg,
                                            std::uint16_t value) {
    return crcAppended({addr, 0x06, hi(reg), lo(reg), hi(value), lo(value)});
}

inline std::vector<std::uint8_t> writeManyFrame(std::uint8_t addr, std::uint16_t first,
                                                const std::vector<std::uint16_t>& values) {
    const auto n = static_cast<std::uint16_t>(values.size());
    // Seven header bytes: address, function 16, first register, register count and the data byte
    // count at two per value. Six clock values give a count of 12.
    std::vector<std::uint8_t> f{
        addr, 0x10, hi(first), lo(first), hi(n), lo(n), static_cast<std::uint8_t>(2 * n)};
    for (const std::uint16_t v : values) {
        f.push_back(hi(v));
        f.push_back(lo(v));
    }
    return crcAppended(f);
}

inline std::vector<std::uint8_t> exceptionFrame(std::uint8_t addr, std::uint8_t function,
                                                std::uint8_t code) {
    // An exception answer sets the top bit of the function code, so function 6 becomes 0x86, and
    // the exception code follows it.
    return crcAppended({addr, static_cast<std::uint8_t>(function | 0x80), code});
}

} // namespace tarem::test
