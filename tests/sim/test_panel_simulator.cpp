/*
 * Drives PanelSimulator directly with frames from modbus_frames.h and checks its answers byte for
 * byte and its state through reg and snapshot. The tests cover the status block, the running
 * clock, exceptions and silences, commands, configuration registers, the event archive ring and
 * the bootloader that assembles flash and EEPROM images. Each process call takes a request and a
 * time in milliseconds and returns the answer, which is empty when the panel stays silent.
 */
#include "sim/modbus_frames.h"

#include "sim/panel_simulator.h"

#include <gtest/gtest.h>

#include <numeric>

using tarem::sim::PanelSimulator;
using namespace tarem::test;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

namespace {

// The address a fresh panel answers at, as the status block's second register shows.
constexpr std::uint8_t Panel = 247;

// The register values of a function-3 answer, after checking its header and CRC.
Words registersOf(const Bytes& answer) {
    // An answer is address, function, byte count, data and two CRC bytes, so it has at least 5
    // bytes and size - 5 data bytes. For example, 32 registers give 69 bytes.
    EXPECT_GE(answer.size(), 5U);
    if (answer.size() < 5) {
        return {};
    }
    EXPECT_EQ(answer[1], 0x03);
    EXPECT_EQ(answer[2], answer.size() - 5);
    EXPECT_EQ(crcAppended(Bytes(answer.begin(), answer.end() - 2)), answer);
    Words words;
    // The bound i + 3 < size stops before the CRC. Each register is read high byte first.
    for (std::size_t i = 3; i + 3 < answer.size(); i += 2) {
        words.push_back(static_cast<std::uint16_t>(answer[i] << 8 | answer[i + 1]));
    }
    return words;
}

Words readBack(PanelSimulator& p, std::uint16_t first, std::uint16_t quantity,
               std::int64_t nowMs = 0) {
    return registersOf(p.process(readFrame(Panel, first, quantity), nowMs));
}

// Everything a refused or ignored request must leave alone.
Words snapshot(const PanelSimulator& p) {
    // Covers the address, the baud rate, registers 0..31 and the 160 configuration registers
    // 256..415. The archive ring and its pointers are not part of it.
    Words s{p.address(), static_cast<std::uint16_t>(p.baudRate())};
    for (std::uint16_t r = 0; r < 32; ++r) {
        s.push_back(p.reg(r));
    }
    for (std::uint16_t r = 256; r <= 415; ++r) {
        s.push_back(p.reg(r));
    }
    return s;
}

PanelSimulator::Record sampleRecord(int i) {
    // The first two bytes hold i's low and high byte, so records 0..1501 all differ. The other
    // seven bytes are fixed.
    return {static_cast<std::uint8_t>(i & 0xFF),
            static_cast<std::uint8_t>(i >> 8),
            5,
            12,
            30,
            0,
            1,
            2,
            25};
}

} // namespace

TEST(PanelSimulator, StatusBlockOfAFreshPanel) {
    PanelSimulator p;
    // The last argument is the time in milliseconds at which the clock is set.
    p.setClock(9, 5, 3, 31, 12, 25, 0);
    p.setLoopState(16, 134);
    const Bytes answer = p.process(readFrame(Panel, 0, 32), 0);
    ASSERT_EQ(answer.size(), 69U);
    // Model 22, address 247 and baud index 4, the fourth rate in the baud table below, 9600.
    Words expected{22, 247, 4};
    expected.insert(expected.end(), 15, 3); // loops 1..15 normal
    // Register 18 holds loop 16 at 134. After it come register 19 at 0, the relays at 0x01,
    // registers 21..24 at 3, an archive count of 0 and the clock in registers 26..31.
    expected.insert(expected.end(), {134, 0, 0x01, 3, 3, 3, 3, 0, 9, 5, 3, 31, 12, 25});
    EXPECT_EQ(registersOf(answer), expected);
}

