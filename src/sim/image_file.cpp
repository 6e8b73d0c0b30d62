#include "sim/image_file.h"

#include "link/crc16.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tarem::sim {

bool writeAssembledImage(const PanelSimulator& panel, const std::string& path, std::string& error) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                               &std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const auto& flash = panel.flashImage();
    const auto& eeprom = panel.eepromImage();
    if (std::fwrite(flash.data(), 1, flash.size(), file.get()) != flash.size() ||
        std::fwrite(eeprom.data(), 1, eeprom.size(), file.get()) != eeprom.size() ||
        std::fflush(file.get()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::string describeAssembledImage(const PanelSimulator& panel) {
    const std::uint16_t flashCrc = link::Crc16(panel.flashImage());
    const auto copies = panel.eepromImageCrc();
    std::array<char, 160> text{};
    if (copies && *copies == flashCrc) {
        std::snprintf(text.data(), text.size(),
                      "firmware image assembled from %d frames: flash CRC %04X matches its "
                      "three copies in EEPROM",
                      panel.bootloaderFramesAccepted(), flashCrc);
    } else {
        std::snprintf(text.data(), text.size(),
                      "firmware image assembled from %d frames: flash CRC %04X does NOT match "
                      "the copies in EEPROM",
                      panel.bootloaderFramesAccepted(), flashCrc);
    }
    return text.data();
}

} // namespace tarem::sim
