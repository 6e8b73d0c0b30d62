/*
 * Feeds the simulator's bootloader a packed image made of flash, its CRC and 40 EEPROM bytes. It
 * then checks describeAssembledImage, compareWithPackedFile and writeAssembledImage against the
 * file on disk and against flashImage followed by eepromImage.
 */
#include "sim/modbus_frames.h"

#include "link/crc16.h"
#include "sim/image_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

using tarem::sim::PanelSimulator;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::string tempPath(const char* name) {
    return testing::TempDir() + name + std::to_string(::getpid());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Loads a packed image of 61442 + 40 bytes into the bootloader as the tool would.
Bytes loadPackedImage(PanelSimulator& p) {
    // The file holds FlashSize (61440) flash bytes, their two CRC bytes and 40 more. The pattern i
    // * 5 + 1 keeps neighbouring bytes different.
    Bytes file(PanelSimulator::FlashSize + 2 + 40);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i * 5 + 1);
    }
    const std::uint16_t crc = tarem::link::Crc16(std::span(file).first(PanelSimulator::FlashSize));
    file[PanelSimulator::FlashSize] = static_cast<std::uint8_t>(crc & 0xFF);
    file[PanelSimulator::FlashSize + 1] = static_cast<std::uint8_t>(crc >> 8);
    // The 40 bytes after the CRC start the EEPROM, which is padded with 0xFF. Bytes 2042..2047
    // repeat the flash CRC three times, low byte first.
    Bytes eeprom(file.begin() + PanelSimulator::FlashSize + 2, file.end());
    eeprom.resize(PanelSimulator::EepromSize, 0xFF);
    for (std::size_t i = 2042; i < 2048; i += 2) {
        eeprom[i] = file[PanelSimulator::FlashSize];
        eeprom[i + 1] = file[PanelSimulator::FlashSize + 1];
    }
    p.enterBootloader();
    // Each frame is one block of data, its block number and a CRC, and each frame must get a
    // 2-byte acknowledgement.
    const auto send = [&p](const Bytes& data, std::size_t size, std::size_t block) {
        Bytes frame(data.begin() + static_cast<std::ptrdiff_t>(block * size),
                    data.begin() + static_cast<std::ptrdiff_t>((block + 1) * size));
        frame.push_back(static_cast<std::uint8_t>(block));
        EXPECT_EQ(p.process(tarem::test::crcAppended(frame), 0).size(), 2U);
    };
    for (std::size_t b = 0; b < 120; ++b) {
        send(file, 512, b);
    }
    // Blocks 0..2 carry EEPROM bytes 0..47, which include the 40 packed bytes. Block 127 carries
    // the last 16 bytes with the CRC copies.
    for (const std::size_t e : {0, 1, 2, 127}) {
        send(eeprom, 16, e);
    }
    return file;
}

} // namespace

TEST(AssembledImage, IsWrittenAndComparedWithThePackedFile) {
    PanelSimulator p;
    Bytes file = loadPackedImage(p);
    const std::string packed = tempPath("packed");
    writeFile(packed, file);
    EXPECT_THAT(tarem::sim::describeAssembledImage(p), testing::HasSubstr("matches"));
    EXPECT_EQ(tarem::sim::compareWithPackedFile(p, packed),
              "the assembled image matches " + packed + " byte for byte");

    // EEPROM byte 33 sits at 61475 in the packed file but is expected at 61473, an offset counted
    // in the assembled image, which has no CRC bytes between flash and EEPROM.
    file[PanelSimulator::FlashSize + 2 + 33] ^= 0xFF; // EEPROM byte 33
    writeFile(packed, file);
    EXPECT_EQ(tarem::sim::compareWithPackedFile(p, packed),
              "the assembled image differs from " + packed + " at byte 61473");

    const std::string out = tempPath("assembled");
    std::string error;
    ASSERT_TRUE(tarem::sim::writeAssembledImage(p, out, error)) << error;
    std::ifstream in(out, std::ios::binary);
    const Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bytes expected(p.flashImage());
    expected.insert(expected.end(), p.eepromImage().begin(), p.eepromImage().end());
    EXPECT_EQ(written, expected);
    // A path inside a missing directory must fail and fill error.
    EXPECT_FALSE(tarem::sim::writeAssembledImage(p, "/nonexistent-dir/x", error));
    EXPECT_FALSE(error.empty());
    std::remove(packed.c_str());
    std::remove(out.c_str());
}
