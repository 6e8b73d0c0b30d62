/*
 * Runs the firmware upgrade end to end against a simulated panel in its bootloader. A test picks
 * an image through the fake file dialog, and the upgrade sends it over the simulated line as flash
 * frames, EEPROM frames and a finish frame. The checks then read back the frames sent, the panel's
 * assembled memories, the window's controls and both logs. The Upgrade fixture holds all the
 * shared state, and the simulated loop's advance calls move time and the exchange on. Faults meant
 * for the first frame are set before choose() is called.
 */
#include "firmware/firmware_upgrade.h"
#include "link/crc16.h"
#include "link/traffic_recorder.h"
#include "support/connection_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using sim::SimulatedLine;

namespace {

// The dialog hands back this path, and the fake file store keeps the image under it; its folder is
// the exeDir set below, where the dialog must start.
constexpr const char* ImagePath = "/opt/tarem/new.hex";

// A packed image of `size` bytes with a pattern no block repeats, and its true CRC.
Bytes imageFile(std::size_t size) {
    Bytes f(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte mixes its index times 31 with a step every 251 bytes, so the 256-byte cycle of
        // i*31 drifts: byte 1 is 31, and byte 251 is (7781 + 1) & 0xFF = 102.
        f[i] = static_cast<std::uint8_t>((i * 31 + i / 251) & 0xFF);
    }
    // Below the minimum size the bare pattern is returned with no CRC written after the flash
    // part, as with the undersized file of the refusal test.
    if (size < firmware::MinImageSize) {
        return f;
    }
    // The CRC covers only the flash part and is stored low byte first right after it; any bytes
    // beyond are EEPROM data.
    const std::uint16_t crc = link::Crc16(std::span(f).first(firmware::FlashSize));
    f[firmware::FlashSize] = static_cast<std::uint8_t>(crc & 0xFF);
    f[firmware::FlashSize + 1] = static_cast<std::uint8_t>(crc >> 8);
    return f;
}

// The panel's bootloader runs; the tool sits at 9600 baud on COM1.
struct Upgrade : test::SimulatedConnection {
    // Built from the connection fixture's frame, link, connection, dialogs and files, so every
    // effect of the upgrade is read back through those fakes.
    firmware::FirmwareUpgrade upgrade{frame, link, connection, dialogs, files};

