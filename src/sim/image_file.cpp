/*
 * Checks the firmware image that a simulated panel assembled from bootloader frames. It can write
 * the flash and then the EEPROM to a raw file. It can report whether the flash CRC matches the
 * copies held in the EEPROM. It can also compare the assembled bytes with a packed image file. A
 * packed file holds the flash bytes, a two-byte CRC, then EEPROM bytes; compareWithPackedFile
 * expands it to the panel's layout before comparing.
 */
#include "sim/image_file.h"

#include "link/crc16.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tarem::sim {

bool writeAssembledImage(const PanelSimulator& panel, const std::string& path, std::string& error) {
    // The deleter closes the file on every return path.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                               &std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const auto& flash = panel.flashImage();
    const auto& eeprom = panel.eepromImage();
    // Flash is written before the EEPROM, the same order in which compareWithPackedFile builds its
    // expected bytes. A short write or a failed flush reports errno's text.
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
    // An empty result from eepromImageCrc counts as a mismatch.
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
    // snprintf cuts a longer text to 159 characters plus the terminator.
    return text.data();
}

std::string compareWithPackedFile(const PanelSimulator& panel, const std::string& path) {
    constexpr std::size_t Flash = PanelSimulator::FlashSize;
    constexpr std::size_t Eeprom = PanelSimulator::EepromSize;
    // This is the EEPROM offset where the CRC copies start. From there, every two-byte slot to the
    // end of the EEPROM holds the file's CRC.
    constexpr std::size_t CrcCopiesAt = 2042;
    std::vector<std::uint8_t> file;
    if (const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                                 &std::fclose);
        in) {
        std::array<std::uint8_t, 4096> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
            file.insert(file.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        }
    } else {
        return "the image file " + path + " cannot be read: " + std::strerror(errno);
    }
    // Accepted sizes run from flash plus the CRC with no EEPROM bytes, up to a full EEPROM part.
    // Anything shorter or longer is rejected.
    if (file.size() < Flash + 2 || file.size() > Flash + 2 + Eeprom) {
        return "the image file " + path + " has not the size of a packed image";
    }
    std::vector<std::uint8_t> expected(file.begin(), file.begin() + Flash);
    std::vector<std::uint8_t> eeprom(file.begin() + Flash + 2, file.end());
    // A short EEPROM part is padded with 0xFF up to EepromSize.
    eeprom.resize(Eeprom, 0xFF);
    // The CRC copies overwrite whatever the file held at those offsets, byte order kept as in the
    // file. Example: if EepromSize is 2048, the copies land at 2042, 2044 and 2046.
    for (std::size_t i = CrcCopiesAt; i < Eeprom; i += 2) {
        eeprom[i] = file[Flash];
        eeprom[i + 1] = file[Flash + 1];
    }
    expected.insert(expected.end(), eeprom.begin(), eeprom.end());
    std::vector<std::uint8_t> assembled(panel.flashImage());
    assembled.insert(assembled.end(), panel.eepromImage().begin(), panel.eepromImage().end());
    // The offset is counted from the start of flash, so an offset at or past FlashSize lies in the
    // EEPROM part.
    const auto [a, e] = std::mismatch(assembled.begin(), assembled.end(), expected.begin());
    if (a == assembled.end()) {
        return "the assembled image matches " + path + " byte for byte";
    }
    return "the assembled image differs from " + path + " at byte " +
           std::to_string(a - assembled.begin());
}

} // namespace tarem::sim
