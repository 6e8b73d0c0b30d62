#include "archive/windows1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace tarem::archive {

namespace {

// The characters of bytes 0x80 to 0xBF; 0 where the code page has none (0x98).
constexpr std::array<char32_t, 64> Upper{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};
// Bytes 0xC0 to 0xFF are А to я, U+0410 to U+044F, in order.
constexpr char32_t FirstLetter = 0x0410;
constexpr char32_t LastLetter = 0x044F;
constexpr unsigned char FirstLetterByte = 0xC0;
constexpr unsigned char FirstUpperByte = 0x80;
constexpr char Missing = '?';

// The length of the UTF-8 sequence that starts with this byte; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

// The character of a whole UTF-8 sequence; nothing for a malformed one.
std::optional<char32_t> decode(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return lead < 0x80 ? std::optional<char32_t>(lead) : std::nullopt;
    }
    constexpr std::array<unsigned char, 5> LeadBits{0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = lead & LeadBits[sequence.size()];
    for (const char byte : sequence.substr(1)) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        c = (c << 6U) | (b & 0x3FU);
    }
    return c;
}

char toByte(char32_t c) {
    if (c < FirstUpperByte) {
        return static_cast<char>(c);
    }
    if (c >= FirstLetter && c <= LastLetter) {
        return static_cast<char>(FirstLetterByte + (c - FirstLetter));
    }
    const auto it = std::find(Upper.begin(), Upper.end(), c);
    return it == Upper.end() ? Missing : static_cast<char>(FirstUpperByte + (it - Upper.begin()));
}

} // namespace

std::string ToWindows1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        const std::optional<char32_t> c = decode(utf8.substr(i, n));
        out += c ? toByte(*c) : Missing;
        i += n;
    }
    return out;
}

} // namespace tarem::archive
