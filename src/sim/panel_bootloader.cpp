#include "sim/panel_simulator.h"

#include "sim/rtu_frame.h"

#include <algorithm>

namespace tarem::sim {

void PanelSimulator::enterBootloader() {
    bootloader_ = true;
    bootloaderFinished_ = false;
    framesAccepted_ = 0;
    std::fill(flash_.begin(), flash_.end(), 0xFF);
    std::fill(eeprom_.begin(), eeprom_.end(), 0xFF);
}

std::vector<std::uint8_t> PanelSimulator::processBootloader(std::span<const std::uint8_t> frame) {
    constexpr std::size_t FlashFrame = 515;
    constexpr std::size_t EepromFrame = 19;
    constexpr std::size_t FinishFrame = 8;
    constexpr std::size_t FlashBlock = 512;
    constexpr std::size_t EepromBlock = 16;
    if (!rtu::crcOk(frame)) {
        return {};
    }
    if (frame.size() == FlashFrame && frame[FlashBlock] < FlashSize / FlashBlock) {
        std::copy_n(frame.begin(), FlashBlock, flash_.begin() + frame[FlashBlock] * FlashBlock);
    } else if (frame.size() == EepromFrame && frame[EepromBlock] < EepromSize / EepromBlock) {
        std::copy_n(frame.begin(), EepromBlock, eeprom_.begin() + frame[EepromBlock] * EepromBlock);
    } else if (frame.size() == FinishFrame &&
               std::all_of(frame.begin(), frame.begin() + 6, [](auto b) { return b == 0; })) {
        // The new firmware starts: the panel is a MODBUS slave again.
        bootloaderFinished_ = true;
        bootloader_ = false;
    } else {
        return {};
    }
    ++framesAccepted_;
    return {0x07, 0xA5};
}

} // namespace tarem::sim
