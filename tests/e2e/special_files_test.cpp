// The real file services on what is not an ordinary file: FIFOs and devices, files larger
// than any the reader takes, and names whose bytes are not UTF-8. Nothing may wait for ever,
// read without end, or write over what is not a regular file.

#include "e2e/pty_window.h"
#include "link/port_discovery.h"
#include "platform/traffic_file.h"
#include "support/folder_names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarem {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::chrono::milliseconds Patience{5000};

// A FIFO nobody has open. Whoever opens it waits for the other end, and whoever reads it
// waits for a writer, so a service that does either would wait for ever: once the patience
// is over, the keeper opens both ends for a moment, which ends such a wait, and the test
// fails on the time taken instead of hanging.
class KeptFifo {
public:
    explicit KeptFifo(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
        keeper_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, Patience, [this] { return stop_; })) {
                const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        });
    }
    ~KeptFifo() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_one();
        keeper_.join();
    }
    KeptFifo(const KeptFifo&) = delete;
    KeptFifo& operator=(const KeptFifo&) = delete;

    const std::string& path() const { return path_; }
    bool stillAFifo() const {
        struct stat st {};
        return ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    std::thread keeper_;
};

// Runs `call` and says whether it came back before the patience was over.
::testing::AssertionResult atOnce(const std::function<void()>& call) {
    QElapsedTimer clock;
    clock.start();
    call();
    const auto took = std::chrono::milliseconds(clock.elapsed());
    if (took >= Patience) {
        return ::testing::AssertionFailure() << "waited " << took.count() << " ms";
    }
    return ::testing::AssertionSuccess();
}

std::string fileText(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return "(missing)";
    }
    char chunk[256];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

using test::namesIn;

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }

    // A file of 8 GiB that takes no room on the disk; empty when the disk will not have it.
    std::string hugeFile(const std::string& name) const {
        QFile f(dir.filePath(QString::fromStdString(name)));
        return f.open(QIODevice::WriteOnly) && f.resize(qint64{8} << 30) ? path(name)
                                                                         : std::string();
    }

    QTemporaryDir dir;
    qt::QtFileSystem files;
};

// What a read of a file of at most the limit gives: its bytes, or nothing with the reason.
struct ReadCase {
    std::string name;
    std::string path;
    std::optional<std::string> bytes; // what is read, or nothing
    bool tooLarge;
    std::string error;
};

constexpr std::size_t ReadLimit = 100;

void expectRead(qt::QtFileSystem& files, const ReadCase& c) {
    SCOPED_TRACE(c.name);
    ui::FileContents read;
    EXPECT_TRUE(atOnce([&] { read = files.readFile(c.path, ReadLimit); }));
    ASSERT_EQ(read.bytes.has_value(), c.bytes.has_value()) << read.error;
    if (c.bytes) {
        EXPECT_EQ(std::string(read.bytes->begin(), read.bytes->end()), *c.bytes);
    }
    EXPECT_EQ(read.tooLarge, c.tooLarge);
    EXPECT_EQ(read.error, c.error);
}

TEST_F(SpecialFiles, ReadingTakesRegularFilesUpToTheLimitAndRefusesTheRestAtOnce) {
    KeptFifo fifo(path("fifo"));
    writeText(path("at-limit"), std::string(ReadLimit, 'a'));
    writeText(path("over-limit"), std::string(ReadLimit + 1, 'a'));
    writeText(path("\xFF\xFE.hex"), "abc");
    const std::vector<ReadCase> cases{
        {"a file at the limit", path("at-limit"), std::string(ReadLimit, 'a'), false, ""},
        {"a name that is not UTF-8", path("\xFF\xFE.hex"), "abc", false, ""},
        {"a byte over the limit", path("over-limit"), std::nullopt, true, "File too large"},
        {"a FIFO nobody writes", fifo.path(), std::nullopt, false, "Not a regular file"},
        {"an endless device", "/dev/zero", std::nullopt, false, "Not a regular file"},
        {"a folder", dir.path().toStdString(), std::nullopt, false, "Not a regular file"},
        {"a missing file", path("gone"), std::nullopt, false, "No such file or directory"},
        // Opens, but its first read fails.
        {"a file that cannot be read", "/proc/self/mem", std::nullopt, false, "Input/output error"},
    };
    for (const ReadCase& c : cases) {
        expectRead(files, c);
    }
    EXPECT_TRUE(fifo.stillAFifo());
}

// Refused by its size alone, without reading a byte of it.
TEST_F(SpecialFiles, ReadingRefusesAnEightGibFileAtOnce) {
    const std::string huge = hugeFile("huge");
    if (huge.empty()) {
        GTEST_SKIP() << "the disk will not take a sparse file of 8 GiB";
    }
    expectRead(files, {"an 8 GiB file", huge, std::nullopt, true, "File too large"});
}

