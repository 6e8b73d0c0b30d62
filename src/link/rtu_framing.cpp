/*
 * Checks MODBUS RTU answers by their own framing. CrcMatches compares the last two bytes, read low
 * byte first, with Crc16 of the bytes before them. AnswerLengthByFunction derives the length an
 * answer should have from its function byte, and for a read from its byte count. WholeAnswer needs
 * both to hold.
 */
#include "link/rtu_framing.h"

#include "link/crc16.h"

namespace tarem::link {

namespace {
constexpr std::size_t CrcLength = 2;
constexpr std::size_t ExceptionLength = 5;
constexpr std::size_t WriteAnswerLength = 8;
constexpr std::size_t ReadOverhead = 5; // address, function, byte count, CRC
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::uint8_t ReadHolding = 3;
constexpr std::uint8_t WriteSingle = 6;
constexpr std::uint8_t WriteMultiple = 16;
} // namespace

bool CrcMatches(std::span<const std::uint8_t> frame) {
    const std::size_t n = frame.size();
    if (n < CrcLength) {
        return false;
    }
    // Example: trailing bytes 0x34 0x12 give 0x1234.
    const auto carried =
        static_cast<std::uint16_t>(frame[n - 2] | (static_cast<unsigned>(frame[n - 1]) << 8U));
    return Crc16(frame.first(n - CrcLength)) == carried;
}

std::optional<std::size_t> AnswerLengthByFunction(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) {
        return std::nullopt;
    }
    const std::uint8_t function = bytes[1];
    // The exception bit wins over the function code itself, so any flagged function means five
    // bytes.
    if ((function & ExceptionFlag) != 0) {
        return ExceptionLength;
    }
    if (function == WriteSingle || function == WriteMultiple) {
        return WriteAnswerLength;
    }
    // A read needs its byte count at index 2: with only two bytes it falls through to nullopt. A
    // count of 64 gives 69.
    if (function == ReadHolding && bytes.size() > 2) {
        return bytes[2] + ReadOverhead;
    }
    return std::nullopt;
}

bool WholeAnswer(std::span<const std::uint8_t> bytes) {
    const auto length = AnswerLengthByFunction(bytes);
    // The length is checked before the CRC, so a partial answer never reaches Crc16.
    return length && bytes.size() == *length && CrcMatches(bytes);
}

} // namespace tarem::link
