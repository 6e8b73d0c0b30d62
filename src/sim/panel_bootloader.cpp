/*
 * Simulates the panel's bootloader. enterBootloader blanks the flash and EEPROM buffers to FF.
 * processBootloader copies each valid block frame into them and leaves the bootloader on the
 * finish frame. eepromImageCrc reads back the CRC copies that the EEPROM frames wrote.
 */
#include "sim/panel_simulator.h"

#include "sim/rtu_frame.h"

#include <algorithm>

namespace tarem::sim {

namespace {

constexpr std::size_t FlashFrame = 515;
constexpr std::size_t EepromFrame = 19;
constexpr std::size_t FinishFrame = 8;
constexpr std::size_t FlashBlock = 512;
constexpr std::size_t EepromBlock = 16;
// EEPROM 2042..2047: three copies of the flash image's CRC, low byte first.
constexpr std::size_t CrcCopiesAt = 2042;

} // namespace

bool isFirstFlashFrame(std::span<const std::uint8_t> frame) {
    return frame.size() == FlashFrame && frame[FlashBlock] == 0 && rtu::crcOk(frame);
}

void PanelSimulator::enterBootloader() {
    bootloader_ = true;
    bootloaderFinished_ = false;
    framesAccepted_ = 0;
    std::fill(flash_.begin(), flash_.end(), 0xFF);
    std::fill(eeprom_.begin(), eeprom_.end(), 0xFF);
}

std::vector<std::uint8_t> PanelSimulator::processBootloader(std::span<const std::uint8_t> frame) {
    if (!rtu::crcOk(frame)) {
        return {};
    }
    // Only a good CRC and a known shape count. A flash frame is 512 data bytes, a block number and
    // the CRC, and the block number must keep the copy inside flash_. An EEPROM frame is 16 bytes,
    // a block number and the CRC. The finish frame is six zero bytes and the CRC. Anything else
    // gets no answer and changes nothing.
    const bool known =
        (frame.size() == FlashFrame && frame[FlashBlock] < FlashSize / FlashBlock) ||
        (frame.size() == EepromFrame && frame[EepromBlock] < EepromSize / EepromBlock) ||
        (frame.size() == FinishFrame &&
         std::all_of(frame.begin(), frame.begin() + 6, [](auto b) { return b == 0; }));
    if (!known) {
        return {};
    }
    // Silent frames are counted only after a frame is known, so noise does not use them up. A lost
    // frame is not stored either.
    if (silentFrames_ > 0) {
        --silentFrames_;
        return {};
    }
    if (frame.size() == FlashFrame) {
        std::copy_n(frame.begin(), FlashBlock, flash_.begin() + frame[FlashBlock] * FlashBlock);
    } else if (frame.size() == EepromFrame) {
        std::copy_n(frame.begin(), EepromBlock, eeprom_.begin() + frame[EepromBlock] * EepromBlock);
    } else {
        // The finish frame: the new firmware starts and the panel is a MODBUS slave again.
        bootloaderFinished_ = true;
        bootloader_ = false;
    }
    ++framesAccepted_;
    // A frame answered with the trailing byte is still stored and counted. Only its answer
    // differs.
    if (trailingByteFrames_ > 0) {
        --trailingByteFrames_;
        return {0x07, 0xA5, 0x00};
    }
    return {0x07, 0xA5};
}

std::optional<std::uint16_t> PanelSimulator::eepromImageCrc() const {
    const auto copy = [this](std::size_t i) {
        return static_cast<std::uint16_t>(eeprom_[CrcCopiesAt + 2 * i] |
                                          (eeprom_[CrcCopiesAt + 2 * i + 1] << 8U));
    };
    // All three copies must agree. Right after enterBootloader, with no EEPROM frame yet, every
    // byte is FF, so all copies read 0xFFFF and that value is returned.
    if (copy(0) != copy(1) || copy(1) != copy(2)) {
        return std::nullopt;
    }
    return copy(0);
}

} // namespace tarem::sim