    Upgrade() {
        frame.BR_9600.setChecked(true); // as the window's creation leaves it
        panel.enterBootloader();
        line.setPortName("COM1");
        // Taken as the dialog's initial folder, which the first test checks.
        files.exeDir = "/opt/tarem";
    }
    // Stores the image, queues its path as the dialog's answer and clicks the menu item that
    // starts the upgrade.
    void choose(const Bytes& file) {
        files.files[ImagePath] = file;
        dialogs.chosenFiles.emplace_back(ImagePath);
        frame.CustomItem13.click();
    }
    // What each frame sent was: 'F' and the flash block, 'E' and the EEPROM block, or
    // 'Z' for the finish frame.
    std::vector<std::pair<char, int>> frames() const {
        std::vector<std::pair<char, int>> out;
        for (const auto& r : line.requests()) {
            // Frames are told apart by length alone: 515 bytes for a flash frame with its block
            // number at byte 512, 19 for an EEPROM frame with it at byte 16, and the length itself
            // for anything else, which the finish frame's 8 bytes give.
            switch (r.bytes.size()) {
            case 515:
                out.emplace_back('F', r.bytes[512]);
                break;
            case 19:
                out.emplace_back('E', r.bytes[16]);
                break;
            default:
                out.emplace_back('Z', static_cast<int>(r.bytes.size()));
            }
        }
        return out;
    }
    // True once the upgrade has undone its changes: progress hidden, the first log shown instead
    // of the second, the page control and both menu items enabled, the link idle and the line back
    // at the 9600 baud the fixture started at.
    bool windowRestored() {
        return !frame.TeProgressBar1.visible() && frame.TeMemo1.visible() &&
               !frame.TeMemo2.visible() && frame.TePageControl1.enabled() &&
               frame.CustomItem2.enabled() && frame.CustomItem4.enabled() &&
               link.state.OperationMode == link::mode::Idle && line.baudRate() == 9600;
    }
};

// The frame order of a complete upgrade, 122 + eepromBlocks frames: 120 flash blocks, the EEPROM
// blocks the file fills, then block 127, which holds the CRC copies at 2042..2047, then the 8-byte
// finish frame. With 128 blocks, block 127 is listed twice.
std::vector<std::pair<char, int>> expectedFrames(int eepromBlocks) {
    std::vector<std::pair<char, int>> f;
    for (int b = 0; b < 120; ++b) {
        f.emplace_back('F', b);
    }
    for (int e = 0; e < eepromBlocks; ++e) {
        f.emplace_back('E', e);
    }
    f.emplace_back('E', 127);
    f.emplace_back('Z', 8);
    return f;
}

// What the bootloader should hold after loading a file: its flash bytes, and its EEPROM
// bytes padded with FF with the CRC three times at 2042..2047.
void expectAssembled(const sim::PanelSimulator& panel, const Bytes& file) {
    // Flash must match the file's first FlashSize bytes. The EEPROM starts as all FF, takes the
    // file's bytes after the two CRC bytes, then gets the CRC at 2042, 2044 and 2046, over any
    // file data there.
    const auto flashEnd = file.begin() + firmware::FlashSize;
    EXPECT_TRUE(std::equal(file.begin(), flashEnd, panel.flashImage().begin()));
    Bytes eeprom(firmware::EepromSize, 0xFF);
    std::copy(flashEnd + 2, file.end(), eeprom.begin());
    for (std::size_t i = 2042; i < 2048; i += 2) {
        eeprom[i] = file[firmware::FlashSize];
        eeprom[i + 1] = file[firmware::FlashSize + 1];
    }
    EXPECT_EQ(panel.eepromImage(), eeprom);
}

} // namespace

