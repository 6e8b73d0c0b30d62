/*
 * Checks the bytes a link writes for read and write requests, and how the traffic log lays them
 * out in the memo. The CRC16 and hex helpers are tested first, then whole frames captured by the
 * fixture's port, then the log lines and colour left after a request, after a long frame and after
 * a port that fails to open. Each case builds a fresh LinkFixture, so written frames and log lines
 * start empty.
 */
#include "link/crc16.h"
#include "link/traffic_log.h"
#include "support/link_fixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

using namespace tarem;
using tarem::test::LinkFixture;

TEST(Crc16, CheckValueOfTheStandardString) {
    const std::string s = "123456789";
    const std::vector<std::uint8_t> bytes(s.begin(), s.end());
    // 0x4B37 is the published check value of the Modbus CRC-16 over the nine ASCII digits. The
    // frames below carry the CRC low byte first.
    EXPECT_EQ(link::Crc16(bytes), 0x4B37);
}

TEST(ByteToHex, UpperCaseTwoDigits) {
    // Digits are upper case and always padded to two, so 0 gives "00".
    EXPECT_EQ(link::ByteToHex(0x0A), "0A");
    EXPECT_EQ(link::ByteToHex(0xF7), "F7");
    EXPECT_EQ(link::ByteToHex(0), "00");
}

TEST(Frames, WorkedExamplesAreWrittenByteForByte) {
    struct Case {
        std::uint8_t address;
        bool read;
        std::uint16_t reg;
        std::uint16_t value;
        std::vector<std::uint8_t> expected;
    };
    // Each frame is the address, the function code (3 to read, 6 to write), the register and then
    // the count or value big-endian, then the CRC. For example, register 33 = 0x0021 and value
    // 0xAA55 give 00 21 AA 55, followed by 73 C9.
    const Case cases[] = {
        {247, true, 0, 32, {0xF7, 0x03, 0x00, 0x00, 0x00, 0x20, 0x50, 0x84}},
        {247, false, 33, 0xAA55, {0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55, 0x73, 0xC9}},
        {1, true, 0, 1, {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.link.state.DeviceAddress = c.address;
        // For a read, the fourth field is the register count, so 32 is written as 00 20.
        ASSERT_TRUE(c.read ? f.link.SendReadRegisters(c.reg, c.value)
                           : f.link.SendWriteRegister(c.reg, c.value));
        // A request is written in a single write to the port.
        ASSERT_EQ(f.port.written.size(), 1U);
        EXPECT_EQ(f.port.written[0], c.expected);
    }
}

TEST(TrafficLog, RequestLineEndsWithABlankAndRedColour) {
    LinkFixture f;
    f.link.SendReadRegisters(0, 32);
    // Each byte is logged as two hex digits and a blank, which leaves a trailing blank on the TX
    // line. An empty RX placeholder follows for the answer.
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"TX : F7 03 00 00 00 20 50 84 ", "RX :"}));
    EXPECT_EQ(f.memo.color(), ui::Red);
}

TEST(TrafficLog, LongFramesBreakAfter25RequestBytesAnd35ResponseBytes) {
    struct Case {
        bool request;
        std::size_t size;
        std::vector<std::size_t> bytesPerLine;
    };
    // Each byte takes three characters after a five-character head, so a line is 5 + 3n long. A
    // frame that exactly fills its last line (25 request or 70 response bytes) still gets an empty
    // continuation line holding only the head, hence {25, 0} and {35, 35, 0}.
    const Case cases[] = {
        {true, 21, {21}}, {true, 25, {25, 0}},   {true, 30, {25, 5}},
        {false, 8, {8}},  {false, 69, {35, 34}}, {false, 70, {35, 35, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.size);
        // iota fills the bytes with 0, 1, 2…, so each byte is distinct.
        std::iota(bytes.begin(), bytes.end(), 0);
        const auto lines =
            c.request ? link::FormatRequestLines(bytes) : link::FormatResponseLines(bytes);
        ASSERT_EQ(lines.size(), c.bytesPerLine.size()) << c.size;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Only the first line carries TX or RX; continuation lines are indented with five
            // blanks.
            const std::string head = i == 0 ? (c.request ? "TX : " : "RX : ") : "     ";
            EXPECT_EQ(lines[i].substr(0, 5), head);
            EXPECT_EQ(lines[i].size(), 5 + 3 * c.bytesPerLine[i]) << c.size << " line " << i;
        }
    }
    const auto lines = link::FormatRequestLines(std::vector<std::uint8_t>(26, 0xAB));
    // The 26th byte of a request goes alone onto the second line.
    EXPECT_EQ(lines[1], "     AB ");
}

TEST(TrafficLog, PortThatCannotOpenLeavesRequestPlaceholderAndErrorInBlue) {
    LinkFixture f;
    f.port.setPortName("COM3");
    f.port.failOpen = true;
    // A failed open makes the send return false. The TX line and RX placeholder are still written,
    // then the error naming the port and the system's reason. The memo turns blue, and the receive
    // timer is never started.
    EXPECT_FALSE(f.link.SendWriteRegister(33, 0xAA55));
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"TX : F7 06 00 21 AA 55 73 C9 ",
                                                   "RX :", "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM3",
                                                   "   : No such file or directory"}));
    EXPECT_EQ(f.memo.color(), ui::Blue);
    EXPECT_FALSE(f.link.Timer_Rx.running());
}

// The port error line stays as it is; the line after it gives the system's reason, and
// says what to do when the user may not open the port or another program holds it.
TEST(TrafficLog, APortErrorIsFollowedByTheSystemsReasonAndWhatToDo) {
    using Failure = link::SerialPort::OpenFailure;
    struct Case {
        std::string reason;
        Failure failure;
        std::vector<std::string> after;
    };
    // With Failure::None and no reason, nothing follows the error line. Only NoPermission and Busy
    // add advice after the reason.
    const Case cases[] = {
        {"No such file or directory", Failure::Other, {"   : No such file or directory"}},
        {"Permission denied",
         Failure::NoPermission,
         {"   : Permission denied -> нет прав на порт: добавьте пользователя в группу dialout "
          "(sudo usermod -aG dialout $USER) и войдите в систему заново"}},
        {"Permission error while locking the device",
         Failure::Busy,
         {"   : Permission error while locking the device -> порт занят другой программой"}},
        {"", Failure::None, {}},
    };
    for (const Case& c : cases) {
        ui::Memo memo{"TeMemo1", nullptr};
        link::TrafficLog log(memo);
        log.portOpenError("ttyUSB0", c.reason, c.failure);
        std::vector<std::string> expected{"   : ОШИБКА ОТКРЫТИЯ ПОРТА ttyUSB0"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(memo.lines(), expected) << c.reason;
    }
    // A busy port's lock file names the program that holds it.
    ui::Memo memo{"TeMemo1", nullptr};
    link::TrafficLog log(memo);
    // The fourth argument is appended in parentheses after the busy advice.
    log.portOpenError("ttyUSB0", "Permission error while locking the device", Failure::Busy,
                      "minicom, PID 4711");
    EXPECT_EQ(memo.lines().back(), "   : Permission error while locking the device -> порт занят "
                                   "другой программой (minicom, PID 4711)");
}
