// A pulled cable over real pseudo-terminals: tarem-panel-sim killed in the middle of an
// operation, and an adapter's device node taken away, with the whole window on the Qt
// serial port, event loop and file service.

#include "e2e/panel_process.h"
#include "e2e/pty_window.h"
#include "e2e/sample_archive_lines.h"
#include "firmware/packed_image.h"
#include "link/crc16.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarem {
namespace {

constexpr int Records = 100;
constexpr sim::DateTime FirstEvent{9, 5, 7, 3, 12, 24};
constexpr const char* FirstEventOption = "2024-12-03T09:05:07";
constexpr const char* PortError = "   : ОШИБКА ОТКРЫТИЯ ПОРТА ";
constexpr const char* UpgradePortError = "   : ОСТАНОВЛЕНО - ОШИБКА ОТКРЫТИЯ ПОРТА ";

// A firmware file the upgrade accepts: the flash image with its CRC, and a few EEPROM bytes.
std::vector<std::uint8_t> firmwareFile() {
    std::vector<std::uint8_t> file(firmware::MinImageSize + 40);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    const std::uint16_t crc = link::Crc16(std::span(file).first(firmware::FlashSize));
    file[firmware::FlashSize] = static_cast<std::uint8_t>(crc & 0xFF);
    file[firmware::FlashSize + 1] = static_cast<std::uint8_t>(crc >> 8);
    return file;
}

bool writeFile(const QString& path, const std::vector<std::uint8_t>& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

struct Scenario {
    const char* name;
    std::vector<std::string> panelOptions;
    // Starts the operation; the folder is the test's own.
    std::function<void(test::PtyWindow&, const QTemporaryDir&)> start;
    // The operation is well under way: time to pull the cable.
    std::function<bool(test::PtyWindow&, const QTemporaryDir&)> underWay;
    // The line that ends the operation, before the port's name.
    const char* endLine;
};

std::string archivePath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("archive.txt")).toStdString();
}

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> all{
        {"archive download",
         {"--archive", std::to_string(Records), "--archive-start", FirstEventOption},
         [](test::PtyWindow& w, const QTemporaryDir& dir) {
             w.form.frame.TePageControl1.selectPage(w.form.frame.TeTabSheet5);
             w.dialogs.chosenFiles.push_back(archivePath(dir));
             w.form.archive.File_ButtA.click();
         },
         [](test::PtyWindow&, const QTemporaryDir& dir) {
             return test::crlfLines(archivePath(dir)).size() >= 4 + 20;
         },
         PortError},
        {"polling",
         {},
         [](test::PtyWindow& w, const QTemporaryDir&) {
             w.form.status.CB_X0.click();
             w.form.status.BUTT_A1.click();
         },
         [](test::PtyWindow& w, const QTemporaryDir&) { return w.showedCount("   : ОК.") >= 2; },
         PortError},
        {"firmware upgrade",
         {"--bootloader"},
         [](test::PtyWindow& w, const QTemporaryDir& dir) {
             const QString path = dir.filePath(QStringLiteral("fw.hex"));
             ASSERT_TRUE(writeFile(path, firmwareFile()));
             w.dialogs.chosenFiles.emplace_back(path.toStdString());
             w.form.frame.CustomItem13.click();
         },
         [](test::PtyWindow& w, const QTemporaryDir&) {
             return w.form.frame.TeProgressBar1.position() >= 5;
         },
         UpgradePortError},
        {"device search",
         {"--address", "200"},
         [](test::PtyWindow& w, const QTemporaryDir&) { w.form.frame.CustomItem5.click(); },
         [](test::PtyWindow& w, const QTemporaryDir&) {
             return w.form.frame.TeProgressBar1.position() >= 5;
         },
         PortError},
    };
    return all;
}

