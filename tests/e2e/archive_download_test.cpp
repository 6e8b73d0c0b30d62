// The archive download end to end: the window model with the Qt serial port, the Qt event
// loop and real files, against tarem-panel-sim on a pty.

#include "app/tform1.h"
#include "archive/event_texts.h"
#include "archive/windows1251.h"
#include "e2e/panel_process.h"
#include "e2e/sample_archive_lines.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_services.h"
#include "support/fixed_port_lister.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarem {
namespace {

using ::testing::StartsWith;

constexpr int Records = 1600; // more than the ring holds: the ring has wrapped
constexpr const char* FirstEvent = "2024-12-03T09:05:07";
constexpr int DownloadLimitMs = 120000;

class ArchiveDownloadOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(panel.nodePath().empty()) << "tarem-panel-sim did not start";
        ASSERT_TRUE(dir.isValid());
        lister.ports = std::vector<std::string>{};
        form.FormCreate(1080);
        port.setPortName(panel.nodePath());
        dialogs.chosenFiles.push_back(path);
        form.frame.TePageControl1.setActivePage(form.frame.TeTabSheet5);
    }

    // The lines the file must hold after its header: the same sample archive, built here,
    // read oldest first.
    static std::vector<std::string> expectedLines() {
        return test::sampleArchiveLines(Records, sim::DateTime{9, 5, 7, 3, 12, 24});
    }

    // The file's lines, each of which must end in CR LF.
    std::vector<std::string> fileLines() const { return test::crlfLines(path); }

    bool idle() const { return form.link.Idle(); }

    test::PanelProcess panel{{"--archive", std::to_string(Records), "--archive-start", FirstEvent}};
    QTemporaryDir dir;
    std::string path = dir.filePath(QStringLiteral("archive.txt")).toStdString();
    qt::QtEventLoop loop;
    qt::QtSerialPort port;
    ui::FixedClock clock{ui::LocalDateTime{2024, 12, 3, 9, 5, 7, 0}};
    test::ScriptedDialogs dialogs;
    qt::QtFileSystem files;
    test::FixedPortLister lister;
    app::TForm1 form{loop, port, app::Services{clock, dialogs, files, lister}};
};

TEST_F(ArchiveDownloadOverPty, WholeArchiveIsWrittenLineByLine) {
    form.archive.File_ButtA.click();
    ASSERT_EQ(form.link.state.OperationMode, 67);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, DownloadLimitMs));
    EXPECT_EQ(form.frame.TeMemo1.lines().back(), "   : ОК.");

    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 4U + 1500U);
    EXPECT_EQ(lines[0], archive::ToWindows1251(archive::FileHeader("9:05:07", "03.12.2024")[0]));
    const auto expected = expectedLines();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines[4 + i], expected[i]) << "line " << 4 + i;
    }
}

TEST_F(ArchiveDownloadOverPty, PanelGoneMidwayLeavesEveryLineReadSoFar) {
    form.archive.File_ButtA.click();
    // Every block is on the disk before the next is asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileLines().size() >= 4 + 100; }, DownloadLimitMs));
    panel.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, DownloadLimitMs));
    EXPECT_THAT(form.frame.TeMemo1.lines().end()[-2], StartsWith("   : ОШИБКА ОТКРЫТИЯ ПОРТА "));
    EXPECT_EQ(form.archive.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");

    const auto lines = fileLines();
    ASSERT_GE(lines.size(), 4U + 100U);
    ASSERT_LT(lines.size(), 4U + 1500U);
    EXPECT_EQ((lines.size() - 4) % 20, 0U) << "whole blocks only";
    const auto expected = expectedLines();
    for (std::size_t i = 4; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i - 4]) << "line " << i;
    }
}

} // namespace
} // namespace tarem