TEST(PanelSimulator, ClockRunsWithTheTimeOfTheRequests) {
    struct Case {
        Words set; // h, m, s, day, month, year
        std::int64_t elapsedMs;
        Words expected;
    };
    // The clock is set at 500 ms and read 500 + elapsedMs. 999 ms moves nothing and 1000 ms moves
    // one second. The two-digit year 99 rolls over to 0, and 28 February steps to 29 in year 24
    // but to 1 March in year 25.
    const std::vector<Case> cases{
        {{9, 5, 3, 1, 6, 25}, 999, {9, 5, 3, 1, 6, 25}},
        {{9, 5, 3, 1, 6, 25}, 1000, {9, 5, 4, 1, 6, 25}},
        {{9, 5, 3, 1, 6, 25}, 3'600'000, {10, 5, 3, 1, 6, 25}},
        {{23, 59, 59, 31, 12, 99}, 1000, {0, 0, 0, 1, 1, 0}},
        {{23, 59, 59, 28, 2, 24}, 1000, {0, 0, 0, 29, 2, 24}},
        {{23, 59, 59, 28, 2, 25}, 1000, {0, 0, 0, 1, 3, 25}},
    };
    for (const Case& c : cases) {
        PanelSimulator p;
        p.setClock(c.set[0], c.set[1], c.set[2], c.set[3], c.set[4], c.set[5], 500);
        EXPECT_EQ(readBack(p, 26, 6, 500 + c.elapsedMs), c.expected) << c.elapsedMs;
    }
}

TEST(PanelSimulator, FunctionSixteenSetsTheClockWhichThenRuns) {
    PanelSimulator p;
    // Function 16 answers with the first register, 0x001A for 26, and the count, 6. A second
    // later, 23:59:59 on 31 December 25 has become 0:00:00 on 1 January 26.
    const Bytes answer = p.process(writeManyFrame(Panel, 26, {23, 59, 59, 31, 12, 25}), 5000);
    EXPECT_EQ(answer, crcAppended({Panel, 0x10, 0x00, 0x1A, 0x00, 0x06}));
    EXPECT_EQ(readBack(p, 26, 6, 6000), (Words{0, 0, 0, 1, 1, 26}));

    // 31 February is refused as a whole. The read at the same 6000 ms shows the clock unchanged.
    EXPECT_EQ(p.process(writeManyFrame(Panel, 26, {12, 0, 0, 31, 2, 25}), 6000),
              exceptionFrame(Panel, 0x10, PanelSimulator::IllegalDataValue));
    EXPECT_EQ(readBack(p, 26, 6, 6000), (Words{0, 0, 0, 1, 1, 26}));
}