// The panel dies, and its port with it, in the middle of each operation: the operation
// ends with the port's error line, the window is usable, a download keeps every whole line
// it read, and a panel started on a new pty and chosen from the port menu answers.
TEST(PulledCable, PanelKilledMidOperationEndsItAndAnotherPortWorksAgain) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto panel = std::make_unique<test::PanelProcess>(s.panelOptions);
        const std::string pulled = panel->nodePath();
        ASSERT_FALSE(pulled.empty()) << "tarem-panel-sim did not start";
        test::PtyWindow w({pulled});
        ASSERT_EQ(w.port.portName(), pulled) << "the only port listed is chosen";

        s.start(w, dir);
        ASSERT_FALSE(w.idle());
        ASSERT_TRUE(w.waitFor([&] { return s.underWay(w, dir); })) << "the operation stalled";
        panel->kill();

        ASSERT_TRUE(w.waitForIdle()) << "the operation never ended";
        // The port error line, then (unless the upgrade, whose own line ends it) the reason.
        const auto& shown = w.form.frame.TeMemo1.lines();
        EXPECT_TRUE(shown.back() == s.endLine + pulled ||
                    (shown.size() >= 2 && shown.end()[-2] == s.endLine + pulled))
            << shown.back();
        EXPECT_TRUE(w.usable());
        EXPECT_EQ(w.port.baudRate(), 9600U) << "the window's baud rate is back";
        EXPECT_EQ(w.form.connection.TeSpinEdit1.value(), w.form.link.state.DeviceAddress);

        if (std::string(s.name) == "archive download") {
            EXPECT_EQ(w.form.archive.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");
            const auto lines = test::crlfLines(archivePath(dir));
            const auto expected = test::sampleArchiveLines(Records, FirstEvent);
            ASSERT_GE(lines.size(), 4U + 20U);
            ASSERT_LT(lines.size(), 4U + expected.size()) << "the download was not cut short";
            for (std::size_t i = 4; i < lines.size(); ++i) {
                ASSERT_EQ(lines[i], expected[i - 4]) << "line " << i;
            }
        }

        // A panel on another pty, chosen from the port menu as a click would: the search
        // finds it (whatever address the cut left behind) and it answers.
        test::PanelProcess other({"--address", "3"});
        ASSERT_FALSE(other.portPath().empty()) << "tarem-panel-sim did not start";
        w.lister.ports = std::vector<std::string>{other.portPath()};
        EXPECT_THAT(w.openPortMenu(), ::testing::ElementsAre(other.portPath()));
        ASSERT_TRUE(w.clickPortItem(other.portPath()));
        // The longest wait an address is given: a loaded machine may answer late.
        w.form.frame.CustomItem12.click();
        w.form.frame.CustomItem5.click();
        ASSERT_TRUE(w.waitForIdle());
        EXPECT_TRUE(w.showed("   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ 003"));
        EXPECT_TRUE(w.statusReadAnswered());
        EXPECT_TRUE(w.usable());
    }
}

// The port list of a folder of device nodes, as the system's list is of /dev: it offers
// what is there now.
class FolderPortLister final : public link::PortLister {
public:
    explicit FolderPortLister(QString folder) : folder_(std::move(folder)) {}
    std::optional<std::vector<std::string>> listPorts() override {
        std::vector<std::string> names;
        const auto entries = QDir(folder_).entryInfoList(QDir::System | QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            names.push_back(entry.absoluteFilePath().toStdString());
        }
        return names;
    }

private:
    QString folder_;
};

// A USB adapter pulled while polling: its device node goes, the operation ends with the
// port's error line, the port menu no longer offers it, a click on its stale item only
// reports the port, and the adapter that stays in works.
TEST(PulledCable, AdapterWhoseDeviceNodeGoesIsDroppedFromThePortList) {
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    auto pulledPanel = std::make_unique<test::PanelProcess>();
    test::PanelProcess stayingPanel;
    ASSERT_FALSE(pulledPanel->portPath().empty() || stayingPanel.portPath().empty());
    const QString pulled = dev.filePath(QStringLiteral("ttyUSB0"));
    const QString staying = dev.filePath(QStringLiteral("ttyUSB1"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(pulledPanel->portPath()), pulled));
    ASSERT_TRUE(QFile::link(QString::fromStdString(stayingPanel.portPath()), staying));

    test::PtyWindow w({});
    FolderPortLister folder(dev.path());
    const auto listed = folder.listPorts();
    ASSERT_TRUE(listed.has_value());
    w.lister.ports = listed;
    EXPECT_THAT(w.openPortMenu(),
                ::testing::ElementsAre(pulled.toStdString(), staying.toStdString()));
    ASSERT_TRUE(w.clickPortItem(pulled.toStdString()));

    w.form.status.CB_X0.click();
    w.form.status.BUTT_A1.click();
    ASSERT_TRUE(w.waitFor([&] { return w.showedCount("   : ОК.") >= 2; })) << "polling stalled";
    ASSERT_TRUE(QFile::remove(pulled));
    pulledPanel->kill();

    ASSERT_TRUE(w.waitForIdle()) << "polling never ended";
    EXPECT_EQ(w.form.frame.TeMemo1.lines().end()[-2], PortError + pulled.toStdString());
    EXPECT_TRUE(w.usable());

    // The menu holds the pulled port until the menu is opened again: its item only reports.
    ASSERT_TRUE(w.clickPortItem(pulled.toStdString()));
    if (w.form.status.CB_X0.checked()) {
        w.form.status.CB_X0.click(); // a single read
    }
    w.form.status.BUTT_A1.click();
    ASSERT_TRUE(w.waitForIdle());
    EXPECT_EQ(w.form.frame.TeMemo1.lines().end()[-2], PortError + pulled.toStdString());
    EXPECT_TRUE(w.usable());

    w.lister.ports = folder.listPorts();
    EXPECT_THAT(w.openPortMenu(), ::testing::ElementsAre(staying.toStdString()));
    EXPECT_EQ(w.port.portName(), staying.toStdString()) << "the port left is chosen";
    EXPECT_TRUE(w.statusReadAnswered());
}

} // namespace
} // namespace tarem
