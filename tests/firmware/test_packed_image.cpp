/*
 * Checks how UnpackImage splits a firmware file into a flash part, two CRC bytes and an EEPROM
 * part, and how FrameOfStep turns the result into numbered bootloader frames. Every file comes
 * from fileOf, so each expected byte follows from its position. The file size alone decides
 * whether the file is accepted and how many EEPROM blocks it has, and that count in turn fixes the
 * number of upload steps.
 */
#include "firmware/packed_image.h"
#include "link/crc16.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem::firmware;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file of `size` bytes: flash byte i is i * 7, the CRC bytes 0x34 0x12, EEPROM byte i is
// 0x80 + i (mod 256).
Bytes fileOf(std::size_t size) {
    Bytes f(size);
    for (std::size_t i = 0; i < size; ++i) {
        f[i] = static_cast<std::uint8_t>(i < FlashSize ? i * 7 : 0x80 + (i - MinImageSize));
    }
    // Writes the CRC into the two positions after the flash, low byte first, so UnpackImage reads
    // 0x1234. Files shorter than MinImageSize keep the loop's values there.
    if (size >= MinImageSize) {
        f[FlashSize] = 0x34;
        f[FlashSize + 1] = 0x12;
    }
    return f;
}

} // namespace

TEST(PackedImage, SizeDecidesTheEepromBlocksAndTheNumberOfSteps) {
    struct Case {
        std::size_t size;
        bool accepted;
        int blocks;
    };
    // An accepted size is 61442 plus the EEPROM length, counted in 16-byte blocks rounded up. For
    // example, 61459 leaves 17 EEPROM bytes, which is two blocks. 61441 is one byte short of flash
    // plus CRC, and 63491 is one byte past a 2048-byte EEPROM.
    for (const Case c : {Case{61441, false, 0}, Case{61442, true, 0}, Case{61443, true, 1},
                         Case{61458, true, 1}, Case{61459, true, 2}, Case{61542, true, 7},
                         Case{63490, true, 128}, Case{63491, false, 0}, Case{0, false, 0}}) {
        SCOPED_TRACE(c.size);
        const auto image = UnpackImage(fileOf(c.size));
        ASSERT_EQ(image.has_value(), c.accepted);
        if (image) {
            EXPECT_EQ(image->EepromBlockCount, c.blocks);
            EXPECT_EQ(image->lastStep(), c.blocks + 121) << "the progress maximum";
        }
    }
}

TEST(PackedImage, UnfilledBytesAreFFAndTheCrcIsCopiedThreeTimesOverTheEepromEnd) {
    // 61542 leaves 100 EEPROM bytes. Bytes 100 to 2041 therefore show the fill, and the CRC copies
    // sit in the last six of the 2048 bytes.
    const Bytes file = fileOf(61542);
    const auto image = UnpackImage(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->ImageCrc, 0x1234);
    EXPECT_TRUE(std::equal(image->FlashImage.begin(), image->FlashImage.end(), file.begin()));
    EXPECT_EQ(image->EepromImage[0], 0x80);
    EXPECT_EQ(image->EepromImage[99], 0x80 + 99);
    EXPECT_EQ(image->EepromImage[100], 0xFF);
    EXPECT_EQ(image->EepromImage[2041], 0xFF);
    EXPECT_THAT(Bytes(image->EepromImage.begin() + 2042, image->EepromImage.end()),
                testing::ElementsAre(0x34, 0x12, 0x34, 0x12, 0x34, 0x12));

    // A full EEPROM has its own last six bytes replaced.
    const auto full = UnpackImage(fileOf(63490));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->EepromImage[2041], static_cast<std::uint8_t>(0x80 + 2041));
    EXPECT_EQ(full->EepromImage[2042], 0x34);
    EXPECT_EQ(full->EepromImage[2047], 0x12);
}

TEST(PackedImage, FramesCarryTheirBlockAndEndInTheCrc) {
    const auto image = UnpackImage(fileOf(61542));
    ASSERT_TRUE(image);
    // E = 7: flash 0..119, EEPROM 0..6, EEPROM 127, finish.
    struct Case {
        int step;
        std::size_t size;
        int block;
        int timeoutMs;
    };
    // Flash frames carry 512 data bytes and EEPROM frames carry 16. Each is followed by the block
    // number and a two-byte CRC, which gives sizes of 515 and 19.
    for (const Case c : {Case{0, 515, 0, 1000}, Case{119, 515, 119, 1000}, Case{120, 19, 0, 500},
                         Case{126, 19, 6, 500}, Case{127, 19, 127, 500}}) {
        SCOPED_TRACE(c.step);
        const BootloaderFrame f = FrameOfStep(*image, c.step);
        ASSERT_EQ(f.bytes.size(), c.size);
        EXPECT_EQ(f.bytes[c.size - 3], c.block);
        EXPECT_EQ(f.timeoutMs, c.timeoutMs);
        const std::uint16_t crc = tarem::link::Crc16(std::span(f.bytes).first(c.size - 2));
        EXPECT_EQ(f.bytes[c.size - 2], crc & 0xFF);
        EXPECT_EQ(f.bytes[c.size - 1], crc >> 8);
    }
    const BootloaderFrame flash1 = FrameOfStep(*image, 1);
    // Step 1 starts at file byte 512, whose value 512 * 7 = 3584 keeps only its low byte.
    EXPECT_EQ(flash1.bytes[0], static_cast<std::uint8_t>(512 * 7));
    EXPECT_EQ(FrameOfStep(*image, 127).bytes[10], 0x34) << "EEPROM 2042 is byte 10 of block 127";
    const BootloaderFrame finish = FrameOfStep(*image, 128);
    EXPECT_EQ(finish.bytes, (Bytes{0, 0, 0, 0, 0, 0, 0x00, 0x1B}));
    EXPECT_EQ(finish.timeoutMs, 1000);
}
