#pragma once

#include <cstdint>
#include <span>
#include <vector>

// MODBUS-RTU frame helpers shared by the simulated panel and its servers.
namespace tarem::sim::rtu {

// The 16-bit value at a frame offset, high byte first.
std::uint16_t word(std::span<const std::uint8_t> frame, std::size_t at);
void appendWord(std::vector<std::uint8_t>& out, std::uint16_t value);
// Whether the last two bytes are the CRC of the others.
bool crcOk(std::span<const std::uint8_t> frame);
// A refusal: address, function + 0x80, exception code, CRC.
std::vector<std::uint8_t> exceptionAnswer(std::uint8_t address, std::uint8_t function,
                                          std::uint8_t code);

} // namespace tarem::sim::rtu
