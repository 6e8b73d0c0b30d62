/*
 * Turns a packed image file into flash and EEPROM arrays and builds the bootloader frame for each
 * upgrade step. UnpackImage fills both arrays, takes the CRC stored after the flash bytes and
 * stamps it over the EEPROM tail. FrameOfStep then maps a step number to a flash block, an EEPROM
 * block or the finish frame, each closed by PutCrc. Frames are built from the image alone, so any
 * step can be rebuilt for a resend.
 */
#include "firmware/packed_image.h"

#include "link/crc16.h"

#include <algorithm>

namespace tarem::firmware {

namespace {

constexpr int FlashTimeoutMs = 1000;
constexpr int EepromTimeoutMs = 500;
constexpr int FinishTimeoutMs = 1000;
constexpr std::size_t FinishDataBytes = 6;

// Data, the block number, then the CRC of both, low byte first.
std::vector<std::uint8_t> blockFrame(std::span<const std::uint8_t> data, std::uint8_t block) {
    std::vector<std::uint8_t> frame(data.begin(), data.end());
    frame.push_back(block);
    // Two spare bytes that PutCrc overwrites with the CRC of data and block number: a 512-byte
    // flash block becomes a 515-byte frame.
    frame.resize(frame.size() + 2);
    link::PutCrc(frame);
    return frame;
}

} // namespace

std::optional<UpgradeImage> UnpackImage(std::span<const std::uint8_t> file) {
    if (file.size() < MinImageSize || file.size() > MaxImageSize) {
        return std::nullopt;
    }
    UpgradeImage image;
    // Bytes the file does not reach stay 0xFF.
    image.FlashImage.fill(0xFF);
    image.EepromImage.fill(0xFF);
    std::copy_n(file.begin(), FlashSize, image.FlashImage.begin());
    image.ImageCrc = static_cast<std::uint16_t>(file[FlashSize] | (file[FlashSize + 1] << 8U));
    // The EEPROM part is whatever follows the CRC; for a 61442-byte file it is empty and
    // EepromBlockCount comes out 0.
    const auto eeprom = file.subspan(MinImageSize);
    std::copy(eeprom.begin(), eeprom.end(), image.EepromImage.begin());
    // Rounded up: 20 EEPROM bytes give (20 + 15) / 16 = 2 blocks.
    image.EepromBlockCount =
        static_cast<std::uint16_t>((eeprom.size() + EepromBlockSize - 1) / EepromBlockSize);
    // i takes 2042, 2044 and 2046: three copies.
    for (std::size_t i = CrcCopiesAt; i < EepromSize; i += 2) {
        image.EepromImage[i] = static_cast<std::uint8_t>(image.ImageCrc & 0xFFU);
        image.EepromImage[i + 1] = static_cast<std::uint8_t>(image.ImageCrc >> 8U);
    }
    return image;
}

std::vector<std::uint8_t> FlashBlockFrame(const UpgradeImage& image, std::uint8_t block) {
    return blockFrame(std::span(image.FlashImage).subspan(block * FlashBlockSize, FlashBlockSize),
                      block);
}

std::vector<std::uint8_t> EepromBlockFrame(const UpgradeImage& image, std::uint8_t block) {
    return blockFrame(
        std::span(image.EepromImage).subspan(block * EepromBlockSize, EepromBlockSize), block);
}

std::vector<std::uint8_t> FinishFrame() {
    std::vector<std::uint8_t> frame(FinishDataBytes + 2, 0);
    link::PutCrc(frame);
    return frame;
}

BootloaderFrame FrameOfStep(const UpgradeImage& image, int step) {
    // With EepromBlockCount 2: steps 0..119 are flash blocks, 120..121 EEPROM blocks 0..1, 122
    // EEPROM block 127 and 123 the finish frame.
    const int eepromEnd = FlashBlockCount + image.EepromBlockCount;
    if (step < FlashBlockCount) {
        return {FlashBlockFrame(image, static_cast<std::uint8_t>(step)), FlashTimeoutMs,
                "flash block " + std::to_string(step)};
    }
    if (step < eepromEnd) {
        const int block = step - FlashBlockCount;
        return {EepromBlockFrame(image, static_cast<std::uint8_t>(block)), EepromTimeoutMs,
                "EEPROM block " + std::to_string(block)};
    }
    // Block 127 is sent at this step even when the file's blocks already included it, as with a
    // full 2048-byte EEPROM part.
    if (step == eepromEnd) {
        return {EepromBlockFrame(image, LastEepromBlock), EepromTimeoutMs,
                "EEPROM block " + std::to_string(LastEepromBlock)};
    }
    // Every step past eepromEnd, including any beyond lastStep(), gives the finish frame.
    return {FinishFrame(), FinishTimeoutMs, "finish"};
}

} // namespace tarem::firmware
