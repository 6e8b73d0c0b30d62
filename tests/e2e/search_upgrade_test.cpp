// The device search and the firmware upgrade over a pty: the Qt serial port and event
// loop talking to tarem-panel-sim in a child process.

#include "e2e/panel_process.h"
#include "firmware/firmware_upgrade.h"
#include "link/connection_settings.h"
#include "link/crc16.h"
#include "link/link.h"
#include "link/port_discovery.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_serial_port.h"
#include "search/device_search.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "ui/window_frame.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tarem {
namespace {

using ::testing::ElementsAre;

// The window's parts that the two operations use, on the real port.
struct Window {
    explicit Window(const std::string& portPath) {
        port.setPortName(portPath);
        frame.BR_9600.setChecked(true);
    }
    bool idle() const { return link.Idle(); }
    // Runs the event loop until idle. Unlike QTest::qWaitFor, which sleeps up to 10 ms
    // between its looks, this serves every event as it comes, as the program's own loop
    // does, so the time an operation takes is its own.
    bool waitForIdle(int limitMs) {
        QEventLoop events;
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, &events, [&] {
            if (idle()) {
                events.quit();
            }
        });
        look.start(1);
        QTimer::singleShot(limitMs, &events, &QEventLoop::quit);
        events.exec();
        return idle();
    }

    qt::QtEventLoop loop;
    qt::QtSerialPort port;
    ui::WindowFrame frame;
    link::Link link{loop, port, frame.TeMemo1};
    test::ScriptedDialogs dialogs;
    test::MemoryFiles files;
    test::FixedPortLister lister;
    link::PortDiscovery ports{frame, link, lister, files};
    link::ConnectionSettings connection{frame, link, dialogs, ports};
    search::DeviceSearch search{frame, link, connection};
    firmware::FirmwareUpgrade upgrade{frame, link, connection, dialogs, files};
};

// At the default 150 ms every answer outlasts its probe's wait: it is read whole after
// the next probe went out, so the real port must not purge a read that has begun.
TEST(SearchOverPty, FindsThePanelAtANonDefaultAddressAtTheDefaultDelay) {
    test::PanelProcess panel({"--address", "12", "--model", "23"});
    ASSERT_FALSE(panel.portPath().empty()) << "tarem-panel-sim did not start";
    Window w(panel.portPath());
    ASSERT_EQ(w.link.state.SearchDelay, 150);
    w.frame.CustomItem5.click();
    ASSERT_TRUE(w.waitForIdle(15'000));

    EXPECT_EQ(w.link.state.DeviceAddress, 12);
    EXPECT_EQ(w.connection.TeSpinEdit1.value(), 12);
    const auto& lines = w.frame.TeMemo1.lines();
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines.end()[-2], "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И-01 V2> ПО АДРЕСУ 012");
    EXPECT_EQ(lines.back(), "   : ОК.");
    EXPECT_EQ(w.frame.CustomItem5.caption(), "Start");
}

std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A whole upgrade into the simulator's bootloader, which writes the image it assembled:
// that image must be the file's, byte for byte. (How long it takes is tarem-bench's to
// measure.)
TEST(UpgradeOverPty, LoadsAnImageThatTheBootloaderAssemblesByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.filePath("assembled.bin").toStdString();
    test::PanelProcess panel({"--bootloader", "--image-out", out});
    ASSERT_FALSE(panel.portPath().empty()) << "tarem-panel-sim did not start";
    Window w(panel.portPath());

    constexpr std::size_t EepromBytes = 300;
    std::vector<std::uint8_t> file(firmware::MinImageSize + EepromBytes);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>((i * 13 + i / 509) & 0xFF);
    }
    const std::uint16_t crc = link::Crc16(std::span(file).first(firmware::FlashSize));
    file[firmware::FlashSize] = static_cast<std::uint8_t>(crc & 0xFF);
    file[firmware::FlashSize + 1] = static_cast<std::uint8_t>(crc >> 8);
    w.files.files["/fw.hex"] = file;
    w.dialogs.chosenFiles.emplace_back("/fw.hex");

    w.frame.CustomItem13.click();
    ASSERT_EQ(w.link.state.OperationMode, link::mode::Upgrade);
    ASSERT_TRUE(w.waitForIdle(60'000));

    EXPECT_THAT(w.frame.TeMemo1.lines(),
                ElementsAre("   : firmware upgrade...", "   : OK.",
                            "   : Активный интерфейс -> RS-485",
                            "   : Порт " + panel.portPath() + " больше недоступен."));
    EXPECT_FALSE(w.port.isOpen());
    EXPECT_EQ(w.port.baudRate(), 9600U);

    ASSERT_TRUE(QTest::qWaitFor([&] { return readWhole(out).size() == 63488U; }, 10'000));
    std::vector<std::uint8_t> expected(file.begin(), file.begin() + firmware::FlashSize);
    std::vector<std::uint8_t> eeprom(file.begin() + firmware::MinImageSize, file.end());
    eeprom.resize(firmware::EepromSize, 0xFF);
    for (std::size_t i = firmware::CrcCopiesAt; i < firmware::EepromSize; i += 2) {
        eeprom[i] = file[firmware::FlashSize];
        eeprom[i + 1] = file[firmware::FlashSize + 1];
    }
    expected.insert(expected.end(), eeprom.begin(), eeprom.end());
    EXPECT_TRUE(readWhole(out) == expected) << "the assembled image differs from the file";
}

} // namespace
} // namespace tarem
