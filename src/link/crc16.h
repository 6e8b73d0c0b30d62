#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarem::link {

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final xor.
// Appended to a frame low byte first.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// Two upper-case hex digits.
std::string ByteToHex(std::uint8_t byte);

} // namespace tarem::link
