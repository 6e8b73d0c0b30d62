#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarem::firmware {

inline constexpr std::size_t FlashSize = 61440;
inline constexpr std::size_t EepromSize = 2048;
// Flash bytes, then their CRC-16 low byte first, then 0 to 2048 EEPROM bytes.
inline constexpr std::size_t MinImageSize = FlashSize + 2;
inline constexpr std::size_t MaxImageSize = MinImageSize + EepromSize;

inline constexpr std::size_t FlashBlockSize = 512;
inline constexpr std::size_t EepromBlockSize = 16;
inline constexpr std::uint8_t FlashBlockCount = FlashSize / FlashBlockSize;       // 120
inline constexpr std::uint8_t LastEepromBlock = EepromSize / EepromBlockSize - 1; // 127
// EEPROM 2042..2047: three copies of ImageCrc, low byte first.
inline constexpr std::size_t CrcCopiesAt = 2042;

// A packed image file, unpacked into what the bootloader receives.
struct UpgradeImage {
    std::array<std::uint8_t, FlashSize> FlashImage{};
    std::array<std::uint8_t, EepromSize> EepromImage{};
    std::uint16_t ImageCrc = 0;
    // 16-byte EEPROM blocks the file fills, the last one perhaps in part.
    std::uint16_t EepromBlockCount = 0;

    // Steps 0 .. EepromBlockCount + 121: the flash blocks, the EEPROM blocks of the file,
    // EEPROM block 127 (with the CRC copies), the finish frame.
    int lastStep() const { return EepromBlockCount + FlashBlockCount + 1; }
};

// The image of a file's bytes; nothing when the size is outside 61442 .. 63490. Unfilled
// bytes are 0xFF; the CRC is copied over EEPROM 2042..2047 whatever the file held there.
// The CRC is not checked against the flash bytes: that is the bootloader's business.
std::optional<UpgradeImage> UnpackImage(std::span<const std::uint8_t> file);

// One frame for the bootloader and how long its acknowledgement is waited for.
struct BootloaderFrame {
    std::vector<std::uint8_t> bytes;
    int timeoutMs = 0;
    // What the frame carries, for the record: "flash block 10", "EEPROM block 127", "finish".
    std::string name;
};

// The frame of step s: 515-byte flash frames (1000 ms), 19-byte EEPROM frames (500 ms),
// the 8-byte finish frame (1000 ms).
BootloaderFrame FrameOfStep(const UpgradeImage& image, int step);

std::vector<std::uint8_t> FlashBlockFrame(const UpgradeImage& image, std::uint8_t block);
std::vector<std::uint8_t> EepromBlockFrame(const UpgradeImage& image, std::uint8_t block);
std::vector<std::uint8_t> FinishFrame();

} // namespace tarem::firmware