TEST_F(SpecialFiles, KindsAreSeenWithoutOpening) {
    KeptFifo fifo(path("fifo"));
    writeText(path("\xFF.txt"), "x");
    ASSERT_EQ(::symlink(path("\xFF.txt").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(files.kind(path("\xFF.txt")), ui::FileKind::Regular);
    EXPECT_EQ(files.kind(path("link")), ui::FileKind::Regular);
    EXPECT_EQ(files.kind(path("gone")), ui::FileKind::Absent);
    EXPECT_EQ(files.kind(dir.path().toStdString()), ui::FileKind::Other);
    EXPECT_EQ(files.kind("/dev/null"), ui::FileKind::Other);
    EXPECT_TRUE(atOnce([&] { EXPECT_EQ(files.kind(fifo.path()), ui::FileKind::Other); }));
}

// The archive file: created in its own name, never opened when it is a FIFO, which would
// wait for a reader.
TEST_F(SpecialFiles, CreatedFilesTakeTheirOwnNameAndNeverWait) {
    const std::string name = path("archive-\xFF.txt");
    std::string error;
    auto file = files.createFile(name, error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_TRUE(file->append("\xC0\r\n") && file->close());
    EXPECT_EQ(fileText(name), "\xC0\r\n");
    EXPECT_THAT(namesIn(dir.path().toStdString()), ElementsAre("archive-\xFF.txt"))
        << "no file of another name";

    KeptFifo fifo(path("fifo"));
    EXPECT_TRUE(atOnce([&] { file = files.createFile(fifo.path(), error); }));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, "Not a regular file");
    EXPECT_TRUE(fifo.stillAFifo());
}

// The backup's write: the new file takes the old one's place whole, or nothing changes.
TEST_F(SpecialFiles, ReplacedFilesAreSwappedWholeAndWhatIsNoFileIsLeftAlone) {
    const std::string old = path("site-\xFE.json");
    writeText(old, "old and longer");
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(files.replaceFile(old, "new", error)) << error;
    EXPECT_EQ(fileText(old), "new");
    struct stat st {};
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640U) << "the old file's permissions are kept";

    // A link stays a link to the file it names, which takes the bytes.
    ASSERT_EQ(::symlink(old.c_str(), path("link").c_str()), 0);
    ASSERT_TRUE(files.replaceFile(path("link"), "through the link", error)) << error;
    ASSERT_EQ(::lstat(path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(fileText(old), "through the link");

    KeptFifo fifo(path("fifo"));
    EXPECT_TRUE(atOnce([&] { EXPECT_FALSE(files.replaceFile(fifo.path(), "{}", error)); }));
    EXPECT_EQ(error, "Not a regular file");
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_FALSE(files.replaceFile(path("no/such/folder.json"), "{}", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_THAT(namesIn(dir.path().toStdString()), ElementsAre("fifo", "link", "site-\xFE.json"))
        << "nothing is left behind";
}

TEST_F(SpecialFiles, TrafficFileIsOnlyEverARegularFileInItsOwnName) {
    qt::TrafficFile record;
    std::string error;
    const std::string name = path("traffic-\xFD.txt");
    ASSERT_TRUE(record.open(name, error)) << error;
    record.append("TX : F7 03");
    EXPECT_EQ(fileText(name), "TX : F7 03\n");
    EXPECT_FALSE(record.failed());

    KeptFifo fifo(path("fifo"));
    for (const std::string& refused : {fifo.path(), std::string("/dev/full")}) {
        SCOPED_TRACE(refused);
        qt::TrafficFile other;
        EXPECT_TRUE(atOnce([&] { EXPECT_FALSE(other.open(refused, error)); }));
        EXPECT_EQ(error, "Not a regular file");
    }
    EXPECT_TRUE(fifo.stillAFifo());
}

// comports.txt, read when the system lists no port: what is no file, or holds far more than
// ten port names, is reported as the file's error and adds no port.
class PortFile : public SpecialFiles {
protected:
    // The window is built in the test's folder before the file is made there.
    void SetUp() override {
        SpecialFiles::SetUp();
        before_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        window_.emplace(std::vector<std::string>{});
    }
    void TearDown() override {
        window_.reset();
        QDir::setCurrent(before_);
    }

    // A press on the menu bar, which reads the file again, comes back at once with no port
    // and the file's error in the log.
    void expectRefused(const std::string& reason) {
        std::vector<std::string> menu;
        EXPECT_TRUE(atOnce([&] { menu = window_->openPortMenu(); }));
        EXPECT_THAT(menu, IsEmpty());
        EXPECT_THAT(window_->form.frame.TeMemo1.lines(),
                    ElementsAre(std::string(link::msg::PortFileError) + reason + "."));
    }

private:
    QString before_;
    std::optional<test::PtyWindow> window_;
};

TEST_F(PortFile, ThatIsAFifoIsReportedAndAddsNoPort) {
    KeptFifo fifo(path(link::PortFileName));
    expectRefused("Not a regular file");
}

TEST_F(PortFile, ThatIsHugeIsReportedAndAddsNoPort) {
    if (hugeFile(link::PortFileName).empty()) {
        GTEST_SKIP() << "the disk will not take a sparse file of 8 GiB";
    }
    expectRefused("File too large");
}

} // namespace
} // namespace tarem