TEST(PanelSimulator, RefusedRequestsGetAnExceptionAndChangeNothing) {
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t function;
        std::uint8_t code;
    };
    constexpr std::uint8_t Function = PanelSimulator::IllegalFunction;
    constexpr std::uint8_t Address = PanelSimulator::IllegalDataAddress;
    constexpr std::uint8_t Value = PanelSimulator::IllegalDataValue;
    // Registers from 32 upward take commands and can be written but not read, and a read of 30..32
    // runs one past the 32-register status block. Quantity is checked before address, so 0 or 126
    // registers at the unmapped 200 give an illegal value, not an illegal address. 28 ring records
    // of 9 bytes need 252 data bytes, which makes a 257-byte answer.
    const std::vector<Case> cases{
        {"function 4", crcAppended({Panel, 0x04, 0, 0, 0, 1}), 0x04, Function},
        {"function 5", crcAppended({Panel, 0x05, 0, 32, 0xFF, 0}), 0x05, Function},
        {"read of the command registers", readFrame(Panel, 32, 1), 0x03, Address},
        {"read past the status block", readFrame(Panel, 30, 3), 0x03, Address},
        {"read between the maps", readFrame(Panel, 200, 1), 0x03, Address},
        {"read past the pointers", readFrame(Panel, 9693, 2), 0x03, Address},
        {"read of no register", readFrame(Panel, 0, 0), 0x03, Value},
        {"read of 126 registers", readFrame(Panel, 256, 126), 0x03, Value},
        {"ring read of 28 records (a 257-byte answer)", readFrame(Panel, 8192, 28), 0x03, Value},
        {"no register at an address outside the map", readFrame(Panel, 200, 0), 0x03, Value},
        {"126 registers at an address outside the map", readFrame(Panel, 200, 126), 0x03, Value},
        {"write to a loop state", writeFrame(Panel, 3, 1), 0x06, Address},
        {"write to the ring", writeFrame(Panel, 8192, 1), 0x06, Address},
        {"write to a pointer", writeFrame(Panel, 9692, 8192), 0x06, Address},
        {"write above the map", writeFrame(Panel, 416, 1), 0x06, Address},
        {"model write without the unlock", writeFrame(Panel, 0, 23), 0x06, Address},
        {"factory reset without the unlock", writeFrame(Panel, 132, 0xAA55), 0x06, Address},
        {"address 0", writeFrame(Panel, 1, 0), 0x06, Value},
        {"address 248", writeFrame(Panel, 1, 248), 0x06, Value},
        {"baud index 0", writeFrame(Panel, 2, 0), 0x06, Value},
        {"baud index 9", writeFrame(Panel, 2, 9), 0x06, Value},
        {"unknown reset code", writeFrame(Panel, 33, 0x1234), 0x06, Value},
        {"arm code on the reset register", writeFrame(Panel, 33, 0x5560), 0x06, Value},
        {"unknown sound-off code", writeFrame(Panel, 32, 0xAA55), 0x06, Value},
        {"archive clear with a wrong code", writeFrame(Panel, 130, 1), 0x06, Value},
        {"wrong unlock code", writeFrame(Panel, 131, 0x5C2F), 0x06, Value},
        {"hour 24", writeFrame(Panel, 26, 24), 0x06, Value},
        {"several registers of the status block", writeManyFrame(Panel, 20, {1, 2}), 0x10, Address},
        {"several registers from the clock on", writeManyFrame(Panel, 30, {1, 2, 3}), 0x10,
         Address},
    };
    // A fresh panel per case, so no earlier case can change the snapshot.
    for (const Case& c : cases) {
        PanelSimulator p;
        const Words before = snapshot(p);
        EXPECT_EQ(p.process(c.request, 0), exceptionFrame(Panel, c.function, c.code)) << c.what;
        EXPECT_EQ(snapshot(p), before) << c.what;
    }
}

TEST(PanelSimulator, RequestsNotForThisPanelOrDamagedAreNotAnswered) {
    Bytes badCrc = readFrame(Panel, 0, 32);
    badCrc.back() ^= 0x01;
    // Broadcasts at address 0 get no answer, not even an exception for an unknown function. A read
    // frame with one byte too many is dropped like a damaged one.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"broadcast read", readFrame(0, 0, 32)},
        {"another address", readFrame(12, 0, 32)},
        {"another address's write", writeFrame(12, 34, 0xAA60)},
        {"bad CRC", badCrc},
        {"two bytes", Bytes{Panel, 0x03}},
        {"read with a spare byte", crcAppended({Panel, 0x03, 0, 0, 0, 1, 0})},
        {"broadcast unknown function", crcAppended({0, 0x04, 0, 0, 0, 1})},
    };
    for (const auto& [what, request] : cases) {
        PanelSimulator p;
        const Words before = snapshot(p);
        EXPECT_TRUE(p.process(request, 0).empty()) << what;
        EXPECT_EQ(snapshot(p), before) << what;
    }
}

