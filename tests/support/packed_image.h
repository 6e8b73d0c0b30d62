#pragma once

#include "link/crc16.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarem::test {

// A packed firmware image as the upgrade takes it: the flash bytes (a pattern no block
// repeats), their CRC low byte first, then `eepromBytes` EEPROM bytes.
inline std::vector<std::uint8_t> PackedImage(std::size_t eepromBytes) {
    constexpr std::size_t Flash = 61440;
    std::vector<std::uint8_t> image(Flash + 2 + eepromBytes);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>((i * 13 + i / 509) & 0xFFU);
    }
    const std::uint16_t crc = link::Crc16(std::span(image).first(Flash));
    image[Flash] = static_cast<std::uint8_t>(crc & 0xFFU);
    image[Flash + 1] = static_cast<std::uint8_t>(crc >> 8U);
    return image;
}

} // namespace tarem::test
