// tarem-cli as a technician runs it, against tarem-panel-sim on a pseudo-terminal.

#include "archive/event_texts.h"
#include "archive/windows1251.h"
#include "e2e/panel_process.h"
#include "firmware/packed_image.h"
#include "link/crc16.h"
#include "link/traffic_log.h"
#include "sim/panel_simulator.h"
#include "sim/sample_archive.h"
#include "support/folder_names.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarem {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The limit in milliseconds for one run of tarem-cli in runCli, and for each wait on a QProcess
// below.
constexpr int RunLimitMs = 20000;

// The outcome of one run: the exit status, or -1 when no run took place, when it was killed for
// running late or when it died by a signal; plus its standard output and error as lines.
struct CliRun {
    int exit = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Splits on '\n' and drops one empty last piece, so "a\nb\n" gives {"a", "b"} and no output at all
// gives no lines. A '\r' before the '\n' stays in the line.
std::vector<std::string> splitLines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    for (const QByteArray& line : bytes.split('\n')) {
        lines.push_back(line.toStdString());
    }
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// Runs tarem-cli with the words as they are, byte for byte (a file name need not be UTF-8),
// and its output collected until it ends; killed when it outlasts RunLimitMs. With
// `fileSizeLimit` every file it writes is held to that many bytes, as a full disk would.
CliRun runCli(const std::vector<std::string>& words,
              std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    CliRun run;
    // A script confirms the verbs that change the panel for good, as these runs do.
    std::vector<char*> argv{const_cast<char*>(TAREM_CLI_PATH), const_cast<char*>("--yes")};
    // The caller's words follow --yes. The pointers point into `words`, which outlives execv;
    // execv takes non-const pointers but leaves the strings as they are.
    for (const std::string& w : words) {
        argv.push_back(const_cast<char*>(w.c_str()));
    }
    // execv reads the argument list up to a null pointer.
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Standard input is /dev/null, so tarem-cli never has a terminal to ask on. Every descriptor
    // is opened close-on-exec; the copies dup2 makes in the child do not carry that flag, so only
    // descriptors 0, 1 and 2 reach the program.
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Without /dev/null or the pipes there is no run, and exit stays -1.
    if (input < 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes for tarem-cli";
        return run;
    }
    const pid_t pid = ::fork();
    // In the child the pipes' write ends become stdout and stderr before execv; 127 is the status
    // when execv fails.
    if (pid == 0) {
        ::dup2(input, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The limit is set in the child only, soft and hard alike, so the test process itself
        // writes without it.
        if (fileSizeLimit) {
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        }
        ::execv(TAREM_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(input);
    ::close(out[1]);
    ::close(err[1]);
    // bytes[k] collects what fds[k] delivers: index 0 is standard output and index 1 is standard
    // error.
    QByteArray bytes[2];
    // Both pipes are read in one loop, so neither can fill up and stall the child while the other
    // is being waited on.
    std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    QElapsedTimer clock;
    clock.start();
    bool late = false;
    // Runs until both pipes report end of file, which happens once every holder of the write ends,
    // the child included, has closed them.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // The time left is computed again on each pass, so RunLimitMs bounds the whole run and not
        // each poll.
        const auto left = RunLimitMs - clock.elapsed();
        if (left <= 0) {
            late = true;
            break;
        }
        // An interrupted poll is simply repeated; any other poll error ends the reading.
        if (::poll(fds.data(), fds.size(), static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            // revents is also set on hang-up; the read then returns 0 and the pipe is closed.
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::read(fds[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                bytes[k].append(chunk, static_cast<qsizetype>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                // poll ignores a negative descriptor, and the loop ends once both are -1.
                fds[k].fd = -1;
            }
        }
    }
    // Closes whatever is still open after a time-out or a poll error.
    for (const pollfd& f : fds) {
        if (f.fd >= 0) {
            ::close(f.fd);
        }
    }
    if (late) {
        ::kill(pid, SIGKILL);
    }
    // waitpid reaps the child in every case, killed or not, so no zombie is left behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A late run counts as a failure and comes back with exit -1 and no lines.
    if (late) {
        ADD_FAILURE() << "tarem-cli did not finish";
        return run;
    }
    // A child ended by a signal reports -1, like one that never ran.
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = splitLines(bytes[0]);
    run.err = splitLines(bytes[1]);
    return run;
}

// The request line the traffic log shows for a function-6 write to panel 247.
std::string writeLine(std::uint16_t reg, std::uint16_t value) {
    // The frame is address 0xF7 (247), function 6, then the register and the value with the high
    // byte first, followed by the CRC. For example, writeLine(33, 0xAA55) carries F7 06 00 21 AA
    // 55, the bytes the traffic-file test finds in the echo.
    const auto frame = link::WithCrc(
        {0xF7, 0x06, static_cast<std::uint8_t>(reg >> 8U), static_cast<std::uint8_t>(reg & 0xFFU),
         static_cast<std::uint8_t>(value >> 8U), static_cast<std::uint8_t>(value & 0xFFU)});
    return link::FormatRequestLines(frame).front();
}

// A file that cannot be opened reads as empty bytes.
QByteArray readWhole(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fatal ASSERT here returns only from this helper; the calling test goes on, with the failure
// recorded.
void writeWhole(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A FIFO nobody has open: opening it waits for the other end, reading it waits for a writer.
std::string makeFifo(const QTemporaryDir& dir, const char* name) {
    // A failed mkfifo is reported, but the path is still returned.
    const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// Used after each refusal to show the FIFO was not replaced by a regular file.
bool isFifo(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A file of 8 GiB that takes no room on the disk; empty when the disk will not have it.
std::string makeHugeFile(const QTemporaryDir& dir, const char* name) {
    // resize to 8 << 30 bytes extends the file without writing data. An empty string tells the
    // caller to leave out the cases that need the file.
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(qint64{8} << 30) ? path.toStdString()
                                                                     : std::string();
}

using test::namesIn;

// A backup's settings: everything but when and from which panel it was made.
QJsonObject backupSettings(const std::string& path) {
    // Removes the three keys that differ between panels and runs, so two backups compare by their
    // settings alone; the format key is checked first.
    QJsonObject doc = QJsonDocument::fromJson(readWhole(path)).object();
    EXPECT_EQ(doc["format"].toString(), "tarem-16i-backup") << path;
    for (const char* key : {"time", "address", "model"}) {
        doc.remove(key);
    }
    return doc;
}

// Each test gets its own simulated panel process, which keeps what is written to it across all the
// runs of that test.
class CliOnPanel : public ::testing::Test {
protected:
    // A panel without a port path fails the test before any run.
    void SetUp() override { ASSERT_FALSE(panel.portPath().empty()) << "no simulated panel"; }

    CliRun cli(std::vector<std::string> words) {
        // Every run of the fixture reaches its own panel through --port; runCli places --yes
        // before these words.
        words.insert(words.begin(), {"--port", panel.portPath()});
        return runCli(words);
    }

    test::PanelProcess panel;
};

// The window's names and texts, both ways: what set-param, set-loop, set-matrix and model
// write is what params, loops, matrix and model then read back from the panel. Each reads
// the panel first: a value it has already is a choice the control shows, and sends nothing.
TEST_F(CliOnPanel, SettingsWrittenByTheirWindowNamesAreReadBackFromThePanel) {
    // A case holds the words after --log, the request line its write must log (empty when no write
    // may go out) and the single line it prints.
    struct Write {
        std::vector<std::string> words;
        std::string request; // the frame a click on the control sends; empty for none
        std::string out;
    };
    const std::string ok(link::msg::Ok);
    // The cases run in order on one panel, so later cases see earlier writes. "fire-signal 4"
    // finds the value the first case wrote for ПОСТ./ 1,0 Гц and writes nothing, and "LoopType 4"
    // finds ПАССИВ. Loop registers add the loop number less one to a base: loop 5's ТИП goes to
    // 256 + 4, and loop 16's IntegrationTime to 336 + 15.
    const std::vector<Write> writes{
        {{"set-param", "fire-signal", "ПОСТ./ 1,0 Гц"}, writeLine(386, 4), ok},
        {{"set-param", "aspt-outputs", "РАЗОМКНУТЫ"}, writeLine(398, 0), ok},
        {{"set-param", "aspt-outputs", "255"}, writeLine(398, 255), ok},
        {{"set-param", "sound-blocked", "on"}, writeLine(394, 1), ok},
        {{"set-param", "fire-sound-off", "off"},
         "",
         "fire-sound-off: off already; nothing written"},
        {{"set-param", "fire-signal", "4"},
         "",
         "fire-signal: ПОСТ./ 1,0 Гц already; nothing written"},
        {{"set-param", "disarmed-indication", "ВСПЫШКА"}, writeLine(393, 1), ok},
        {{"set-loop", "5", "ТИП", "ПАССИВ"}, writeLine(256 + 4, 4), ok},
        {{"set-loop", "5", "LoopType", "4"}, "", "ШС 5 ТИП: ПАССИВ already; nothing written"},
        {{"set-loop", "16", "IntegrationTime", "80 МСЕК."}, writeLine(336 + 15, 1), ok},
        {{"set-loop", "1", "ФИКС.ТРЕВ.", "1"}, writeLine(272, 1), ok},
        {{"model", "16"}, "", "model: ТАРЕМ-16И - 16ШС already; nothing written"},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.words[1] + " " + w.words.back());
        std::vector<std::string> words{"--log"};
        words.insert(words.end(), w.words.begin(), w.words.end());
        const CliRun run = cli(words);
        EXPECT_EQ(run.exit, 0);
        // When nothing is to be written, no function-6 request to panel 247 may appear in the log.
        if (w.request.empty()) {
            EXPECT_THAT(run.err, Not(Contains(HasSubstr("TX : F7 06"))));
        } else {
            EXPECT_THAT(run.err, Contains(w.request));
        }
        EXPECT_THAT(run.out, ElementsAre(w.out));
    }
    // The matrix bits and the model are changed without --log; only the exit status is checked
    // here, and the effect is checked below.
    const CliRun matrix = cli({"set-matrix", "3", "17", "on"});
    EXPECT_EQ(matrix.exit, 0);
    EXPECT_EQ(cli({"set-matrix", "1", "1", "off"}).exit, 0);
    EXPECT_EQ(cli({"model", "8"}).exit, 0);

    // Fourteen parameter lines, each a label followed by the option text, showing the values
    // written above.
    const CliRun params = cli({"params"});
    EXPECT_EQ(params.exit, 0);
    EXPECT_THAT(params.out, SizeIs(14));
    EXPECT_THAT(params.out, Contains("ТИП СИГНАЛА ПОЖ.: ПОСТ./ 1,0 Гц"));
    EXPECT_THAT(params.out, Contains("В СОСТОЯНИИ \"НОРМА\" НА ШС: ЗАМКНУТЫ *"));
    EXPECT_THAT(params.out, Contains("БЛОК. ЗВУК. СИГНАЛИЗАЦИИ: on"));
    EXPECT_THAT(params.out, Contains("ОТКЛЮЧЕНИЕ КНОПКОЙ  \"ОТКЛ.ЗВУК\" ПОЖ.: off"));
    EXPECT_THAT(params.out, Contains("РЕЖИМ СВЕЧЕНИЯ: ВСПЫШКА"));

    // Sixteen loop lines; loop 5 and loop 16 show the type and the integration time written above.
    const CliRun loops = cli({"loops"});
    EXPECT_EQ(loops.exit, 0);
    ASSERT_THAT(loops.out, SizeIs(16));
    EXPECT_THAT(loops.out[0], StartsWith("ШС 1: ТИП: АКТИВ С ВНИМ.; ПЕРЕЗАПРОС: ОТКЛ."));
    EXPECT_THAT(loops.out[0], HasSubstr("ФИКС.ТРЕВ.: ОТКЛ."));
    EXPECT_THAT(loops.out[4], StartsWith("ШС 5: ТИП: ПАССИВ;"));
    EXPECT_THAT(loops.out[15], HasSubstr("; ВР. ИНТЕГР.: 80 МСЕК.;"));

    // One line per ASPT output, 16 in all. set-matrix 3 17 on adds ГРУППА after ШС 3 on АСПТ3, and
    // set-matrix 1 1 off leaves АСПТ1 with "-".
    const CliRun read = cli({"matrix"});
    EXPECT_EQ(read.exit, 0);
    ASSERT_THAT(read.out, SizeIs(16));
    EXPECT_EQ(read.out[0], "АСПТ1: -");
    EXPECT_EQ(read.out[2], "АСПТ3: ШС 3, ГРУППА");
    EXPECT_EQ(read.out[15], "АСПТ16: ШС 16");

    // Asked without a value, model reads the 8-loop model back.
    EXPECT_THAT(cli({"model"}).out, ElementsAre("ТАРЕМ-16И - 8ШС"));
}

// clock-set sends a function-16 write to panel 247 starting at register 0x001A. The time bytes
// after the logged head change from run to run, so only the head is matched.
TEST_F(CliOnPanel, ClockAndFactoryResetPressTheirButtons) {
    const CliRun clock = cli({"--log", "clock-set"});
    EXPECT_EQ(clock.exit, 0);
    EXPECT_THAT(clock.err, Contains(StartsWith("TX : F7 10 00 1A 00 06 0C ")));

    // pcn-fire is moved to РАЗОМКН. first, so finding ЗАМК. * after factory-reset shows that the
    // reset changed it back.
    ASSERT_EQ(cli({"set-param", "pcn-fire", "РАЗОМКН."}).exit, 0);
    const CliRun reset = cli({"--log", "factory-reset"});
    EXPECT_EQ(reset.exit, 0);
    // factory-reset must log both writes, to register 131 and to register 132.
    EXPECT_THAT(reset.err, Contains(writeLine(131, 0x5C2E)));
    EXPECT_THAT(reset.err, Contains(writeLine(132, 0xAA55)));
    EXPECT_THAT(cli({"params"}).out, Contains("РЕЖИМ \"ПОЖАР\", \"ВНИМАНИЕ\": ЗАМК. *"));
}

// --json says what the panel had, what was asked for and whether it was written.
TEST_F(CliOnPanel, JsonOfAChoiceSaysWhetherItWasWritten) {
    // `from` is the option the panel had, `to` is the one asked for, and `written` says whether a
    // write went out.
    struct Case {
        std::vector<std::string> words;
        const char* from;
        const char* to;
        bool written;
    };
    // The cases share the panel. The second pcn-delay case finds РАЗОМКН., which the first wrote
    // when given "1", and the second model 8 case finds the model the first one set.
    const std::vector<Case> cases{
        {{"set-param", "pcn-delay", "1"}, "ЗАМК. *", "РАЗОМКН.", true},
        {{"set-param", "pcn-delay", "РАЗОМКН."}, "РАЗОМКН.", "РАЗОМКН.", false},
        {{"set-loop", "2", "КВИТИР.", "АСПТ"}, "ОТКЛ.", "АСПТ", true},
        {{"model", "8"}, "ТАРЕМ-16И - 16ШС", "ТАРЕМ-16И - 8ШС", true},
        {{"model", "8"}, "ТАРЕМ-16И - 8ШС", "ТАРЕМ-16И - 8ШС", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[1]);
        std::vector<std::string> words{"--json"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const CliRun run = cli(words);
        EXPECT_EQ(run.exit, 0);
        std::string text;
        // The output lines are joined back into one text for the JSON parser.
        for (const std::string& line : run.out) {
            text += line + '\n';
        }
        const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        EXPECT_EQ(doc["from"].toString().toStdString(), c.from);
        EXPECT_EQ(doc["to"].toString().toStdString(), c.to);
        EXPECT_EQ(doc["written"].toBool(), c.written);
        // Only a write has a result, the OK text; when nothing is written the result is null.
        if (c.written) {
            EXPECT_EQ(doc["result"].toString().toStdString(), std::string(link::msg::Ok));
        } else {
            EXPECT_TRUE(doc["result"].isNull());
        }
    }
}

TEST_F(CliOnPanel, WordsThatNameNoSettingAreRefusedBeforeAnythingIsSent) {
    // Each case gives a setting name or value the tool does not take, or gives archive or search
    // words it does not accept.
    const std::vector<std::vector<std::string>> cases{
        {"set-param", "no-such-name", "1"},
        {"set-param", "fire-duration", "0"}, // no option writes 0
        {"set-param", "sound-blocked", "2"},
        {"set-loop", "1", "ЦВЕТ", "0"},
        {"set-loop", "1", "ТИП", "9"},
        {"set-loop", "1", "AsptMode", "С ЗАД.-130 СЕК."},
        {"archive", "download"},
        {"archive", "count", "file.txt"},
        {"search", "--delay", "120"},
    };
    for (const auto& words : cases) {
        std::vector<std::string> all{"--log"};
        all.insert(all.end(), words.begin(), words.end());
        const CliRun run = cli(all);
        // Exit 2 with exactly one stderr line: with --log on, any request sent would have added
        // lines.
        EXPECT_EQ(run.exit, 2) << words[1];
        ASSERT_THAT(run.err, SizeIs(1)) << words[1];
        // The line starts with the program's prefix and the verb.
        EXPECT_THAT(run.err[0], StartsWith("tarem-cli: " + words[0])) << words[1];
    }
}

// Panel a keeps its defaults except for three changes; panel b runs model 23 with one change of
// its own. Restoring a's backup onto b must make b's backup match a's, time, address and model
// aside.
TEST(CliBackup, RestoreOntoAPanelWithOtherSettingsMakesItsSettingsEqual) {
    QTemporaryDir dir;
    const std::string source = dir.filePath("source.json").toStdString();
    const std::string target = dir.filePath("target.json").toStdString();
    test::PanelProcess a;
    test::PanelProcess b({"--model", "23"});
    ASSERT_FALSE(a.portPath().empty());
    ASSERT_FALSE(b.portPath().empty());
    auto on = [](const test::PanelProcess& p, std::vector<std::string> words) {
        words.insert(words.begin(), {"--port", p.portPath()});
        return runCli(words);
    };
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"set-param", "pcn-delay", "1"},
             {"set-loop", "7", "АСПТ", "ВИ: \"ВЫХОД\""},
             {"set-matrix", "2", "9", "on"},
         }) {
        ASSERT_EQ(on(a, words).exit, 0) << words[0];
    }
    ASSERT_EQ(on(b, {"set-param", "security-signal", "2"}).exit, 0);

    // The backup records model 16, address 247 and a valid time, and stores each choice as a
    // number: pcn-delay 1, and AsptMode 17 for loops[6], which is loop 7.
    const CliRun backup = on(a, {"backup", source});
    ASSERT_EQ(backup.exit, 0);
    const QJsonObject doc = QJsonDocument::fromJson(readWhole(source)).object();
    EXPECT_EQ(doc["model"].toInt(), 16);
    EXPECT_EQ(doc["address"].toInt(), 247);
    EXPECT_TRUE(QDateTime::fromString(doc["time"].toString(), Qt::ISODate).isValid());
    EXPECT_EQ(doc["parameters"].toObject()["pcn-delay"].toInt(), 1);
    EXPECT_EQ(doc["loops"].toArray()[6].toObject()["AsptMode"].toInt(), 17);

    // Four differences between b and the file, each written as label: b's text -> the file's text.
    const std::vector<std::string> differences{
        "ЗАДЕРЖКА ВЫДАЧИ ТРЕВОГИ: ЗАМК. * -> РАЗОМКН.",
        "ТИП СИГНАЛА ОХР.: ПОСТ. -> 0,5 Гц *",
        "ШС 7 АСПТ: С ЗАД.-30 СЕК. -> ВИ: \"ВЫХОД\"",
        "АСПТ2 ШС 9: off -> on",
    };
    // A dry run only reads: the panel keeps its settings.
    const CliRun dry = on(b, {"--log", "restore", source, "--dry-run"});
    EXPECT_EQ(dry.exit, 0);
    EXPECT_EQ(dry.out, differences);
    // No " 06 " appears in the dry run's log, the function byte of a write.
    EXPECT_THAT(dry.err, Not(Contains(HasSubstr(" 06 "))));

    const CliRun restore = on(b, {"restore", source});
    EXPECT_EQ(restore.exit, 0);
    // 3 + 17 lines: three differences outside the matrix, then one line for each matrix column
    // from ШС 1 to ГРУППА. Each line ends in the OK text, and the matrix difference is among the
    // 17.
    ASSERT_THAT(restore.out, SizeIs(3 + 17));
    EXPECT_EQ(restore.out[0], differences[0] + std::string(link::msg::Ok));
    EXPECT_EQ(restore.out[3], "МАТРИЦА АСПТ ШС 1" + std::string(link::msg::Ok));
    EXPECT_EQ(restore.out[19], "МАТРИЦА АСПТ ГРУППА" + std::string(link::msg::Ok));

    // A new backup of b must match the source in its settings.
    ASSERT_EQ(on(b, {"backup", target}).exit, 0);
    EXPECT_EQ(backupSettings(target), backupSettings(source));
}

// A panel whose reads come back with the wrong byte count (a valid CRC all the same): the
// verbs that read before they write act on nothing they did not read from it. Each ends
// with exit 1 and the wrong answer's line, writes nothing and leaves no file.
TEST(CliBackup, ReadsOfTheWrongSizeEndTheReadModifyWriteVerbsBeforeAnyWrite) {
    // The good panel provides a valid source file; the bad one answers reads with the wrong count.
    // Each verb must end with exit 1, log WrongAnswer, log no function-6 or function-16 request,
    // and leave target.json uncreated.
    QTemporaryDir dir;
    const std::string source = dir.filePath("source.json").toStdString();
    const std::string target = dir.filePath("target.json").toStdString();
    test::PanelProcess good;
    test::PanelProcess bad({"--fault", "wrong-count"});
    ASSERT_FALSE(good.portPath().empty());
    ASSERT_FALSE(bad.portPath().empty());
    ASSERT_EQ(runCli({"--port", good.portPath(), "backup", source}).exit, 0);
    ASSERT_EQ(runCli({"--port", good.portPath(), "set-param", "pcn-delay", "1"}).exit, 0);

    for (const auto& words :
         std::vector<std::vector<std::string>>{{"set-matrix", "10", "3", "on"},
                                               {"set-param", "pcn-fire", "1"},
                                               {"set-loop", "3", "ТИП", "ОТКЛ."},
                                               {"backup", target},
                                               {"restore", source}}) {
        SCOPED_TRACE(words[0]);
        std::vector<std::string> call{"--port", bad.portPath(), "--log"};
        call.insert(call.end(), words.begin(), words.end());
        const CliRun run = runCli(call);
        EXPECT_EQ(run.exit, 1);
        EXPECT_THAT(run.err, Contains(std::string(link::msg::WrongAnswer)));
        EXPECT_THAT(run.err, Not(Contains(HasSubstr("TX : F7 06"))));
        EXPECT_THAT(run.err, Not(Contains(HasSubstr("TX : F7 10"))));
        // Only the backup case names target.json; for the other verbs the check shows that nothing
        // created it.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    }
}

TEST_F(CliOnPanel, FilesThatAreNoBackupAreRefusedBeforeAnythingIsWritten) {
    // Each broken file goes to restore and is refused with exit 2 and a single stderr line that
    // names its reason.
    QTemporaryDir dir;
    const std::string good = dir.filePath("good.json").toStdString();
    ASSERT_EQ(cli({"backup", good}).exit, 0);
    const QJsonObject doc = QJsonDocument::fromJson(readWhole(good)).object();
    // Each case edits its own copy of a backup just taken from the panel, so the one change is all
    // that makes it invalid.
    auto edited = [&doc](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject copy = doc;
        edit(copy);
        return QJsonDocument(copy).toJson();
    };
    // setIn writes one key of one object in an array of the document. toArray and toObject return
    // copies, so both levels are put back after the edit.
    auto setIn = [](QJsonObject& o, const QString& array, int index, const QString& key,
                    const QJsonValue& v) {
        QJsonArray a = o[array].toArray();
        QJsonObject item = a[index].toObject();
        item[key] = v;
        a[index] = item;
        o[array] = a;
    };
    struct Case {
        std::string name;
        QByteArray content;
        std::string reason;
    };
    // Reasons count loops and columns from 1, so loops[15] is "loop 16" and matrix[16] is "column
    // 17".
    const std::vector<Case> cases{
        {"text.json", "ШС1 норма", "not a JSON document"},
        {"other.json", R"({"format": "something else", "version": 1})", "not a configuration"},
        {"param.json", edited([](QJsonObject& o) {
             QJsonObject p = o["parameters"].toObject();
             p["aspt-outputs"] = 1; // the page writes 0 or 255
             o["parameters"] = p;
         }),
         "parameter aspt-outputs cannot be 1"},
        {"missing.json", edited([](QJsonObject& o) {
             QJsonObject p = o["parameters"].toObject();
             p.remove("pcn-fire");
             o["parameters"] = p;
         }),
         "parameter pcn-fire is missing"},
        {"loop.json", edited([&](QJsonObject& o) { setIn(o, "loops", 15, "LoopType", 9); }),
         "loop 16 LoopType must be a whole number from 0 to 8"},
        {"half.json", edited([&](QJsonObject& o) { setIn(o, "loops", 0, "Rerequest", 0.5); }),
         "loop 1 Rerequest must be a whole number"},
        {"short.json", edited([](QJsonObject& o) {
             o["matrix"] = QJsonArray{1, 2, 4};
         }),
         "matrix must hold 17 columns"},
        {"word.json", edited([](QJsonObject& o) {
             QJsonArray m = o["matrix"].toArray();
             m[16] = 65536;
             o["matrix"] = m;
         }),
         "matrix column 17 must be a whole number from 0 to 65535"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.filePath(QString::fromStdString(c.name)).toStdString();
        writeWhole(path, c.content);
        const CliRun run = cli({"--log", "restore", path});
        EXPECT_EQ(run.exit, 2) << c.name;
        ASSERT_THAT(run.err, SizeIs(1)) << c.name; // no request went out
        EXPECT_THAT(run.err[0], HasSubstr(c.reason)) << c.name;
    }
    // A nonexistent file, and a path whose folders do not exist, are refused with exit 2 and one
    // line each.
    const CliRun missing = cli({"restore", dir.filePath("none.json").toStdString()});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_THAT(missing.err, ElementsAre(HasSubstr("cannot be read")));
    const CliRun unwritable = cli({"backup", dir.filePath("no/dir/b.json").toStdString()});
    EXPECT_EQ(unwritable.exit, 2);
    EXPECT_THAT(unwritable.err, ElementsAre(HasSubstr("cannot be written")));
}

// The file holds what the window's download writes: the sample archive, oldest first.
TEST(CliArchive, DownloadWritesTheWindowsFileAndEndsWellAfterRetriedFailures) {
    constexpr int Records = 45;
    QTemporaryDir dir;
    const std::string path = dir.filePath("archive.txt").toStdString();
    // The panel holds 45 records from the given start and is run with the no-answer:3 fault. The
    // download must still end with exit 0 and nothing on standard error.
    test::PanelProcess panel(
        {"--archive", "45", "--archive-start", "2024-12-03T09:05:07", "--fault", "no-answer:3"});
    ASSERT_FALSE(panel.portPath().empty());

    const CliRun run = runCli({"--port", panel.portPath(), "archive", "download", path});
    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.err, ElementsAre());
    EXPECT_THAT(run.out, Contains(std::string(link::msg::Ok)));

    // A local simulator filled the same way, with the same start as the process's --archive-start,
    // supplies the records the file must hold.
    sim::PanelSimulator local;
    sim::fillSampleArchive(local, Records, sim::DateTime{9, 5, 7, 3, 12, 24});
    const QList<QByteArray> lines = readWhole(path).split('\n');
    // Four head lines, 45 record lines and one empty piece after the last line break: 4 + 45 + 1 =
    // 50 pieces.
    ASSERT_EQ(lines.size(), 4 + Records + 1); // the last line's CR LF ends the file
    // The records are walked from the address held in register 9693, one address per record;
    // record 1 is lines[4].
    std::uint16_t at = local.reg(9693);
    for (int number = 1; number <= Records; ++number) {
        const auto& r = local.record(at);
        const std::string expected = archive::ToWindows1251(archive::FileLine(
            archive::ArchiveRecord::FromBytes(std::span<const std::uint8_t, 9>(r)), number));
        // Each line is the record's file text in Windows-1251 followed by CR, since the split at
        // LF leaves the CR.
        ASSERT_EQ(lines[3 + number].toStdString(), expected + "\r") << "record " << number;
        ++at;
    }

    // After the download, the first count ends with exit 1 and the next one succeeds and reports
    // 45 records.
    const CliRun count = runCli({"--port", panel.portPath(), "archive", "count"});
    EXPECT_EQ(count.exit, 1); // the third request is not answered
    const CliRun counted = runCli({"--port", panel.portPath(), "archive", "count"});
    EXPECT_EQ(counted.exit, 0);
    EXPECT_THAT(counted.out, ElementsAre("   : ЗАПИСЕЙ - 0045", std::string(link::msg::Ok)));

    // last20 prints two lines, then 20 grid rows with the newest first. Records are numbered 0 to
    // 44, so out[2] is 0044 and out[21] is 0044 - 19 = 0025.
    const CliRun last = runCli({"--port", panel.portPath(), "archive", "last20"});
    EXPECT_EQ(last.exit, 0);
    // The grid's rows, newest first, as the window shows them.
    ASSERT_THAT(last.out, SizeIs(2 + 20));
    EXPECT_EQ(last.out[2], "0044\t:ШС12\tКЗ\t-->\tНОРМА\t9:49:07\t3.12.2024");
    EXPECT_THAT(last.out[21], StartsWith("0025\t"));

    // A download into a folder that does not exist is refused with exit 2 and only the
    // file-creation error line.
    const CliRun refused = runCli({"--port", panel.portPath(), "archive", "download",
                                   dir.path().toStdString() + "/no/a.txt"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_THAT(refused.err, ElementsAre(StartsWith("   : ОШИБКА СОЗДАНИЯ ФАЙЛА -> ")));
}

// Fast framing changes only when a read ends: the same file and the same output.
TEST(CliArchive, FastFramesDownloadWritesTheSameFileAndSaysTheSame) {
    // Two downloads from one panel: one with frames ended by silence, one with --fast-frames.
    QTemporaryDir dir;
    test::PanelProcess panel({"--archive", "45", "--archive-start", "2024-12-03T09:05:07"});
    ASSERT_FALSE(panel.portPath().empty());
    const std::string slow = dir.filePath("slow.txt").toStdString();
    const std::string fast = dir.filePath("fast.txt").toStdString();

    const CliRun bySilence = runCli({"--port", panel.portPath(), "archive", "download", slow});
    const CliRun byFrame =
        runCli({"--port", panel.portPath(), "--fast-frames", "archive", "download", fast});
    EXPECT_EQ(bySilence.exit, 0);
    EXPECT_EQ(byFrame.exit, 0);
    EXPECT_EQ(byFrame.out, bySilence.out);
    EXPECT_EQ(byFrame.err, bySilence.err);
    // The header carries the PC's time of each download; the records are the same.
    const QList<QByteArray> bySilenceLines = readWhole(slow).split('\n');
    const QList<QByteArray> byFrameLines = readWhole(fast).split('\n');
    ASSERT_EQ(bySilenceLines.size(), 4 + 45 + 1);
    // mid(3) skips the first three lines, which carry the PC's time, and compares everything after
    // them.
    EXPECT_EQ(byFrameLines.mid(3), bySilenceLines.mid(3));
}

// --format csv: UTF-8 rows of the grid's texts, oldest record first; the flag belongs to the
// download alone.
TEST(CliArchive, CsvDownloadHoldsEveryRecordAsTheGridShowsIt) {
    constexpr int Records = 45;
    QTemporaryDir dir;
    const std::string path = dir.filePath("archive.csv").toStdString();
    test::PanelProcess panel({"--archive", "45", "--archive-start", "2024-12-03T09:05:07"});
    ASSERT_FALSE(panel.portPath().empty());

    const CliRun run = runCli({"--port", panel.portPath(), "--fast-frames", "archive", "download",
                               path, "--format", "csv"});
    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.err, ElementsAre());

    sim::PanelSimulator local;
    sim::fillSampleArchive(local, Records, sim::DateTime{9, 5, 7, 3, 12, 24});
    const QByteArray bytes = readWhole(path);
    // The file ends in one LF and contains no CR at all. Chopping that last LF leaves the header
    // plus 45 rows.
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_FALSE(bytes.contains('\r'));
    const QList<QByteArray> rows = bytes.chopped(1).split('\n');
    ASSERT_EQ(rows.size(), 1 + Records);
    EXPECT_EQ(rows[0], "number,zone,from,to,time,date");
    std::uint16_t at = local.reg(9693);
    for (int number = 1; number <= Records; ++number) {
        const auto& r = local.record(at++);
        // The cells come from GridRowCells, as in the grid. Their number column is not used here,
        // so 0 is passed.
        const auto cells = archive::GridRowCells(
            archive::ArchiveRecord::FromBytes(std::span<const std::uint8_t, 9>(r)), 0);
        // No text of the sample holds a comma or a quote: each field is plain.
        QStringList expected{QString::number(number)};
        // Grid columns 1, 2, 4, 5 and 6 become zone, from, to, time and date. Column 3, the "-->"
        // between the two states, is left out. The number is the count from 1, oldest first.
        for (const std::size_t column : {1U, 2U, 4U, 5U, 6U}) {
            expected.append(QString::fromStdString(cells[column]).trimmed());
        }
        ASSERT_EQ(QString::fromUtf8(rows[number]).split(','), expected) << "record " << number;
    }

    // --format with any verb other than download: exit 2.
    const CliRun misplaced =
        runCli({"--port", panel.portPath(), "archive", "count", "--format", "csv"});
    EXPECT_EQ(misplaced.exit, 2);
    EXPECT_THAT(misplaced.err, Contains(HasSubstr("only download takes --format")));
}

TEST(CliSearch, FindsThePanelAtItsAddressAndSaysWhichModel) {
    // search must find the panel at address 12, and the first line of its JSON log must name the
    // model.
    test::PanelProcess panel({"--address", "12", "--model", "23"});
    ASSERT_FALSE(panel.portPath().empty());

    const CliRun run = runCli({"--port", panel.portPath(), "--json", "search", "--delay", "100"});
    EXPECT_EQ(run.exit, 0);
    std::string text;
    for (const std::string& line : run.out) {
        text += line + '\n';
    }
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    EXPECT_EQ(doc["address"].toInt(), 12);
    EXPECT_EQ(doc["log"].toArray().first().toString(),
              "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И-01 V2> ПО АДРЕСУ 012");
}

TEST(CliUpgrade, LoadsTheImageIntoTheBootloaderAndRefusesFilesItCannotUse) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("assembled.bin").toStdString();
    const std::string image = dir.filePath("fw.hex").toStdString();
    // The image is MinImageSize bytes of a fixed pattern. The CRC of its first FlashSize bytes is
    // stored right after them, low byte first.
    QByteArray file(static_cast<qsizetype>(firmware::MinImageSize), '\0');
    for (qsizetype i = 0; i < file.size(); ++i) {
        file[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
    }
    const std::uint16_t crc = link::Crc16(
        std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), firmware::FlashSize));
    file[firmware::FlashSize] = static_cast<char>(crc & 0xFFU);
    file[firmware::FlashSize + 1] = static_cast<char>(crc >> 8U);
    writeWhole(image, file);
    // This panel enters its bootloader by itself and writes the image it assembles to `out`.
    test::PanelProcess panel({"--auto-bootloader", "--image-out", out});
    ASSERT_FALSE(panel.portPath().empty());

    const CliRun run = runCli({"--port", panel.portPath(), "upgrade", image});
    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.out, Contains("   : OK."));
    QByteArray assembled;
    // Polls every 20 ms, up to 100 times (2 s), until the assembled file is as long as the image;
    // only the flash part must match.
    for (int i = 0; i < 100 && assembled.size() < file.size(); ++i) {
        QThread::msleep(20); // the simulator writes the image as the finish frame comes
        assembled = readWhole(out);
    }
    EXPECT_EQ(assembled.left(static_cast<qsizetype>(firmware::FlashSize)),
              file.left(static_cast<qsizetype>(firmware::FlashSize)));

    writeWhole(dir.filePath("short.hex").toStdString(), "abc");
    struct Case {
        std::string file;
        int exit;
        std::string line;
    };
    // A bootloader that stays silent. It is started here but used only after the refused files.
    test::PanelProcess silent({"--bootloader", "--boot-silent", "100"});
    // A nonexistent image and a 3-byte image are both refused with exit 2, each with its own line.
    const std::vector<Case> cases{
        {dir.filePath("none.hex").toStdString(), 2, "   : ERROR - "},
        {dir.filePath("short.hex").toStdString(), 2, "   : ОШИБКА: НЕВЕРНЫЙ РАЗМЕР ФАЙЛА."},
    };
    for (const Case& c : cases) {
        const CliRun bad = runCli({"--port", panel.portPath(), "upgrade", c.file});
        EXPECT_EQ(bad.exit, c.exit) << c.file;
        EXPECT_THAT(bad.err, Contains(StartsWith(c.line))) << c.file;
    }
    // A bootloader that never acknowledges: the upgrade is abandoned.
    const CliRun abandoned = runCli({"--port", silent.portPath(), "upgrade", image});
    EXPECT_EQ(abandoned.exit, 1);
    EXPECT_THAT(abandoned.err, Contains("   : ERROR: Нет ответа от прибора."));
}

TEST_F(CliOnPanel, StatusPrintsEveryLoopOutputAndTheClockInTheWindowsTexts) {
    const CliRun run = cli({"status"});

    // 16 loop lines, 9 output lines and one clock line.
    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.err, ElementsAre());
    ASSERT_THAT(run.out, SizeIs(16 + 9 + 1));
    EXPECT_EQ(run.out[0], "ШС1: норма; АСПТ: откл.");
    EXPECT_EQ(run.out[15], "ШС16: норма; АСПТ: откл.");
    EXPECT_EQ(run.out[16], "РЕЛЕ ПЦН \"НОРМА\": вкл.");
    EXPECT_EQ(run.out[24], "ПИТАНИЕ AKБ 12V: норма");
    // The hours, minutes and seconds may be padded with spaces; the dT value is free text.
    EXPECT_THAT(run.out[25],
                MatchesRegex("ВРЕМЯ -> [ 0-9]{2}:[ 0-9]{2}:[ 0-9]{2}   dT = .* сек\\."));
}

TEST_F(CliOnPanel, JsonCarriesTheSameFactsAsOneDocument) {
    const CliRun run = cli({"--json", "status"});
    ASSERT_EQ(run.exit, 0);

    // The output lines are joined back into one JSON text.
    std::string text;
    for (const std::string& line : run.out) {
        text += line + '\n';
    }
    QJsonParseError error{};
    const QJsonObject doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_EQ(doc["verb"].toString(), "status");
    EXPECT_TRUE(doc["ok"].toBool());
    EXPECT_EQ(doc["exit"].toInt(), 0);
    const QJsonArray loops = doc["loops"].toArray();
    ASSERT_EQ(loops.size(), 16);
    EXPECT_EQ(loops[15].toObject()["name"].toString(), "ШС16");
    EXPECT_EQ(loops[15].toObject()["state"].toString(), "норма");
    EXPECT_EQ(doc["outputs"].toArray().size(), 9);
    EXPECT_TRUE(doc["clock"].toString().startsWith("ВРЕМЯ -> "));
    // The panel's clock as numbers too: the simulator runs on the PC's clock.
    EXPECT_TRUE(QTime::fromString(doc["panelTime"].toString(), "HH:mm:ss").isValid())
        << doc["panelTime"].toString().toStdString();
    // dT must be within 2 s of the PC. A missing dT reads as 99 and fails.
    EXPECT_LE(std::abs(doc["dT"].toInt(99)), 2);
}

TEST_F(CliOnPanel, CommandsPutTheWindowsFramesOnTheLineAndLogThem) {
    struct Case {
        std::vector<std::string> words;
        std::string request;
    };
    // Loop commands carry the loop number in the low byte of the value: loop 1 reset is 0xAA60,
    // and loop 16 is 0x60 + 15 = 0x6F.
    const std::vector<Case> cases{
        {{"command", "reset"}, writeLine(33, 0xAA55)},
        {{"command", "fault-reset"}, writeLine(33, 0xAA01)},
        {{"command", "sound-off"}, writeLine(32, 0xA55A)},
        {{"loop", "reset", "1"}, writeLine(33, 0xAA60)},
        {{"loop", "disarm", "16"}, writeLine(34, 0xAA6F)},
        {{"loop", "arm", "16"}, writeLine(34, 0x556F)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"--log"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const CliRun run = cli(words);
        EXPECT_EQ(run.exit, 0) << c.words[0];
        // Standard output holds only the OK line. The echo on stderr is the request with its first
        // four characters replaced by "RX :".
        EXPECT_THAT(run.out, ElementsAre(std::string(link::msg::Ok))) << c.request;
        // --log shows the exchange as the traffic log does: request, echo, result.
        EXPECT_THAT(run.err, ElementsAre(c.request, "RX :" + c.request.substr(4),
                                         std::string(link::msg::Ok)));
    }
}

TEST_F(CliOnPanel, BroadcastSoundOffIsSentToEveryPanelAndItsTimeOutIsNoFailure) {
    // The frame goes to address 0 with function 6, register 0 and the sound-off value 0xA55A. No
    // answer is awaited, and the exit is still 0.
    const CliRun run = cli({"--log", "command", "sound-off-all"});

    EXPECT_EQ(run.exit, 0);
    const auto frame = link::WithCrc({0x00, 0x06, 0x00, 0x00, 0xA5, 0x5A});
    EXPECT_THAT(run.err, Contains(link::FormatRequestLines(frame).front()));
    EXPECT_THAT(run.out, ElementsAre("sent to every panel on the line (broadcast): no answer is "
                                     "expected"));
}

// No port is taken by chance: without --port (or --demo) nothing is sent and the ports
// that are there are named.
TEST(CliProgram, AVerbWithoutAPortSaysSoAndListsThePorts) {
    // runCli adds only --yes, so this run names no port: exit 2, the reason first, then the ports
    // that were found.
    const CliRun run = runCli({"status"});
    EXPECT_EQ(run.exit, 2);
    ASSERT_FALSE(run.err.empty());
    EXPECT_THAT(run.err[0], HasSubstr("no port given"));
    EXPECT_THAT(run.err, Contains(StartsWith("the serial ports here:")));
    // ports succeeds without any --port.
    EXPECT_EQ(runCli({"ports"}).exit, 0) << "listing the ports needs none";
}

TEST_F(CliOnPanel, NewAddressIsTakenByThePanelAndUsedByTheNextRun) {
    // The new address stays with the panel process: the default 247 then times out, and --address
    // 12 reaches the panel.
    const CliRun changed = cli({"address", "12"});
    EXPECT_EQ(changed.exit, 0);
    EXPECT_THAT(changed.out, ElementsAre("АДРЕС ПРИБОРА - 012", "DEVICE : A = 012; Baud = 9600",
                                         "BaudRate = 9600"));

    EXPECT_EQ(cli({"status"}).exit, 1); // 247 is silent now
    EXPECT_EQ(cli({"--address", "12", "status"}).exit, 0);
}

TEST_F(CliOnPanel, PanelBaudRateIsSentAndThePcPortFollows) {
    // 19200 goes to register 2 as the value 6, and 9600 as 4; the lines show the PC side now at
    // 19200.
    const CliRun run = cli({"--log", "panel-baud", "19200"});

    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.err, Contains(writeLine(2, 6)));
    EXPECT_THAT(run.out, ElementsAre("АДРЕС ПРИБОРА - 247", "DEVICE : А = 247; Baud = 19200",
                                     "BaudRate = 19200"));
    // The panel answers at 19200 while the list shows its start entry, 9600: the line's rate
    // is chosen first, which changes nothing, then 9600 is sent.
    const CliRun back = cli({"--log", "--baud", "19200", "panel-baud", "9600"});
    EXPECT_EQ(back.exit, 0);
    EXPECT_THAT(back.err, Contains(writeLine(2, 4)));
    // The rate the panel answers at already: it is read, not written.
    const CliRun same = cli({"--log", "panel-baud", "9600"});
    EXPECT_EQ(same.exit, 0);
    EXPECT_THAT(same.err, Not(Contains(writeLine(2, 4))));
    EXPECT_THAT(same.out, ElementsAre("panel-baud: 9600 already; nothing written"));
}

TEST(CliExitStatus, FailuresPrintTheTrafficLogsResultLineAndEndWithTheirStatus) {
    test::PanelProcess exceptions({"--fault", "exception"});
    test::PanelProcess badCrc({"--fault", "bad-crc"});
    test::PanelProcess panel;
    ASSERT_FALSE(panel.portPath().empty());
    struct Case {
        std::vector<std::string> words;
        int exit;
        std::string stderrLine;
    };
    // Panel faults (a wrong address, an exception, a bad CRC) end with exit 1. A port that cannot
    // be opened or words the tool refuses end with 2. Each case prints its result line on stderr.
    const std::vector<Case> cases{
        {{"--port", panel.portPath(), "--address", "5", "status"}, 1, "   : TIME OUT."},
        {{"--port", exceptions.portPath(), "command", "reset"}, 1, "   : ОШИБКА."},
        {{"--port", badCrc.portPath(), "status"}, 1, "   : CRC ERROR."},
        {{"--port", "/dev/tarem-no-such-port", "status"},
         2,
         "   : ОШИБКА ОТКРЫТИЯ ПОРТА /dev/tarem-no-such-port"},
        {{"--port", panel.portPath(), "--frobnicate", "status"},
         2,
         "tarem-cli: unknown option '--frobnicate'"},
        {{"--port", panel.portPath(), "loop", "arm", "17"},
         2,
         "tarem-cli: loop: N must be a number from 1 to 16, not '17'"},
        {{"--port", panel.portPath(), "status", "--port", "/dev/ttyUSB0"},
         2,
         "tarem-cli: --port is given more than once"},
        {{"--port", panel.portPath(), "upgrade", ""}, 2, "tarem-cli: upgrade: FILE is empty"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.words);
        EXPECT_EQ(run.exit, c.exit) << c.stderrLine;
        EXPECT_THAT(run.err, Contains(c.stderrLine));
        // Every failure leaves standard output empty.
        EXPECT_THAT(run.out, ElementsAre()) << c.stderrLine;
    }
}

TEST_F(CliOnPanel, TrafficFileKeepsEveryExchangeOfEverySessionWithItsTime) {
    // Two runs append to one file: three lines for reset, then three for the unanswered status,
    // each line starting with a time stamp that has milliseconds.
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("traffic.txt").toStdString();

    EXPECT_EQ(cli({"--traffic-file", file, "command", "reset"}).exit, 0);
    EXPECT_EQ(cli({"--traffic-file", file, "--address", "5", "status"}).exit, 1);

    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto lines = splitLines(f.readAll());
    const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} ";
    // The status request to address 5: function 3, from register 0, for 32 registers.
    const std::string status = link::FormatRequestLines(link::WithCrc({5, 3, 0, 0, 0, 32})).front();
    ASSERT_THAT(lines, SizeIs(6));
    EXPECT_THAT(lines[0], AllOf(MatchesRegex(stamp + ".*"), HasSubstr(writeLine(33, 0xAA55))));
    EXPECT_THAT(lines[1], HasSubstr("RX : F7 06 00 21 AA 55 "));
    EXPECT_THAT(lines[2], HasSubstr(std::string(link::msg::Ok)));
    EXPECT_THAT(lines[3], HasSubstr(status));
    // An unanswered request still logs an empty RX line before TIME OUT.
    EXPECT_THAT(lines[4], MatchesRegex(stamp + "RX :"));
    EXPECT_THAT(lines[5], MatchesRegex(stamp + "   : TIME OUT\\."));

    // A traffic file in a folder that does not exist: exit 2.
    const CliRun refused = cli(
        {"--traffic-file", dir.path().toStdString() + "/no/such/dir/t.txt", "command", "reset"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_THAT(refused.err, Contains(HasSubstr("the traffic file")));
}

TEST(CliProgram, DemoWatchPollsUntilInterruptedAndPortsNeedNoPanel) {
    // --demo needs no port. With --json and --watch, each poll prints one JSON document on one
    // line.
    QProcess watch;
    watch.start(QStringLiteral(TAREM_CLI_PATH), {"--demo", "--json", "status", "--watch"});
    // Two polls, then the technician presses Ctrl+C.
    int documents = 0;
    // Reads until two documents have come or RunLimitMs passes with nothing to read.
    while (documents < 2 && watch.waitForReadyRead(RunLimitMs)) {
        while (watch.canReadLine()) {
            const QJsonObject doc = QJsonDocument::fromJson(watch.readLine()).object();
            EXPECT_TRUE(doc["ok"].toBool());
            EXPECT_EQ(doc["loops"].toArray().size(), 16);
            ++documents;
        }
    }
    EXPECT_GE(documents, 2);
    ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
    // SIGINT ends the watch as a normal exit with status 0.
    ASSERT_TRUE(watch.waitForFinished(RunLimitMs));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0);

    // ports lists the port named by --port, followed by a tab and "*", although no panel answers
    // on it.
    const CliRun ports = runCli({"--port", "/dev/pts/77", "ports"});
    EXPECT_EQ(ports.exit, 0);
    EXPECT_THAT(ports.out, Contains("/dev/pts/77\t*"));
}

// A verb that changes the panel for good asks first; with standard input no terminal it
// needs --yes, and without it nothing is sent.
TEST_F(CliOnPanel, DestructiveVerbsNeedAYesWhenNoOneCanBeAsked) {
    QTemporaryDir dir;
    const std::string backup = dir.filePath("b.json").toStdString();
    ASSERT_EQ(cli({"backup", backup}).exit, 0);
    // Without --yes, standard input /dev/null.
    const auto unconfirmed = [this](const std::vector<std::string>& words) {
        // QProcess is used here because runCli always adds --yes; standard input is the null
        // device, so no one can be asked.
        QProcess run;
        QStringList arguments{"--port", QString::fromStdString(panel.portPath()), "--log"};
        for (const std::string& w : words) {
            arguments << QString::fromStdString(w);
        }
        run.setStandardInputFile(QProcess::nullDevice());
        run.start(QStringLiteral(TAREM_CLI_PATH), arguments);
        EXPECT_TRUE(run.waitForFinished(RunLimitMs)) << words[0];
        return std::pair{run.exitCode(), run.readAllStandardError().toStdString()};
    };
    // upgrade is refused as well, with the backup file given as its image: the need for
    // confirmation is reported before anything else.
    const std::vector<std::vector<std::string>> destructive{
        {"archive", "clear"},    {"factory-reset"},   {"address", "12"},
        {"panel-baud", "19200"}, {"restore", backup}, {"upgrade", backup},
    };
    for (const auto& words : destructive) {
        const auto [exit, err] = unconfirmed(words);
        EXPECT_EQ(exit, 2) << words[0];
        EXPECT_THAT(err, HasSubstr("give --yes to confirm")) << words[0];
        EXPECT_THAT(err, Not(HasSubstr("TX :"))) << words[0] << ": nothing is sent";
    }
    // What changes nothing lasting asks nothing.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"restore", backup, "--dry-run"}, {"archive", "count"}, {"status"}}) {
        // Verbs that change nothing lasting exit 0 and do send requests.
        const auto [exit, err] = unconfirmed(words);
        EXPECT_EQ(exit, 0) << words[0] << ": " << err;
        EXPECT_THAT(err, HasSubstr("TX :")) << words[0];
    }
}

// Ctrl+C stops a long verb as the window's stop button does: what is on disk is said, and
// the status is 130. The archive file keeps every record read so far.
TEST(CliProgram, CtrlCStopsALongVerbAndSaysWhatIsDone) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("archive.txt").toStdString();
    // 1500 records at address 200 keep both verbs busy when the 1.5 s are up.
    test::PanelProcess panel({"--archive", "1500", "--address", "200"});
    ASSERT_FALSE(panel.portPath().empty());
    struct Case {
        QStringList words;
        std::string said;
    };
    const std::vector<Case> cases{
        {{"--address", "200", "archive", "download", QString::fromStdString(path)},
         " of 1500 records in " + path},
        {{"--address", "200", "search"}, "tarem-cli: search stopped: stopped at address "},
    };
    std::string downloadSaid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        QProcess run;
        QStringList arguments{"--port", QString::fromStdString(panel.portPath())};
        arguments << c.words;
        run.start(QStringLiteral(TAREM_CLI_PATH), arguments);
        ASSERT_TRUE(run.waitForStarted(RunLimitMs));
        QThread::msleep(1500); // the verb is well under way
        ::kill(static_cast<pid_t>(run.processId()), SIGINT);
        ASSERT_TRUE(run.waitForFinished(RunLimitMs));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        // Status 130 with a normal exit: the program handles SIGINT and ends by itself instead of
        // being killed by it.
        EXPECT_EQ(run.exitCode(), 130);
        const std::string err = run.readAllStandardError().toStdString();
        EXPECT_THAT(err, HasSubstr(c.said));
        // downloadSaid keeps the first case's stderr, which is the download's.
        if (downloadSaid.empty()) {
            downloadSaid = err;
        }
    }
    // "archive stopped: N of 1500 records in FILE": the N records are in the file, after
    // the four lines of its head.
    const std::string head = "tarem-cli: archive stopped: ";
    const auto at = downloadSaid.find(head);
    ASSERT_NE(at, std::string::npos) << downloadSaid;
    // atoi reads the count right after the head. The file must hold that many record lines after
    // its four head lines, plus the empty piece after the last LF.
    const int said = std::atoi(downloadSaid.c_str() + at + head.size());
    EXPECT_GT(said, 0);
    const QList<QByteArray> lines = readWhole(path).split('\n');
    EXPECT_EQ(lines.size(), 4 + said + 1); // the last line's CR LF ends the file
}

// Every panel on the bus, at every line speed until one answers: the panel is listed with
// its address and model, and the tool is left at its rate.
TEST(CliSearch, EveryPanelAtEveryRateIsListed) {
    // A single panel at address 3, model 23.
    test::PanelProcess panel({"--address", "3", "--model", "23"});
    ASSERT_FALSE(panel.portPath().empty());
    QProcess run;
    run.start(QStringLiteral(TAREM_CLI_PATH),
              {"--port", QString::fromStdString(panel.portPath()), "--json", "search", "--all",
               "--baud", "all", "--delay", "100"});
    // Up to 120 s, since --all and --baud all widen the search.
    ASSERT_TRUE(run.waitForFinished(120'000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    const QJsonArray panels = doc["panels"].toArray();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].toObject()["address"].toInt(), 3);
    EXPECT_EQ(panels[0].toObject()["model"].toInt(), 23);
    // Once the search ends, the tool is left at the found panel's address and at 9600.
    EXPECT_EQ(doc["address"].toInt(), 3);
    EXPECT_EQ(doc["baud"].toInt(), 9600);
}

// A watch goes on through port failures, a line for each, until it is interrupted: the
// port is tried again every second, as a technician replugging an adapter expects.
TEST(CliProgram, WatchKeepsPollingThroughPortFailuresUntilInterrupted) {
    QProcess watch;
    watch.start(QStringLiteral(TAREM_CLI_PATH),
                {"--port", "/dev/tarem-no-such-port", "status", "--watch"});
    ASSERT_TRUE(watch.waitForStarted(RunLimitMs));
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    // Collects stderr every 500 ms at most, until three port-open errors have come or RunLimitMs
    // has passed.
    while (errors.count(link::msg::PortOpenError.data()) < 3 && clock.elapsed() < RunLimitMs) {
        watch.waitForReadyRead(500);
        errors += watch.readAllStandardError();
    }
    EXPECT_GE(errors.count(link::msg::PortOpenError.data()), 3) << errors.toStdString();
    EXPECT_EQ(watch.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
    ASSERT_TRUE(watch.waitForFinished(RunLimitMs));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 2); // the last poll could not reach the port
}

// Devices, FIFOs and files larger than any the verb takes: each is refused at once with one
// clear line and status 2, nothing is sent, and the file is left as it was. A FIFO with no
// writer would keep a reader waiting for ever, /dev/zero would fill the memory, and a file
// written in a FIFO's place would replace it.
TEST_F(CliOnPanel, WhatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
    QTemporaryDir dir;
    // The FIFO has no writer, so a reader that opened it would wait.
    const std::string fifo = makeFifo(dir, "fifo");
    // Empty when the disk refuses the 8 GiB file; the cases that need it are then left out.
    const std::string huge = makeHugeFile(dir, "huge");
    struct Case {
        std::vector<std::string> words;
        std::string line;
    };
    const std::string notRegular = "Not a regular file";
    std::vector<Case> cases{
        {{"upgrade", fifo}, "   : ERROR - " + notRegular + "."},
        {{"upgrade", "/dev/zero"}, "   : ERROR - " + notRegular + "."},
        {{"restore", fifo}, "tarem-cli: restore: " + fifo + " cannot be read: " + notRegular},
        {{"restore", "/dev/zero"}, "tarem-cli: restore: /dev/zero cannot be read: " + notRegular},
        {{"backup", fifo}, "tarem-cli: backup: " + fifo + " is not a regular file"},
        {{"backup", fifo, "--force"}, "tarem-cli: backup: " + fifo + " is not a regular file"},
        {{"archive", "download", fifo, "--force"},
         "tarem-cli: archive download: " + fifo + " is not a regular file"},
        {{"--traffic-file", fifo, "status"},
         "tarem-cli: the traffic file " + fifo + " cannot be opened: " + notRegular},
        {{"--traffic-file", "/dev/full", "status"},
         "tarem-cli: the traffic file /dev/full cannot be opened: " + notRegular},
    };
    // The two huge-file cases are added only when that file exists.
    if (!huge.empty()) {
        // Refused by its size, unread: the line of a file of the wrong size.
        cases.push_back({{"upgrade", huge}, "   : ОШИБКА: НЕВЕРНЫЙ РАЗМЕР ФАЙЛА."});
        cases.push_back(
            {{"restore", huge}, "tarem-cli: restore: " + huge + " cannot be read: File too large"});
    }
    for (const Case& c : cases) {
        std::vector<std::string> words{"--log"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const CliRun run = cli(words);
        EXPECT_EQ(run.exit, 2) << c.line;
        EXPECT_THAT(run.err, Contains(c.line));
        EXPECT_THAT(run.err, Not(Contains(StartsWith("TX :")))) << c.line;
        // After every case the FIFO is still a FIFO: no file has taken its place.
        EXPECT_TRUE(isFifo(fifo)) << c.line;
    }
    if (!huge.empty()) {
        // The huge file keeps its 8 GiB size; nothing wrote to it.
        EXPECT_EQ(QFileInfo(QString::fromStdString(huge)).size(), qint64{8} << 30);
    }
}

// The window asks before it overwrites a file; the command line overwrites one only when
// told to with --force.
TEST(CliFiles, AnExistingFileIsOverwrittenOnlyWithForce) {
    QTemporaryDir dir;
    test::PanelProcess panel({"--archive", "3"});
    ASSERT_FALSE(panel.portPath().empty());
    const QByteArray kept = "the technician's own notes\n";
    for (const std::vector<std::string>& verb :
         {std::vector<std::string>{"backup"}, std::vector<std::string>{"archive", "download"}}) {
        // Each verb writes a file named after its last word, "backup" or "download", which already
        // holds the notes.
        const std::string path = dir.filePath(QString::fromStdString(verb.back())).toStdString();
        writeWhole(path, kept);
        std::vector<std::string> words{"--port", panel.portPath(), "--log"};
        words.insert(words.end(), verb.begin(), verb.end());
        words.push_back(path);

        const CliRun refused = runCli(words);
        EXPECT_EQ(refused.exit, 2) << path;
        // The line names the verb as typed: "backup" alone, or "archive download".
        EXPECT_THAT(refused.err, ElementsAre("tarem-cli: " + verb.front() +
                                             (verb.size() > 1 ? " " + verb.back() : "") + ": " +
                                             path + " exists; --force overwrites it"));
        // The refused run leaves the notes byte for byte.
        EXPECT_EQ(readWhole(path), kept);

        words.push_back("--force");
        const CliRun forced = runCli(words);
        EXPECT_EQ(forced.exit, 0) << path;
        // With --force the file is replaced by the verb's own non-empty output.
        EXPECT_NE(readWhole(path), kept) << path;
        EXPECT_FALSE(readWhole(path).isEmpty()) << path;
    }
}

// A file name is bytes: one that is not UTF-8 names its own file, not one with the bytes
// replaced by U+FFFD.
TEST(CliFiles, NamesThatAreNotUtf8NameTheirOwnFiles) {
    QTemporaryDir dir;
    test::PanelProcess panel({"--archive", "3"});
    ASSERT_FALSE(panel.portPath().empty());
    const std::string folder = dir.path().toStdString() + "/";
    // Each name ends in a different byte, so every file can be told apart in the listing below.
    const std::string backup = folder + "site-\xFF.json";
    const std::string traffic = folder + "traffic-\xFE.txt";
    const std::string archive = folder + "archive-\xFD.txt";
    const std::string image = folder + "firmware-\xFC.hex";
    const auto on = [&panel](std::vector<std::string> words) {
        words.insert(words.begin(), {"--port", panel.portPath()});
        return runCli(words);
    };
    // True only for a regular, non-empty file at exactly those bytes.
    const auto exists = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    };

    EXPECT_EQ(on({"--traffic-file", traffic, "backup", backup}).exit, 0);
    EXPECT_TRUE(exists(backup));
    EXPECT_TRUE(exists(traffic));
    // A dry-run restore of a backup just taken from the same panel finds no difference.
    const CliRun restore = on({"restore", backup, "--dry-run"});
    EXPECT_EQ(restore.exit, 0);
    EXPECT_THAT(restore.out, ElementsAre()) << "the panel's settings are the backup's";
    EXPECT_EQ(on({"archive", "download", archive}).exit, 0);
    EXPECT_TRUE(exists(archive));
    {
        // O_EXCL creates the image under its byte name and fails if a file of that name exists; 3
        // bytes is far too short for an image.
        const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "abc", 3), 3);
        ::close(fd);
    }
    // The wrong-size line shows that upgrade opened the file under its own name.
    EXPECT_THAT(on({"upgrade", image}).err, Contains("   : ОШИБКА: НЕВЕРНЫЙ РАЗМЕР ФАЙЛА."))
        << "the image was read";
    // The folder holds exactly these four names, in this order.
    EXPECT_THAT(namesIn(folder), ElementsAre("archive-\xFD.txt", "firmware-\xFC.hex",
                                             "site-\xFF.json", "traffic-\xFE.txt"))
        << "no file of another name";
}

// The record asked for is incomplete when the traffic file stops taking lines (a full
// disk): the run goes on, says so once, and ends with status 2.
TEST_F(CliOnPanel, TrafficFileThatStopsTakingLinesEndsWithStatus2) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("traffic.txt").toStdString();
    // Room for the port's lock file and the status request's line, not for its answer's.
    constexpr rlim_t DiskRoom = 250;
    // RLIMIT_FSIZE of 250 bytes, with SIGXFSZ ignored in the child, so writes past the limit fail
    // with "File too large".
    const CliRun run =
        runCli({"--port", panel.portPath(), "--traffic-file", file, "status"}, DiskRoom);
    EXPECT_EQ(run.exit, 2);
    // The full status of 26 lines is still printed, even though the run ends with 2.
    EXPECT_THAT(run.out, SizeIs(16 + 9 + 1)) << "the status was read";
    EXPECT_THAT(run.err, ElementsAre("tarem-cli: the traffic file " + file +
                                     " cannot be written: File too large"));
}

// A 2-wire adapter that hears its own transmission: with --local-echo the echo of each
// request is taken off and everything works as on a clean line; with no panel behind the
// echo, a write ends as the time-out it is instead of "ОК.".
TEST(CliLocalEcho, TheEchoIsTakenOffAndNoEchoPassesForAnAnswer) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("archive.txt").toStdString();
    // --echo makes this panel send each request back before its answer.
    test::PanelProcess panel({"--echo", "--archive", "45"});
    ASSERT_FALSE(panel.portPath().empty());
    const auto cli = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"--port", panel.portPath(), "--local-echo"});
        return runCli(words);
    };

    const CliRun status = cli({"status"});
    EXPECT_EQ(status.exit, 0);
    EXPECT_THAT(status.err, ElementsAre());
    const CliRun reset = cli({"--log", "command", "reset"});
    EXPECT_EQ(reset.exit, 0);
    EXPECT_THAT(reset.out, ElementsAre(std::string(link::msg::Ok)));
    // With --local-echo the echo notice never appears.
    EXPECT_THAT(reset.err, Not(Contains(std::string(link::msg::EchoHeard))));
    const CliRun download = cli({"archive", "download", path});
    EXPECT_EQ(download.exit, 0);
    // The same 4 + 45 + 1 pieces as a download on a clean line.
    EXPECT_EQ(readWhole(path).split('\n').size(), 4 + 45 + 1);

    // Without the option the answer still reads, and one line names the option.
    const CliRun unaware = runCli({"--port", panel.portPath(), "--log", "command", "reset"});
    EXPECT_EQ(unaware.exit, 0);
    EXPECT_THAT(unaware.err, Contains(std::string(link::msg::EchoHeard)));

    // This panel sends the echo but never answers.
    test::PanelProcess nobody({"--echo", "--fault", "no-answer"});
    ASSERT_FALSE(nobody.portPath().empty());
    const CliRun unanswered =
        runCli({"--port", nobody.portPath(), "--local-echo", "command", "reset"});
    // The echo is not taken for an answer: exit 1, and the Timeout line is the only output.
    EXPECT_EQ(unanswered.exit, 1);
    EXPECT_THAT(unanswered.err, ElementsAre(std::string(link::msg::Timeout)));
}

} // namespace
} // namespace tarem