TEST(PanelSimulator, CommandsAreEchoedAndShowInTheStatusBlock) {
    struct Case {
        const char* what;
        std::uint16_t presetReg;
        std::uint16_t presetValue;
        std::uint16_t reg;
        std::uint16_t value;
        std::uint16_t expected; // presetReg after the command
    };
    // Loop n sits at register n + 2. The low nibble of the code on register 33 or 34 picks the
    // loop: 0xAA64 is loop 5 and 0xAA6F is loop 16. Disarming sets 129, and arming loop 16 from
    // 129 gives 132.
    const std::vector<Case> cases{
        {"disarm loop 5", 7, 3, 34, 0xAA64, 129},
        {"arm loop 16", 18, 129, 34, 0x556F, 132},
        {"reset loop 1", 3, 5, 33, 0xAA60, 3},
        {"reset loop 16", 18, 2, 33, 0xAA6F, 3},
        {"reset leaves loop 15", 17, 5, 33, 0xAA6F, 5},
        {"panel reset ends a fire", 10, 5, 33, 0xAA55, 3},
        {"panel reset keeps a disarmed loop", 10, 129, 33, 0xAA55, 129},
        {"panel reset sets the relays back to normal", 20, 0x1E, 33, 0xAA55, 0x01},
        {"panel reset drops the ASPT flags", 19, 0x8001, 33, 0xAA55, 0},
        {"fault reset ends a mains fault", 23, 8, 33, 0xAA01, 3},
        {"fault reset ends an open circuit", 4, 2, 33, 0xAA01, 3},
        {"fault reset keeps a fire", 4, 5, 33, 0xAA01, 5},
        {"sound off switches the siren relays off", 20, 0x1F, 32, 0xA55A, 0x07},
        {"sound off at register 0", 20, 0x1F, 0, 0xA55A, 0x07},
    };
    for (const Case& c : cases) {
        PanelSimulator p;
        p.setReg(c.presetReg, c.presetValue);
        const Bytes request = writeFrame(Panel, c.reg, c.value);
        // A successful write is answered with the request itself, byte for byte.
        EXPECT_EQ(p.process(request, 0), request) << c.what;
        EXPECT_EQ(p.reg(c.presetReg), c.expected) << c.what;
    }
}

TEST(PanelSimulator, BroadcastWritesAreActedOnSilently) {
    PanelSimulator p;
    p.setReg(20, 0x1F);
    // Sound off at register 0 and a disarm of loop 2, both sent to address 0, take effect though
    // nothing is answered.
    EXPECT_TRUE(p.process(writeFrame(0, 0, 0xA55A), 0).empty());
    EXPECT_TRUE(p.process(writeFrame(0, 34, 0xAA61), 0).empty());
    EXPECT_EQ(p.reg(20), 0x07);
    EXPECT_EQ(p.reg(4), 129);
}

TEST(PanelSimulator, ConfigurationRegistersKeepWhatIsWritten) {
    PanelSimulator p;
    // Any 16-bit value written to 256..415 is kept, for example 415 * 41 = 17015.
    for (const std::uint16_t r : {256, 271, 287, 383, 384, 397, 398, 399, 400, 415}) {
        const auto value = static_cast<std::uint16_t>(r * 41);
        const Bytes request = writeFrame(Panel, r, value);
        ASSERT_EQ(p.process(request, 0), request) << r;
        EXPECT_EQ(readBack(p, r, 1), Words{value}) << r;
    }
    Words masks(16);
    std::iota(masks.begin(), masks.end(), 0xFF00);
    // The answer echoes first register 0x0190, that is 400, and count 0x10, that is 16.
    EXPECT_EQ(p.process(writeManyFrame(Panel, 400, masks), 0),
              crcAppended({Panel, 0x10, 0x01, 0x90, 0x00, 0x10}));
    EXPECT_EQ(readBack(p, 400, 16), masks);
}

TEST(PanelSimulator, AddressChangeIsEchoedFromTheOldAddressThenTakesEffect) {
    PanelSimulator p;
    const Bytes request = writeFrame(Panel, 1, 12);
    // The echo still carries address 247. Afterwards only address 12 is answered.
    EXPECT_EQ(p.process(request, 0), request);
    EXPECT_EQ(p.address(), 12);
    EXPECT_TRUE(p.process(readFrame(Panel, 0, 1), 0).empty());
    EXPECT_EQ(registersOf(p.process(readFrame(12, 1, 1), 0)), Words{12});
}