TEST(FirmwareUpgrade, LoadsEveryFileSizeFrameByFrameAndEndsWithTheSuccessLines) {
    struct Case {
        std::size_t size;
        int eepromBlocks;
    };
    // 61442 bytes hold flash and CRC only; 61542 add 100 EEPROM bytes, which take 7 blocks (six
    // full, one partial); 63490 add 2048, all 128 blocks.
    for (const Case c : {Case{61442, 0}, Case{61542, 7}, Case{63490, 128}}) {
        SCOPED_TRACE(c.size);
        Upgrade u;
        const Bytes file = imageFile(c.size);
        u.choose(file);

        // The dialog is asked exactly once, with a fixed title, prompt, filter and starting
        // folder.
        ASSERT_EQ(u.dialogs.fileRequests.size(), 1U);
        const ui::FileDialogRequest& d = u.dialogs.fileRequests[0];
        EXPECT_EQ(d.title, "    OPEN");
        EXPECT_EQ(d.fileName, " -> ВЫБЕРИТЕ ФАЙЛ С ПРОШИВКОЙ...");
        EXPECT_EQ(d.filter, "hex файлы|*.hex");
        EXPECT_EQ(d.filterIndex, 1);
        EXPECT_EQ(d.initialDir, "/opt/tarem");

        // While the upgrade runs, the page control and two menu items are locked, CustomItem1
        // stays usable and the second log replaces the first.
        EXPECT_EQ(u.link.state.OperationMode, link::mode::Upgrade);
        EXPECT_FALSE(u.frame.TePageControl1.enabled());
        EXPECT_FALSE(u.frame.CustomItem2.enabled());
        EXPECT_FALSE(u.frame.CustomItem4.enabled());
        EXPECT_TRUE(u.frame.CustomItem1.enabled());
        EXPECT_FALSE(u.frame.TeMemo1.visible());
        EXPECT_THAT(u.frame.TeMemo2.lines(), ElementsAre("   : download firmware..."));
        // The bar's maximum is one less than the frame count: 121 + 7 = 128 for the 61542-byte
        // file, whose upgrade sends 129 frames.
        EXPECT_EQ(u.frame.TeProgressBar1.maximum(), c.eepromBlocks + 121);
        EXPECT_EQ(u.frame.TeProgressBar1.position(), 1);

        // Halfway through the flash frames the bar stands at 59 after 60 requests.
        ASSERT_TRUE(u.loop.advanceUntil([&] { return u.line.requests().size() == 60; }, 60'000));
        EXPECT_EQ(u.frame.TeProgressBar1.position(), 59);

        // Every frame goes at 115200 baud though the window was left at 9600; windowRestored then
        // checks that the line is back at 9600.
        ASSERT_TRUE(u.runToIdle(60'000));
        EXPECT_EQ(u.frames(), expectedFrames(c.eepromBlocks));
        for (const auto& r : u.line.requests()) {
            ASSERT_EQ(r.baud, 115200U);
        }
        // The panel must report its bootloader finished and hold exactly the flash and EEPROM that
        // expectAssembled builds from the file.
        EXPECT_TRUE(u.panel.bootloaderFinished());
        expectAssembled(u.panel, file);
        EXPECT_THAT(u.frame.TeMemo1.lines(), ElementsAre("   : firmware upgrade...", "   : OK.",
                                                         "   : Активный интерфейс -> RS-485",
                                                         "   : Порт COM1 больше недоступен."));
        EXPECT_EQ(u.frame.TeMemo1.color(), ui::Blue);
        EXPECT_TRUE(u.windowRestored());
        EXPECT_FALSE(u.line.isOpen());
        // RequestKind is cleared, and the status bar shows address 247 and 9600 baud again.
        EXPECT_EQ(u.link.state.RequestKind, 0);
        EXPECT_EQ(u.frame.StatusBar1.panelText(2), "DEVICE : А = 247; Baud = 9600");
    }
}

// Nothing but the line and the bootloader paces the frames: each goes out when the
// previous acknowledgement has been read and the 5 ms that end its exchange are over.
TEST(FirmwareUpgrade, EachFrameFollowsTheLastAcknowledgementAfterFiveMilliseconds) {
    Upgrade u;
    u.choose(imageFile(61542));
    ASSERT_TRUE(u.runToIdle(60'000));
    const auto& r = u.line.requests();
    // Each gap is the line time of the previous frame at 115200 baud, the bootloader's turnaround,
    // the line time of the 2-byte acknowledgement and the 5 ms of silence that end the exchange;
    // any extra delay, such as a timer tick, breaks the equality.
    for (std::size_t i = 1; i < r.size(); ++i) {
        const std::int64_t expected = SimulatedLine::lineTimeMs(r[i - 1].bytes.size(), 115200) +
                                      u.line.turnaroundMs + SimulatedLine::lineTimeMs(2, 115200) +
                                      5;
        ASSERT_EQ(r[i].timeMs - r[i - 1].timeMs, expected) << "frame " << i;
    }
}

TEST(FirmwareUpgrade, AFileOfTheWrongSizeIsRefusedAndNothingIsSent) {
    // Each size is one byte outside the 61442 and 63490 that load: one short, one long.
    for (const std::size_t size : {61441U, 63491U}) {
        SCOPED_TRACE(size);
        Upgrade u;
        u.choose(imageFile(size));
        EXPECT_THAT(u.frame.TeMemo1.lines(), ElementsAre("   : download firmware...",
                                                         "   : ОШИБКА: НЕВЕРНЫЙ РАЗМЕР ФАЙЛА."));
        EXPECT_EQ(u.frame.TeMemo1.color(), ui::Blue);
        // Five seconds pass with no request, the baud untouched and the menu item still enabled.
        u.loop.advance(5000);
        EXPECT_TRUE(u.line.requests().empty());
        EXPECT_EQ(u.link.state.OperationMode, link::mode::Idle);
        EXPECT_EQ(u.line.baudRate(), 9600U);
        EXPECT_TRUE(u.frame.CustomItem13.effectivelyEnabled());
    }
}

TEST(FirmwareUpgrade, AFileThatCannotBeReadOrADialogCancelledSendsNothing) {
    Upgrade u;
    // No file is queued on the dialog, so it comes back cancelled and the log keeps its starting
    // lines.
    u.frame.CustomItem13.click(); // cancelled
    EXPECT_THAT(u.frame.TeMemo1.lines(), ElementsAre("TX :", "RX :"));

    // The fake file store refuses this path with the given reason, which the log shows; the second
    // log never appears because the upgrade never starts.
    u.files.unreadable[ImagePath] = "Permission denied";
    u.dialogs.chosenFiles.emplace_back(ImagePath);
    u.frame.CustomItem13.click();
    EXPECT_THAT(u.frame.TeMemo1.lines(), ElementsAre("   : ERROR - Permission denied."));
    EXPECT_FALSE(u.frame.TeMemo2.visible());
    u.loop.advance(5000);
    EXPECT_TRUE(u.line.requests().empty());
    EXPECT_EQ(u.link.state.OperationMode, link::mode::Idle);
}

// 07 A5 00 is three bytes, not the two of an acknowledgement: the frame is sent again, and
// the 00 is not taken for the start of the next answer.
TEST(FirmwareUpgrade, AThirdByteSpoilsTheAcknowledgementAndTheFrameIsSentAgain) {
    Upgrade u;
    // The first two acknowledgements get a third byte, so block 0 goes out three times; by the
    // second request one failure is counted.
    u.panel.setBootloaderTrailingByte(2);
    const Bytes file = imageFile(61442);
    u.choose(file);
    ASSERT_TRUE(u.loop.advanceUntil([&] { return u.line.requests().size() == 2; }, 5000));
    EXPECT_EQ(u.frame.StatusBar1.panelText(2), "UPGRADE PROCESS : ОШИБКИ -> 01");
    ASSERT_TRUE(u.runToIdle(60'000));
    auto frames = u.frames();
    ASSERT_GE(frames.size(), 3U);
    EXPECT_EQ(frames[0], std::make_pair('F', 0));
    EXPECT_EQ(frames[1], std::make_pair('F', 0));
    EXPECT_EQ(frames[2], std::make_pair('F', 0));
    // Dropping the two resends must leave exactly the normal frame order.
    frames.erase(frames.begin(), frames.begin() + 2);
    EXPECT_EQ(frames, expectedFrames(0));
    expectAssembled(u.panel, file);
    EXPECT_EQ(u.frame.TeMemo1.lines()[1], "   : OK.");
}

TEST(FirmwareUpgrade, SixConsecutiveFailuresAbandonTheUpgrade) {
    Upgrade u;
    // The bootloader ignores six frames in a row; the status bar shows 05 as the sixth goes out,
    // and the sixth failure abandons the upgrade.
    u.panel.setBootloaderSilent(6);
    u.choose(imageFile(61442));
    ASSERT_TRUE(u.loop.advanceUntil([&] { return u.line.requests().size() == 6; }, 10'000));
    EXPECT_EQ(u.frame.StatusBar1.panelText(2), "UPGRADE PROCESS : ОШИБКИ -> 05");
    ASSERT_TRUE(u.runToIdle(10'000));
    EXPECT_EQ(u.line.requests().size(), 6U);
    const auto& r = u.line.requests();
    EXPECT_EQ(r[1].timeMs - r[0].timeMs, 1000 + 20) << "time-out, then the sequencer's tick";
    EXPECT_THAT(u.frame.TeMemo1.lines(),
                ElementsAre("   : firmware upgrade...", "   : ERROR: Нет ответа от прибора.",
                            "   : ? -> Перезапустить прибор в режиме загрузчика;",
                            "   :   -> Проверить настройки COM порта;"));
    EXPECT_TRUE(u.windowRestored());
    EXPECT_FALSE(u.line.isOpen());
    EXPECT_EQ(u.frame.StatusBar1.panelText(2), "DEVICE : А = 247; Baud = 9600");
    // Nothing more is sent once the upgrade is abandoned.
    u.loop.advance(5000);
    EXPECT_EQ(u.line.requests().size(), 6U);
}

// Five failures and then an acknowledgement start the count again: five more on the next
// frame do not abandon the upgrade.
TEST(FirmwareUpgrade, AnAcknowledgementResetsTheFailureCount) {
    Upgrade u;
    // Five silences on block 0 and then its acknowledgement; five more silences follow, and the
    // upgrade still ends with OK after 122 frames plus ten resends.
    u.panel.setBootloaderSilent(5);
    const Bytes file = imageFile(61442);
    u.choose(file);
    ASSERT_TRUE(
        u.loop.advanceUntil([&] { return u.panel.bootloaderFramesAccepted() == 1; }, 10'000));
    u.panel.setBootloaderSilent(5);
    ASSERT_TRUE(u.runToIdle(60'000));
    EXPECT_EQ(u.line.requests().size(), 122U + 10U);
    EXPECT_EQ(u.link.state.ErrorCount, 0);
    EXPECT_EQ(u.frame.TeMemo1.lines()[1], "   : OK.");
    expectAssembled(u.panel, file);
}

TEST(FirmwareUpgrade, APortThatCannotBeOpenedEndsTheUpgradeAtOnce) {
    // Either the first open fails, so nothing is sent, or writing fails after ten frames; both end
    // with the same port message and a restored window.
    for (const bool midway : {false, true}) {
        SCOPED_TRACE(midway ? "at frame 10" : "at the first frame");
        Upgrade u;
        if (!midway) {
            u.line.setFailOpen(true);
        }
        u.choose(imageFile(61442));
        if (midway) {
            ASSERT_TRUE(u.loop.advanceUntil([&] { return u.line.requests().size() == 10; }, 5000));
            u.line.setFailWrite(true);
        }
        ASSERT_TRUE(u.runToIdle(5000));
        EXPECT_THAT(u.frame.TeMemo1.lines(),
                    ElementsAre("   : firmware upgrade...",
                                "   : ОСТАНОВЛЕНО - ОШИБКА ОТКРЫТИЯ ПОРТА COM1"));
        EXPECT_TRUE(u.windowRestored());
        EXPECT_EQ(u.line.requests().size(), midway ? 10U : 0U);
    }
}

// A retry that cannot be written ends the upgrade the same way.
TEST(FirmwareUpgrade, ARetryThatCannotBeWrittenEndsTheUpgrade) {
    Upgrade u;
    // Frame 0 goes unanswered, and its resend then cannot be written.
    u.panel.setBootloaderSilent(1);
    u.choose(imageFile(61442));
    u.line.setFailWrite(true);
    ASSERT_TRUE(u.runToIdle(5000));
    EXPECT_EQ(u.frame.TeMemo1.lines().back(), "   : ОСТАНОВЛЕНО - ОШИБКА ОТКРЫТИЯ ПОРТА COM1");
    EXPECT_TRUE(u.windowRestored());
}

// An acknowledgement counts only for the frame just written. A bootloader that sends one
// twice makes the frames and the acknowledgements drift one apart: the upgrade must then
// never end with the success lines. A second acknowledgement close behind the first spoils
// that answer, and the frame is sent again.
TEST(FirmwareUpgrade, AnAcknowledgementSentTwiceIsNeverTakenForTheNextFrames) {
    struct Case {
        const char* name;
        int duplicateDelayMs;
        int every; // the acknowledgement of every such frame comes twice, from frame 10 on
        int turnaroundMs;
        bool succeeds;
    };
    // Only the last case brings the copy 2 ms behind the first acknowledgement, inside that
    // exchange, where it spoils the answer; at 50 ms it lands in a later frame's exchange, and the
    // upgrade must end in the no-answer error, never OK.
    for (const Case c : {Case{"frame 10, again 50 ms later", 50, 1000, 5, false},
                         Case{"every ninth frame, again 50 ms later", 50, 9, 5, false},
                         Case{"a slow bootloader, frame 10 again 50 ms later", 50, 1000, 30, false},
                         Case{"frame 10, again 2 ms later", 2, 1000, 5, true}}) {
        SCOPED_TRACE(c.name);
        Upgrade u;
        u.line.duplicateDelayMs = c.duplicateDelayMs;
        u.line.turnaroundMs = c.turnaroundMs;
        // One fault is queued per frame of the 122-frame file: with every 1000 only frame 10 is
        // doubled, with every 9 frames 10, 19, 28 and on.
        for (int frame = 0; frame < 122; ++frame) {
            const bool twice = frame >= 10 && (frame - 10) % c.every == 0;
            u.line.queueFault(twice ? SimulatedLine::Fault::DuplicateAnswer
                                    : SimulatedLine::Fault::None);
        }
        const Bytes file = imageFile(61442);
        u.choose(file);
        ASSERT_TRUE(u.runToIdle(60'000));
        EXPECT_TRUE(u.windowRestored());
        if (!c.succeeds) {
            EXPECT_EQ(u.frame.TeMemo1.lines().at(1), "   : ERROR: Нет ответа от прибора.");
            continue;
        }
        EXPECT_EQ(u.frame.TeMemo1.lines().at(1), "   : OK.");
        auto frames = u.frames();
        ASSERT_GE(frames.size(), 12U);
        // Frame 10 appears at index 10 and again at 11; removing the resend must leave the normal
        // order.
        EXPECT_EQ(frames[11], std::make_pair('F', 10)) << "frame 10 is sent again";
        frames.erase(frames.begin() + 11);
        EXPECT_EQ(frames, expectedFrames(0));
        expectAssembled(u.panel, file);
    }
}

// The upgrade leaves a trace in the record of the traffic (the traffic file): its start,
// every failed frame and its end, while the window's log shows only its closing lines.
TEST(FirmwareUpgrade, TheRecordKeepsTheStartEveryFailedFrameAndTheEnd) {
    struct Recorded {
        // lines is declared before recorder, so it is built before the recorder whose callback
        // writes into it.
        explicit Recorded(link::Link& link)
            : recorder(link, nullptr, [this](std::string_view l) {
                  if (l.starts_with("UPGRADE ")) {
                      lines.emplace_back(l);
                  }
              }) {}
        std::vector<std::string> lines;
        link::TrafficRecorder recorder;
    };
    Upgrade u;
    const Recorded record(u.link);
    // Frame 0 goes unanswered once; after 12 requests, frame 0 twice and frames 1 to 10, block
    // 10's acknowledgement gets the trailing 00.
    u.panel.setBootloaderSilent(1);
    u.choose(imageFile(61542));
    ASSERT_TRUE(u.loop.advanceUntil([&] { return u.line.requests().size() == 12; }, 10'000));
    u.panel.setBootloaderTrailingByte(1);
    ASSERT_TRUE(u.runToIdle(60'000));
    // 129 frames for 61542 bytes: 120 flash, 7 EEPROM, block 127 and the finish frame; only the
    // two failures get lines of their own.
    EXPECT_THAT(record.lines,
                ElementsAre("UPGRADE START : /opt/tarem/new.hex, 61542 bytes, 129 frames",
                            "UPGRADE FRAME 0 (flash block 0) : NO ANSWER",
                            "UPGRADE FRAME 10 (flash block 10) : NOT ACKNOWLEDGED: 07 A5 00",
                            "UPGRADE END : OK, 129 frames acknowledged"));
    EXPECT_THAT(u.frame.TeMemo1.lines(), ElementsAre("   : firmware upgrade...", "   : OK.",
                                                     "   : Активный интерфейс -> RS-485",
                                                     "   : Порт COM1 больше недоступен."));

    Upgrade gone;
    const Recorded goneRecord(gone.link);
    gone.panel.setBootloaderSilent(6);
    gone.choose(imageFile(61442));
    ASSERT_TRUE(gone.runToIdle(60'000));
    // Six silent frames give START, six FRAME lines and END, eight lines in all.
    ASSERT_EQ(goneRecord.lines.size(), 8U);
    EXPECT_EQ(goneRecord.lines.back(),
              "UPGRADE END : ABANDONED AT FRAME 0 (flash block 0) AFTER 6 FAILURES");
}
