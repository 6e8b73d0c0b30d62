// tarem-cli as a technician runs it, against tarem-panel-sim on a pseudo-terminal.

#include "e2e/panel_process.h"
#include "link/crc16.h"
#include "link/traffic_log.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace tarem {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr int RunLimitMs = 20000;

struct CliRun {
    int exit = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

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

CliRun runCli(const std::vector<std::string>& words) {
    QStringList args;
    for (const std::string& w : words) {
        args << QString::fromStdString(w);
    }
    QProcess process;
    process.start(QStringLiteral(TAREM_CLI_PATH), args);
    CliRun run;
    if (!process.waitForFinished(RunLimitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tarem-cli did not finish";
        return run;
    }
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = splitLines(process.readAllStandardOutput());
    run.err = splitLines(process.readAllStandardError());
    return run;
}

// The request line the traffic log shows for a function-6 write to panel 247.
std::string writeLine(std::uint16_t reg, std::uint16_t value) {
    const auto frame = link::WithCrc(
        {0xF7, 0x06, static_cast<std::uint8_t>(reg >> 8U), static_cast<std::uint8_t>(reg & 0xFFU),
         static_cast<std::uint8_t>(value >> 8U), static_cast<std::uint8_t>(value & 0xFFU)});
    return link::FormatRequestLines(frame).front();
}

class CliOnPanel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(panel.portPath().empty()) << "no simulated panel"; }

    CliRun cli(std::vector<std::string> words) {
        words.insert(words.begin(), {"--port", panel.portPath()});
        return runCli(words);
    }

    test::PanelProcess panel;
};

TEST_F(CliOnPanel, StatusPrintsEveryLoopOutputAndTheClockInTheWindowsTexts) {
    const CliRun run = cli({"status"});

    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.err, ElementsAre());
    ASSERT_THAT(run.out, SizeIs(16 + 9 + 1));
    EXPECT_EQ(run.out[0], "ШС1: норма; АСПТ: откл.");
    EXPECT_EQ(run.out[15], "ШС16: норма; АСПТ: откл.");
    EXPECT_EQ(run.out[16], "РЕЛЕ ПЦН \"НОРМА\": вкл.");
    EXPECT_EQ(run.out[24], "ПИТАНИЕ AKБ 12V: норма");
    EXPECT_THAT(run.out[25],
                MatchesRegex("ВРЕМЯ -> [ 0-9]{2}:[ 0-9]{2}:[ 0-9]{2}   dT = .* сек\\."));
}

TEST_F(CliOnPanel, JsonCarriesTheSameFactsAsOneDocument) {
    const CliRun run = cli({"--json", "status"});
    ASSERT_EQ(run.exit, 0);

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
    EXPECT_LE(std::abs(doc["dT"].toInt(99)), 2);
}

TEST_F(CliOnPanel, CommandsPutTheWindowsFramesOnTheLineAndLogThem) {
    struct Case {
        std::vector<std::string> words;
        std::string request;
    };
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
        EXPECT_THAT(run.out, ElementsAre(std::string(link::msg::Ok))) << c.request;
        // --log shows the exchange as the traffic log does: request, echo, result.
        EXPECT_THAT(run.err, ElementsAre(c.request, "RX :" + c.request.substr(4),
                                         std::string(link::msg::Ok)));
    }
}

TEST_F(CliOnPanel, BroadcastSoundOffIsSentToEveryPanelAndItsTimeOutIsNoFailure) {
    const CliRun run = cli({"--log", "command", "sound-off-all"});

    EXPECT_EQ(run.exit, 0);
    const auto frame = link::WithCrc({0x00, 0x06, 0x00, 0x00, 0xA5, 0x5A});
    EXPECT_THAT(run.err, Contains(link::FormatRequestLines(frame).front()));
    EXPECT_THAT(run.out, ElementsAre(std::string(link::msg::Timeout)));
}

TEST_F(CliOnPanel, NewAddressIsTakenByThePanelAndUsedByTheNextRun) {
    const CliRun changed = cli({"address", "12"});
    EXPECT_EQ(changed.exit, 0);
    EXPECT_THAT(changed.out, ElementsAre("АДРЕС ПРИБОРА - 012", "DEVICE : A = 012; Baud = 9600",
                                         "BaudRate = 9600"));

    EXPECT_EQ(cli({"status"}).exit, 1); // 247 is silent now
    EXPECT_EQ(cli({"--address", "12", "status"}).exit, 0);
}

TEST_F(CliOnPanel, PanelBaudRateIsSentAndThePcPortFollows) {
    const CliRun run = cli({"--log", "panel-baud", "19200"});

    EXPECT_EQ(run.exit, 0);
    EXPECT_THAT(run.err, Contains(writeLine(2, 6)));
    EXPECT_THAT(run.out, ElementsAre("АДРЕС ПРИБОРА - 247", "DEVICE : А = 247; Baud = 19200",
                                     "BaudRate = 19200"));
    // The list showed 9600 already: choosing it is still sent.
    EXPECT_THAT(cli({"--log", "--baud", "19200", "panel-baud", "9600"}).err,
                Contains(writeLine(2, 4)));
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
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.words);
        EXPECT_EQ(run.exit, c.exit) << c.stderrLine;
        EXPECT_THAT(run.err, Contains(c.stderrLine));
        EXPECT_THAT(run.out, ElementsAre()) << c.stderrLine;
    }
}

TEST_F(CliOnPanel, TrafficFileKeepsEveryExchangeOfEverySessionWithItsTime) {
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("traffic.txt").toStdString();

    EXPECT_EQ(cli({"--traffic-file", file, "command", "reset"}).exit, 0);
    EXPECT_EQ(cli({"--traffic-file", file, "--address", "5", "status"}).exit, 1);

    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto lines = splitLines(f.readAll());
    const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} ";
    const std::string status = link::FormatRequestLines(link::WithCrc({5, 3, 0, 0, 0, 32})).front();
    ASSERT_THAT(lines, SizeIs(6));
    EXPECT_THAT(lines[0], AllOf(MatchesRegex(stamp + ".*"), HasSubstr(writeLine(33, 0xAA55))));
    EXPECT_THAT(lines[1], HasSubstr("RX : F7 06 00 21 AA 55 "));
    EXPECT_THAT(lines[2], HasSubstr(std::string(link::msg::Ok)));
    EXPECT_THAT(lines[3], HasSubstr(status));
    EXPECT_THAT(lines[4], MatchesRegex(stamp + "RX :"));
    EXPECT_THAT(lines[5], MatchesRegex(stamp + "   : TIME OUT\\."));

    const CliRun refused = cli(
        {"--traffic-file", dir.path().toStdString() + "/no/such/dir/t.txt", "command", "reset"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_THAT(refused.err, Contains(HasSubstr("the traffic file")));
}

TEST(CliProgram, DemoWatchPollsUntilInterruptedAndPortsNeedNoPanel) {
    QProcess watch;
    watch.start(QStringLiteral(TAREM_CLI_PATH), {"--demo", "--json", "status", "--watch"});
    // Two polls, then the technician presses Ctrl+C.
    int documents = 0;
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
    ASSERT_TRUE(watch.waitForFinished(RunLimitMs));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0);

    const CliRun ports = runCli({"--port", "/dev/pts/77", "ports"});
    EXPECT_EQ(ports.exit, 0);
    EXPECT_THAT(ports.out, Contains("/dev/pts/77\t*"));
}

} // namespace
} // namespace tarem