TEST(PanelSimulator, BaudIndexOneToEightSelectsTheRate) {
    // Index n selects rates[n - 1]. Register 2 keeps the index, not the rate.
    const std::array<std::uint32_t, 8> rates{1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
    for (std::uint16_t index = 1; index <= 8; ++index) {
        PanelSimulator p;
        const Bytes request = writeFrame(Panel, 2, index);
        EXPECT_EQ(p.process(request, 0), request);
        EXPECT_EQ(p.baudRate(), rates[index - 1U]);
        EXPECT_EQ(p.reg(2), index);
    }
}

TEST(PanelSimulator, ModelWriteNeedsTheUnlockRightBeforeIt) {
    PanelSimulator p;
    // The unlock is a write to register 131, and the model write must be the very next request.
    const Bytes unlock = writeFrame(Panel, 131, 0x5C2E);
    EXPECT_EQ(p.process(unlock, 0), unlock);
    EXPECT_EQ(p.process(writeFrame(Panel, 0, 23), 0), writeFrame(Panel, 0, 23));
    EXPECT_EQ(p.reg(0), 23);

    // Without a fresh unlock the model write gets the same refusal as in the refused-request
    // table. Any request in between, here a write to 384, uses up the unlock. Even when unlocked,
    // 24 is refused as an illegal value, and the model stays 23.
    EXPECT_EQ(p.process(writeFrame(Panel, 0, 22), 0), exceptionFrame(Panel, 0x06, 0x02));
    p.process(unlock, 0);
    p.process(writeFrame(Panel, 384, 1), 0);
    EXPECT_EQ(p.process(writeFrame(Panel, 0, 22), 0), exceptionFrame(Panel, 0x06, 0x02));
    p.process(unlock, 0);
    EXPECT_EQ(p.process(writeFrame(Panel, 0, 24), 0), exceptionFrame(Panel, 0x06, 0x03));
    EXPECT_EQ(p.reg(0), 23);
}

TEST(PanelSimulator, FactoryResetIsEchoedAtTheOldSettingsThenRestores247And9600) {
    PanelSimulator p;
    // Address, rate and register 398 start away from their defaults so the reset can be seen
    // restoring all three.
    p.setAddress(5);
    p.setBaudRate(19200);
    p.setReg(398, 0);
    const Bytes unlock = writeFrame(5, 131, 0x5C2E);
    const Bytes reset = writeFrame(5, 132, 0xAA55);
    EXPECT_EQ(p.process(unlock, 0), unlock);
    // The echo still goes out from address 5, before the defaults take hold.
    EXPECT_EQ(p.process(reset, 0), reset);
    EXPECT_EQ(p.address(), 247);
    EXPECT_EQ(p.baudRate(), 9600U);
    EXPECT_EQ(p.reg(398), 255); // the parameters are back to their factory values
}

TEST(PanelSimulatorArchive, EventsFillTheRingFromItsStart) {
    PanelSimulator p;
    // Records fill the ring from 8192 upward. Register 25 counts them, and the pointers at 9692
    // and 9693 give the newest and the oldest record.
    for (int i = 0; i < 3; ++i) {
        p.addEvent(sampleRecord(i));
    }
    EXPECT_EQ(readBack(p, 25, 1), Words{3});
    EXPECT_EQ(readBack(p, 9692, 2), (Words{8194, 8192}));

    const Bytes one = p.process(readFrame(Panel, 8193, 1), 0);
    // One record is 9 bytes, so one record gives a 3 + 9 + 2 = 14-byte answer with a byte count of
    // 9. Three records give 27 data bytes and 32 bytes in all.
    ASSERT_EQ(one.size(), 14U);
    EXPECT_EQ(one[2], 9);
    const auto second = sampleRecord(1);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), one.begin() + 3));

    const Bytes three = p.process(readFrame(Panel, 8192, 3), 0);
    ASSERT_EQ(three.size(), 32U);
    EXPECT_EQ(three[2], 27);
    for (int i = 0; i < 3; ++i) {
        const auto record = sampleRecord(i);
        EXPECT_TRUE(std::equal(record.begin(), record.end(), three.begin() + 3 + 9 * i)) << i;
    }
}

