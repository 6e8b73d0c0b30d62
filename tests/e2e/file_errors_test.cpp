// Files the technician chooses that the system refuses, through the real Qt file service:
// each refusal is one clear line in the traffic log, nothing is sent and the window stays
// as it was.

#include "e2e/panel_process.h"
#include "e2e/pty_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarem {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

// A path the system refuses. A case that cannot be made for this user (root writes into a
// read-only folder and reads a file without read permission) reports itself skipped.
struct BadPath {
    const char* name; // the test's name: letters, digits and underscores
    // Makes the path in the test's folder, or says in `skip` why it cannot be made here.
    std::function<std::string(const QTemporaryDir&, std::string& skip)> make;
};

std::ostream& operator<<(std::ostream& out, const BadPath& c) {
    return out << c.name;
}

std::string caseName(const ::testing::TestParamInfo<BadPath>& info) {
    return info.param.name;
}

constexpr const char* RootWritesAnyway = "root is refused nothing by a file's permissions";

class FileErrors : public ::testing::TestWithParam<BadPath> {
protected:
    // Makes the case's path; a case that cannot be made for this user skips the test.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::string skip;
        path = GetParam().make(dir, skip);
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        ASSERT_FALSE(path.empty()) << "the case could not be made";
    }

    // Since the log had `from` lines, it was given one line alone: the prefix, the system's
    // reason, the suffix.
    void expectOneLineWithAReason(std::size_t from, const std::string& prefix,
                                  const std::string& suffix) const {
        const std::vector<std::string> lines(w.shown.begin() + static_cast<std::ptrdiff_t>(from),
                                             w.shown.end());
        ASSERT_THAT(lines, ElementsAre(StartsWith(prefix)));
        EXPECT_THAT(lines[0], EndsWith(suffix));
        EXPECT_GT(lines[0].size(), prefix.size() + suffix.size()) << "no reason: " << lines[0];
    }

    QTemporaryDir dir;
    std::string path;
    test::PtyWindow w{{"/dev/tarem-no-such-port"}};
};

// The file is created when the panel's first answer has come; one that cannot be created
// then ends the download with the reason and leaves the window usable.
using ArchiveFileErrors = FileErrors;

TEST_P(ArchiveFileErrors, FileThatCannotBeCreatedIsReportedOnceThePanelHasAnswered) {
    test::PanelProcess panel(std::vector<std::string>{});
    ASSERT_FALSE(panel.nodePath().empty()) << "tarem-panel-sim did not start";
    w.port.setPortName(panel.nodePath());
    w.form.frame.TePageControl1.selectPage(w.form.frame.TeTabSheet5);
    ASSERT_TRUE(w.waitForIdle());

    const std::size_t before = w.shown.size();
    w.dialogs.chosenFiles.emplace_back(path);
    w.form.archive.File_ButtA.click();
    ASSERT_TRUE(w.waitForIdle());

    std::vector<std::string> messages;
    std::copy_if(w.shown.begin() + static_cast<std::ptrdiff_t>(before), w.shown.end(),
                 std::back_inserter(messages),
                 [](const std::string& l) { return l.starts_with("   : "); });
    const std::string prefix = "   : ОШИБКА СОЗДАНИЯ ФАЙЛА -> " + path + " : ";
    ASSERT_THAT(messages, ElementsAre(StartsWith(prefix)));
    EXPECT_GT(messages[0].size(), prefix.size()) << "no reason: " << messages[0];
    EXPECT_EQ(w.form.frame.TeMemo1.lines().size(), 1U);
    EXPECT_TRUE(w.usable());
    EXPECT_EQ(w.form.archive.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");
    EXPECT_FALSE(w.form.archive.TeProgressBar2.visible());
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isFile()) << "no file was made";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ArchiveFileErrors,
    ::testing::Values(
        BadPath{"AFolderOfThatName",
                [](const QTemporaryDir& d, std::string&) {
                    const QString path = d.filePath(QStringLiteral("archive.txt"));
                    return QDir().mkdir(path) ? path.toStdString() : std::string();
                }},
        BadPath{"AFileInPlaceOfTheFolder",
                [](const QTemporaryDir& d, std::string&) {
                    const QString file = d.filePath(QStringLiteral("plain"));
                    QFile f(file);
                    return f.open(QIODevice::WriteOnly) ? (file + "/archive.txt").toStdString()
                                                        : std::string();
                }},
        BadPath{"AMissingFolder",
                [](const QTemporaryDir& d, std::string&) {
                    return d.filePath("gone/archive.txt").toStdString();
                }},
        // A folder made read-only refuses a new file, except to root, who writes anyway.
        BadPath{"AReadOnlyFolder",
                [](const QTemporaryDir& d, std::string& skip) {
                    if (::geteuid() == 0) {
                        skip = RootWritesAnyway;
                        return std::string();
                    }
                    const QString folder = d.filePath(QStringLiteral("locked"));
                    if (!QDir().mkdir(folder) ||
                        !QFile::setPermissions(folder,
                                               QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
                        return std::string();
                    }
                    return (folder + QStringLiteral("/archive.txt")).toStdString();
                }}),
    caseName);

using FirmwareFileErrors = FileErrors;

TEST_P(FirmwareFileErrors, FileThatCannotBeReadIsReportedAndNothingIsSent) {
    const std::size_t before = w.shown.size();
    w.dialogs.chosenFiles.emplace_back(path);
    w.form.frame.CustomItem13.click();

    expectOneLineWithAReason(before, "   : ERROR - ", ".");
    EXPECT_EQ(w.form.frame.TeMemo1.lines().size(), 1U);
    EXPECT_TRUE(w.usable());
    EXPECT_EQ(w.port.baudRate(), 9600U) << "the bootloader's rate is not taken";
    EXPECT_FALSE(w.form.frame.TeProgressBar1.visible());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FirmwareFileErrors,
    ::testing::Values(BadPath{"AFolder", [](const QTemporaryDir& d,
                                            std::string&) { return d.path().toStdString(); }},
                      BadPath{"AMissingFile",
                              [](const QTemporaryDir& d, std::string&) {
                                  return d.filePath("gone.hex").toStdString();
                              }},
                      // Opens, but its first read fails.
                      BadPath{"AFileThatCannotBeRead",
                              [](const QTemporaryDir&, std::string& skip) {
                                  const std::string mem = "/proc/self/mem";
                                  if (!QFile::exists(QString::fromStdString(mem))) {
                                      skip = "no " + mem + " here";
                                      return std::string();
                                  }
                                  return mem;
                              }},
                      BadPath{"AFileWithoutReadPermission",
                              [](const QTemporaryDir& d, std::string& skip) {
                                  if (::geteuid() == 0) {
                                      skip = RootWritesAnyway;
                                      return std::string();
                                  }
                                  const QString path = d.filePath(QStringLiteral("locked.hex"));
                                  QFile f(path);
                                  return f.open(QIODevice::WriteOnly) && f.resize(61442) &&
                                                 QFile::setPermissions(path,
                                                                       QFileDevice::WriteOwner)
                                             ? path.toStdString()
                                             : std::string();
                              }}),
    caseName);

} // namespace
} // namespace tarem
