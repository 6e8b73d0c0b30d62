#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarem::link {

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final xor.
// Appended to a frame low byte first.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// Writes the CRC of all bytes but the last two into the last two, low byte first.
void PutCrc(std::span<std::uint8_t> frame);
// The frame with its CRC appended, low byte first.
std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> frame);

// Two upper-case hex digits.
std::string ByteToHex(std::uint8_t byte);

} // namespace tarem::link
