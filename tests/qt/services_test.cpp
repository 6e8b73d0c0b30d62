// The platform services the archive download uses: the locale's formats and written files.

#include "platform/qt_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarem::qt {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A bare t is dropped together with the space beside it, whether it comes first or last; a t
// inside quoted text such as 'at' stays, and a format without t comes back unchanged.
TEST(QtClock, TimeFormatLosesItsTimeZoneButKeepsQuotedText) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"}, {"h:mm:ss AP t", "h:mm:ss AP"},
        {"t HH:mm:ss", "HH:mm:ss"}, {"H 'at' mm:ss", "H 'at' mm:ss"},
        {"H:mm:ss", "H:mm:ss"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeFormatWithoutZone(QString::fromUtf8(c.format)).toStdString(), c.expected);
    }
}

TEST(QtClock, SystemFormatsShowTheGivenMoment) {
    const QtClock clock;
    const ui::LocalDateTime t{2024, 12, 3, 21, 5, 7, 0};
    // Only parts that any locale shows are checked: the minutes and seconds, and "24", which
    // appears in both two- and four-digit years.
    EXPECT_THAT(clock.longTime(t), HasSubstr(":05:07"));
    EXPECT_THAT(clock.longTime(t), Not(HasSubstr("UTC")));
    EXPECT_THAT(clock.shortDate(t), HasSubstr("24"));
    EXPECT_FALSE(clock.shortDate(t).empty());
}

TEST(QtFileSystem, WrittenFileIsOnDiskAfterFlushAndReplacesAnOldOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("archive.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer file");
    }
    QtFileSystem files;
    std::string error;
    auto file = files.createFile(path.toStdString(), error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_TRUE(file->append("\xC0\r\n"));
    ASSERT_TRUE(file->flush());

    // The reader opens while the writer is still open, so the bytes must have reached the disk
    // through flush() alone.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll().toStdString(), "\xC0\r\n") << "flushed while still open";
    EXPECT_TRUE(file->close());
    // A second close() on a file already closed still reports success.
    EXPECT_TRUE(file->close());
}

TEST(QtFileSystem, FileThatCannotBeCreatedGivesTheSystemsReason) {
    QtFileSystem files;
    std::string error;
    EXPECT_EQ(files.createFile("/nonexistent-folder/archive.txt", error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(QtFileSystem, FullDiskIsReportedByAppendOrFlush) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full here";
    }
    QtFileSystem files;
    std::string error;
    auto file = files.createFile("/dev/full", error);
    ASSERT_NE(file, nullptr) << error;
    // /dev/full opens but refuses every write; buffering can delay the failure from append() to
    // flush(), so either call may report it.
    const bool written = file->append(std::string(100, 'x')) && file->flush();
    EXPECT_FALSE(written);
    EXPECT_THAT(file->errorString(), HasSubstr("No space left on device"));
    EXPECT_FALSE(file->close()) << "closing does not hide the failure";
}

} // namespace
} // namespace tarem::qt