TEST(PanelSimulatorArchive, ReadAcrossTheEndOfTheRingGoesOnAtItsStart) {
    PanelSimulator p;
    // The ring ends at 9691, so reading three records from 9690 takes 9690, 9691 and then 8192.
    p.setRecord(9690, sampleRecord(1));
    p.setRecord(9691, sampleRecord(2));
    p.setRecord(8192, sampleRecord(3));
    const Bytes answer = p.process(readFrame(Panel, 9690, 3), 0);
    ASSERT_EQ(answer.size(), 32U);
    EXPECT_EQ(crcAppended(Bytes(answer.begin(), answer.end() - 2)), answer);
    Bytes expected;
    for (int i = 1; i <= 3; ++i) {
        const auto record = sampleRecord(i);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(Bytes(answer.begin() + 3, answer.end() - 2), expected);
    // The longest ring read still fits one 256-byte frame.
    EXPECT_EQ(p.process(readFrame(Panel, 9680, 27), 0).size(), 248U);
}

TEST(PanelSimulatorArchive, FullRingOverwritesTheOldestRecord) {
    PanelSimulator p;
    // 1500 records fill 8192..9691. Records 1500 and 1501 then overwrite 8192 and 8193, so the
    // newest is at 8193 and the oldest, record 2, is at 8194.
    for (int i = 0; i < 1502; ++i) {
        p.addEvent(sampleRecord(i));
    }
    EXPECT_EQ(p.reg(25), 1500);
    EXPECT_EQ(readBack(p, 9692, 2), (Words{8193, 8194}));
    EXPECT_EQ(p.record(8193), sampleRecord(1501));
    EXPECT_EQ(p.record(8194), sampleRecord(2));
}

TEST(PanelSimulatorArchive, ClearEmptiesTheArchive) {
    PanelSimulator p;
    for (int i = 0; i < 5; ++i) {
        p.addEvent(sampleRecord(i));
    }
    // Clearing puts both pointers back at 8192 and the count at 0, and leaves the first record all
    // zero.
    const Bytes clear = writeFrame(Panel, 130, 0xAA55);
    EXPECT_EQ(p.process(clear, 0), clear);
    EXPECT_EQ(p.reg(25), 0);
    EXPECT_EQ(readBack(p, 9692, 2), (Words{8192, 8192}));
    EXPECT_EQ(p.record(8192), PanelSimulator::Record{});
}

namespace {

// A bootloader frame: the body and its CRC, low byte first.
Bytes blockFrame(const Bytes& image, std::size_t blockSize, std::size_t block) {
    // A flash block of 512 gives a 515-byte frame and an EEPROM block of 16 gives a 19-byte frame.
    // The block number takes one byte.
    Bytes f(image.begin() + static_cast<std::ptrdiff_t>(block * blockSize),
            image.begin() + static_cast<std::ptrdiff_t>((block + 1) * blockSize));
    f.push_back(static_cast<std::uint8_t>(block));
    return crcAppended(f);
}

// The two-byte answer to each accepted bootloader frame.
const Bytes BlockAck{0x07, 0xA5};
const Bytes FinishFrame{0, 0, 0, 0, 0, 0, 0x00, 0x1B};

} // namespace

TEST(PanelSimulatorBootloader, AcknowledgedFramesAssembleTheImages) {
    PanelSimulator p;
    p.enterBootloader();
    // Entering the bootloader switches the rate to 115200.
    EXPECT_EQ(p.baudRate(), 115200U);

    Bytes flash(PanelSimulator::FlashSize);
    for (std::size_t i = 0; i < flash.size(); ++i) {
        // i * 7 alone repeats every 256 bytes. Adding i / 512 makes each block differ from the one
        // before it.
        flash[i] = static_cast<std::uint8_t>(i * 7 + i / 512);
    }
    Bytes eeprom(PanelSimulator::EepromSize, 0xFF);
    for (std::size_t i = 0; i < 100; ++i) {
        eeprom[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    }
    // EEPROM bytes 0..99 lie in blocks 0..6 and the last six in block 127, which are exactly the
    // blocks sent below. The blocks in between stay 0xFF.
    std::fill(eeprom.end() - 6, eeprom.end(), 0x5A);

    std::size_t frames = 0;
    const auto send = [&](const Bytes& frame) {
        EXPECT_EQ(p.process(frame, 0), BlockAck) << "frame " << frames;
        ++frames;
    };
    for (std::size_t b = 0; b < 120; ++b) {
        send(blockFrame(flash, 512, b));
    }
    for (const std::size_t e : {0, 1, 2, 3, 4, 5, 6, 127}) {
        send(blockFrame(eeprom, 16, e));
    }
    EXPECT_FALSE(p.bootloaderFinished());
    send(FinishFrame);

    EXPECT_EQ(p.flashImage(), flash);
    EXPECT_EQ(p.eepromImage(), eeprom);
    // 120 flash blocks, 8 EEPROM blocks and the finish frame make 129.
    EXPECT_EQ(p.bootloaderFramesAccepted(), 129);
    EXPECT_TRUE(p.bootloaderFinished());
    EXPECT_FALSE(p.inBootloader());
    // After the finish frame the panel answers MODBUS again at 247.
    EXPECT_EQ(registersOf(p.process(readFrame(Panel, 0, 1), 0)), Words{22});
}

TEST(PanelSimulatorBootloader, DamagedOrUnknownFramesAreNotAnswered) {
    const Bytes image(PanelSimulator::FlashSize + 512, 0x11);
    // Byte 100 lies inside the block's data, so only the CRC check can catch the change.
    Bytes badCrc = blockFrame(image, 512, 3);
    badCrc[100] ^= 0x01;
    // Flash block 120 and EEPROM block 128 lie past the last blocks the images hold. A 20-byte
    // frame has none of the 515, 19 or 8 bytes of the frames accepted elsewhere.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"flash block with a bad CRC", badCrc},
        {"flash block 120", blockFrame(image, 512, 120)},
        {"eeprom block 128", blockFrame(image, 16, 128)},
        {"frame of 20 bytes", crcAppended(Bytes(18, 0x22))},
        {"MODBUS read", readFrame(Panel, 0, 32)},
    };
    for (const auto& [what, frame] : cases) {
        PanelSimulator p;
        p.enterBootloader();
        EXPECT_TRUE(p.process(frame, 0).empty()) << what;
        EXPECT_EQ(p.bootloaderFramesAccepted(), 0) << what;
        EXPECT_EQ(p.flashImage(), Bytes(PanelSimulator::FlashSize, 0xFF)) << what;
        EXPECT_EQ(p.eepromImage(), Bytes(PanelSimulator::EepromSize, 0xFF)) << what;
    }
}

// The faults a test or the program asks of the bootloader, and the entry into it that the
// demo uses: each applies to the frames it names and then the bootloader is itself again.
TEST(PanelSimulatorBootloader, TrailingByteSilenceAndEntryOnTheFirstFlashFrame) {
    const Bytes image(PanelSimulator::FlashSize, 0x11);
    const Bytes flash0 = blockFrame(image, 512, 0);
    const Bytes flash1 = blockFrame(image, 512, 1);

    PanelSimulator p;
    p.enterBootloader();
    // Each count is the number of frames the fault applies to: one silence, then one
    // acknowledgement with a trailing byte.
    p.setBootloaderTrailingByte(1);
    p.setBootloaderSilent(1);
    // The silenced frame is not taken either, so the repeat of block 0 is the first accepted
    // frame.
    EXPECT_TRUE(p.process(flash0, 0).empty()) << "lost first";
    EXPECT_EQ(p.bootloaderFramesAccepted(), 0);
    EXPECT_EQ(p.process(flash0, 0), (Bytes{0x07, 0xA5, 0x00})) << "then three bytes, taken";
    EXPECT_EQ(p.bootloaderFramesAccepted(), 1);
    EXPECT_EQ(p.process(flash1, 0), BlockAck);

    PanelSimulator modbus;
    EXPECT_TRUE(modbus.process(flash0, 0).empty()) << "a MODBUS slave ignores it by default";
    EXPECT_FALSE(modbus.inBootloader());
    // With entry on upgrade, flash block 1 is still ignored, while block 0 both switches to the
    // bootloader and counts as accepted.
    modbus.setEnterBootloaderOnUpgrade(true);
    EXPECT_TRUE(modbus.process(flash1, 0).empty()) << "only flash frame 0 starts an upgrade";
    EXPECT_EQ(modbus.process(flash0, 0), BlockAck);
    EXPECT_TRUE(modbus.inBootloader());
    EXPECT_EQ(modbus.bootloaderFramesAccepted(), 1);
}
