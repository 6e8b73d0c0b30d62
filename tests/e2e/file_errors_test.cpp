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
#include <string>
#include <vector>

namespace tarem {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

struct BadPath {
    const char* name;
    // Makes the path in the test's folder; empty when the case cannot be made here.
    std::function<std::string(const QTemporaryDir&)> make;
};

// A folder made read-only refuses a new file, except to root, who writes anyway.
std::string inReadOnlyFolder(const QTemporaryDir& dir, const char* file) {
    if (::geteuid() == 0) {
        return {};
    }
    const QString folder = dir.filePath(QStringLiteral("locked"));
    if (!QDir().mkdir(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
        return {};
    }
    return (folder + QLatin1Char('/') + QLatin1String(file)).toStdString();
}

class FileErrors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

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
    test::PtyWindow w{{"/dev/tarem-no-such-port"}};
};

// The file is created when the panel's first answer has come; one that cannot be created
// then ends the download with the reason and leaves the window usable.
TEST_F(FileErrors, ArchiveFileThatCannotBeCreatedIsReportedOnceThePanelHasAnswered) {
    test::PanelProcess panel(std::vector<std::string>{});
    ASSERT_FALSE(panel.nodePath().empty()) << "tarem-panel-sim did not start";
    w.port.setPortName(panel.nodePath());
    const std::vector<BadPath> cases{
        {"a folder of that name",
         [](const QTemporaryDir& d) {
             const QString path = d.filePath(QStringLiteral("archive.txt"));
             return QDir().mkdir(path) ? path.toStdString() : std::string();
         }},
        {"a file in place of the folder",
         [](const QTemporaryDir& d) {
             const QString file = d.filePath(QStringLiteral("plain"));
             QFile f(file);
             return f.open(QIODevice::WriteOnly) ? (file + "/archive.txt").toStdString()
                                                 : std::string();
         }},
        {"a missing folder",
         [](const QTemporaryDir& d) { return d.filePath("gone/archive.txt").toStdString(); }},
        {"a read-only folder",
         [](const QTemporaryDir& d) { return inReadOnlyFolder(d, "archive.txt"); }},
    };
    w.form.frame.TePageControl1.selectPage(w.form.frame.TeTabSheet5);
    ASSERT_TRUE(w.waitForIdle());
    for (const BadPath& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(dir);
        if (path.empty()) {
            continue; // cannot be made by this user
        }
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
}

TEST_F(FileErrors, FirmwareFileThatCannotBeReadIsReportedAndNothingIsSent) {
    const std::vector<BadPath> cases{
        {"a folder", [](const QTemporaryDir& d) { return d.path().toStdString(); }},
        {"a missing file",
         [](const QTemporaryDir& d) { return d.filePath("gone.hex").toStdString(); }},
        // Opens, but its first read fails.
        {"a file that cannot be read",
         [](const QTemporaryDir&) {
             return QFile::exists("/proc/self/mem") ? std::string("/proc/self/mem") : std::string();
         }},
        {"a file without read permission",
         [](const QTemporaryDir& d) {
             if (::geteuid() == 0) {
                 return std::string();
             }
             const QString path = d.filePath(QStringLiteral("locked.hex"));
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.resize(61442) &&
                            QFile::setPermissions(path, QFileDevice::WriteOwner)
                        ? path.toStdString()
                        : std::string();
         }},
    };
    for (const BadPath& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(dir);
        if (path.empty()) {
            continue; // cannot be made by this user
        }
        const std::size_t before = w.shown.size();
        w.dialogs.chosenFiles.emplace_back(path);
        w.form.frame.CustomItem13.click();

        expectOneLineWithAReason(before, "   : ERROR - ", ".");
        EXPECT_EQ(w.form.frame.TeMemo1.lines().size(), 1U);
        EXPECT_TRUE(w.usable());
        EXPECT_EQ(w.port.baudRate(), 9600U) << "the bootloader's rate is not taken";
        EXPECT_FALSE(w.form.frame.TeProgressBar1.visible());
    }
}

} // namespace
} // namespace tarem
