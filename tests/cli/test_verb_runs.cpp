// tarem-cli's verbs in virtual time: the runner on a simulated line, with Ctrl+C, a port
// that comes back and standard output at exact moments.

#include "app/settings.h"
#include "cli/session.h"
#include "link/traffic_log.h"
#include "sim/sample_archive.h"
#include "sim/simulated_line.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "ui/virtual_event_loop.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarem {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr std::int64_t RunLimitMs = 600'000;
constexpr const char* StandardOutputFile = "/scratch/standard-output";

class Captured final : public cli::Terminal {
public:
    std::string outText;
    std::string errText;
    bool isTerminal = false;
    void out(std::string_view text) override { outText += text; }
    void err(std::string_view text) override { errText += text; }
    bool errIsTerminal() const override { return isTerminal; }
};

// Waits as the program's event loop would, in virtual time.
class VirtualWaiter final : public cli::Waiter {
public:
    explicit VirtualWaiter(ui::VirtualEventLoop& loop) : loop_(loop) {}
    void wait() override {
        woken_ = false;
        ASSERT_TRUE(loop_.advanceUntil([this] { return woken_; }, RunLimitMs))
            << "the verb never ended";
    }
    void wake() override { woken_ = true; }

private:
    ui::VirtualEventLoop& loop_;
    bool woken_ = false;
};

// The window model on a simulated panel, as tarem-cli builds it, and one verb run on it.
struct Rig {
    ui::VirtualEventLoop loop;
    sim::PanelSimulator panel;
    sim::SimulatedLine line{loop, panel};
    ui::FixedClock clock{ui::LocalDateTime{2026, 12, 13, 12, 0, 0, 0}};
    ui::PresetDialogs dialogs;
    test::MemoryFiles files;
    test::FixedPortLister ports;
    app::TForm1 form{loop, line, app::Services{clock, dialogs, files, ports}};
    Captured terminal;
    VirtualWaiter waiter{loop};

    Rig() { form.FormCreate(INT_MAX / 2); }

    // Runs the command line; `interruptAtMs` sends Ctrl+C that long after the start.
    int run(std::vector<std::string> words, std::int64_t interruptAtMs = -1) {
        return run(std::move(words), [this, at = loop.nowMs() + interruptAtMs, interruptAtMs] {
            return interruptAtMs >= 0 && loop.nowMs() >= at;
        });
    }
    // Runs the command line and sends Ctrl+C as soon as `interruptWhen` holds.
    int run(std::vector<std::string> words, const std::function<bool()>& interruptWhen) {
        auto parsed = cli::ParseCommandLine(words);
        if (const auto* error = std::get_if<std::string>(&parsed)) {
            ADD_FAILURE() << *error;
            return -1;
        }
        cli::Session session({form, loop, files, dialogs, clock, waiter, terminal,
                              [] { return false; }, StandardOutputFile});
        // Checked every millisecond while the verb runs, and never after.
        auto running = std::make_shared<bool>(true);
        auto check = std::make_shared<std::function<void()>>();
        *check = [&, running, weak = std::weak_ptr(check)] {
            if (!*running) {
                return;
            }
            if (interruptWhen()) {
                session.interrupt();
            }
            if (auto again = weak.lock()) {
                loop.schedule(1, *again);
            }
        };
        loop.schedule(1, *check);
        const int status = session.run(std::get<cli::Invocation>(parsed));
        *running = false;
        return status;
    }

    std::vector<std::string> outLines() const { return split(terminal.outText); }
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             from = at + 1, at = text.find('\n', from)) {
            lines.push_back(text.substr(from, at - from));
        }
        return lines;
    }
};

struct VerbRun : ::testing::Test, Rig {};

// How a verb ends, from the link's values: its exit status and where its lines go.
TEST_F(VerbRun, ExitStatusAndLinesFollowHowTheExchangesEnded) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        void (*setUp)(Rig&);
        int exit;
        std::string errHas; // empty: nothing on standard error
        std::string outHas;
    };
    const std::vector<Case> cases{
        {"answered", {"status"}, nullptr, 0, "", "ШС1: норма; АСПТ: откл."},
        {"no answer",
         {"status"},
         [](Rig& r) { r.line.queueFault(sim::SimulatedLine::Fault::NoAnswer); },
         1,
         "   : TIME OUT.",
         ""},
        {"bad CRC",
         {"status"},
         [](Rig& r) { r.line.queueFault(sim::SimulatedLine::Fault::BadCrc); },
         1,
         "   : CRC ERROR.",
         ""},
        {"port busy",
         {"status"},
         [](Rig& r) { r.line.setBusy(true); },
         2,
         std::string(link::msg::PortOpenError),
         ""},
        {"a broadcast is not answered",
         {"command", "sound-off-all"},
         nullptr,
         0,
         "",
         "no answer is expected"},
        {"bad input sends nothing", {"set-param", "no-such", "1"}, nullptr, 2, "no parameter", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        if (c.setUp != nullptr) {
            c.setUp(r);
        }
        EXPECT_EQ(r.run(c.words), c.exit);
        if (c.errHas.empty()) {
            EXPECT_EQ(r.terminal.errText, "");
        } else {
            EXPECT_THAT(r.terminal.errText, HasSubstr(c.errHas));
        }
        EXPECT_THAT(r.terminal.outText, HasSubstr(c.outHas));
        if (c.exit == 2 && c.words[0] == "set-param") {
            EXPECT_TRUE(r.line.requests().empty());
        }
    }
}

// Ctrl+C in the middle of a download: the verb says how many records are on disk, and the
// file holds exactly those, after its four head lines.
TEST_F(VerbRun, CtrlCStopsADownloadAndTheFileHoldsWhatItSays) {
    sim::fillSampleArchive(panel, 1500, sim::DateTime{9, 5, 7, 3, 12, 24});
    EXPECT_EQ(run({"archive", "download", "/home/a.txt"}, 20'000), cli::InterruptedExit);

    const std::string said = "tarem-cli: archive stopped: ";
    const auto at = terminal.errText.find(said);
    ASSERT_NE(at, std::string::npos) << terminal.errText;
    const int records = std::atoi(terminal.errText.c_str() + at + said.size());
    EXPECT_GT(records, 0);
    EXPECT_LT(records, 1500);
    EXPECT_THAT(terminal.errText, HasSubstr(" of 1500 records in /home/a.txt"));
    EXPECT_EQ(split(files.text("/home/a.txt")).size(), static_cast<std::size_t>(4 + records));
    // The reading stopped: nothing more goes out.
    const std::size_t sent = line.requests().size();
    loop.advance(10'000);
    EXPECT_EQ(line.requests().size(), sent);
}

// "-" writes the file to standard output; the report then goes to standard error, so the
// output is the file alone, also when the download is stopped halfway.
TEST_F(VerbRun, DashWritesTheFileToStandardOutputAndTheReportToStandardError) {
    sim::fillSampleArchive(panel, 45, sim::DateTime{9, 5, 7, 3, 12, 24});
    EXPECT_EQ(run({"archive", "download", "-", "--format", "csv"}), 0);
    EXPECT_EQ(terminal.outText, files.text(StandardOutputFile));
    const std::vector<std::string> rows = outLines();
    ASSERT_EQ(rows.size(), 1u + 45u);
    EXPECT_THAT(rows[0], StartsWith("number,"));
    EXPECT_THAT(terminal.errText, Not(HasSubstr("number,")));

    Rig stopped;
    sim::fillSampleArchive(stopped.panel, 1500, sim::DateTime{9, 5, 7, 3, 12, 24});
    EXPECT_EQ(stopped.run({"archive", "download", "-"}, 20'000), cli::InterruptedExit);
    EXPECT_THAT(stopped.terminal.errText, HasSubstr(" of 1500 records on standard output"));
    EXPECT_EQ(stopped.terminal.outText, stopped.files.text(StandardOutputFile));
    EXPECT_FALSE(stopped.terminal.outText.empty());
}

// A watch goes on through a port that vanished: a line for each failed poll, the port tried
// again every second, and polling resumes by itself when the port is back.
TEST_F(VerbRun, WatchResumesWhenThePortComesBack) {
    line.setFailOpen(true);
    loop.schedule(3'500, [this] { line.setFailOpen(false); });
    EXPECT_EQ(run({"--json", "status", "--watch"}, 8'000), 0);

    int failures = 0;
    int polls = 0;
    for (const std::string& l : outLines()) {
        const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(l)).object();
        if (doc["ok"].toBool()) {
            ++polls;
            EXPECT_EQ(failures >= 3, true) << "a poll before the port came back";
        } else {
            ++failures;
            EXPECT_EQ(polls, 0) << "a failure after the port came back";
            EXPECT_EQ(doc["exit"].toInt(), 2);
        }
    }
    EXPECT_GE(failures, 3);
    EXPECT_GE(polls, 3);
    EXPECT_THAT(terminal.errText, HasSubstr(std::string(link::msg::PortOpenError)));
}

// Ctrl+C during a restore: it stops before its next write, and the writes it lists are
// exactly those the panel received.
TEST_F(VerbRun, CtrlCStopsARestoreBeforeItsNextWriteAndListsTheWritesMade) {
    ASSERT_EQ(run({"backup", "/site-a.json"}), 0);
    EXPECT_THAT(files.text("/site-a.json"), HasSubstr("\"time\": \"2026-12-13T12:00:00\""));
    Rig other;
    other.files.put("/site-a.json", files.text("/site-a.json"));
    // Six switches differ on the other panel: six writes to make.
    for (std::size_t i : {0, 1, 2, 10, 11, 12}) {
        const std::uint16_t reg = app::ParameterRegister(i);
        other.panel.setReg(reg, other.panel.reg(reg) == 0 ? 1 : 0);
    }
    const auto writes = [&other] {
        return std::count_if(other.line.requests().begin(), other.line.requests().end(),
                             [](const auto& r) { return r.bytes.at(1) == 6; });
    };
    EXPECT_EQ(other.run({"restore", "/site-a.json"}, [&] { return writes() == 2; }),
              cli::InterruptedExit);

    other.loop.advance(5'000);
    EXPECT_EQ(writes(), 2);
    const std::vector<std::string> listed = other.outLines();
    ASSERT_EQ(listed.size(), 2u) << other.terminal.outText;
    for (const std::string& l : listed) {
        EXPECT_THAT(l, HasSubstr("   : ОК.")) << l;
    }
    EXPECT_THAT(other.terminal.errText, HasSubstr("tarem-cli: restore stopped"));
}

// On a terminal, a long verb's progress goes to standard error, line over line, and ends
// with a line end before the report.
TEST_F(VerbRun, ProgressIsShownOnATerminalOnly) {
    terminal.isTerminal = true;
    ASSERT_EQ(run({"backup", "/site-a.json"}), 0);
    EXPECT_THAT(terminal.errText, HasSubstr("\rbackup: 0 of 4 read"));
    EXPECT_THAT(terminal.errText, HasSubstr("\rbackup: 4 of 4 read"));
    EXPECT_EQ(terminal.errText.back(), '\n');
    EXPECT_EQ(terminal.outText, "/site-a.json\n");
}

// Two runs on one model, as a test or a program that keeps its model makes them: the
// second shows its own progress once, and nothing of the first is left watching.
TEST_F(VerbRun, ARunLeavesNothingWatchingTheModelItRanOn) {
    sim::fillSampleArchive(panel, 300, sim::DateTime{9, 5, 7, 3, 12, 24});
    terminal.isTerminal = true;
    ASSERT_EQ(run({"archive", "count"}), 0);
    terminal.errText.clear();
    ASSERT_EQ(run({"archive", "download", "/a.txt"}), 0);
    std::vector<std::string> shown;
    for (std::size_t at = terminal.errText.find('\r'); at != std::string::npos;
         at = terminal.errText.find('\r', at + 1)) {
        shown.push_back(
            terminal.errText.substr(at + 1, terminal.errText.find('\r', at + 1) - at - 1));
    }
    ASSERT_FALSE(shown.empty());
    for (std::size_t k = 1; k < shown.size(); ++k) {
        EXPECT_NE(shown[k], shown[k - 1]) << "a progress line shown twice";
    }
}

// A parameter is judged by the panel's whole word, not by the option its low byte shows: a
// word no option writes is written over, and only the exact word is "already there".
TEST_F(VerbRun, AParameterIsAlreadyThereOnlyWhenThePanelsWordIsExactlyIt) {
    struct Case {
        const char* what;
        std::size_t parameter;
        std::uint16_t word; // on the panel before
        std::vector<std::string> words;
        bool written;
        std::uint16_t after;
    };
    const std::vector<Case> cases{
        {"a check box's word no option writes, shown off",
         5,
         2,
         {"set-param", "fire-sound-off", "off"},
         true,
         0},
        {"a high byte the window does not show",
         0,
         0x0100,
         {"set-param", "pcn-fire", "0"},
         true,
         0},
        {"a radio's word that shows as the option", 0, 5, {"set-param", "pcn-fire", "1"}, true, 1},
        {"exactly the word", 5, 0, {"set-param", "fire-sound-off", "off"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        const std::uint16_t reg = app::ParameterRegister(c.parameter);
        r.panel.setReg(reg, c.word);
        EXPECT_EQ(r.run(c.words), 0) << r.terminal.errText;
        EXPECT_EQ(r.panel.reg(reg), c.after);
        const bool sent = std::any_of(r.line.requests().begin(), r.line.requests().end(),
                                      [](const auto& q) { return q.bytes.at(1) == 6; });
        EXPECT_EQ(sent, c.written);
        EXPECT_EQ(r.terminal.outText.find("already; nothing written") == std::string::npos,
                  c.written)
            << r.terminal.outText;
    }

    // A restore sees the same difference, and says what the panel holds.
    ASSERT_EQ(run({"backup", "/site-a.json"}), 0);
    Rig other;
    other.files.put("/site-a.json", files.text("/site-a.json"));
    const std::uint16_t reg = app::ParameterRegister(5);
    ASSERT_EQ(panel.reg(reg), 0);
    other.panel.setReg(reg, 2);
    EXPECT_EQ(other.run({"restore", "/site-a.json", "--dry-run"}), 0);
    EXPECT_THAT(other.terminal.outText, HasSubstr(": 2 -> off"));
    other.terminal.outText.clear();
    EXPECT_EQ(other.run({"restore", "/site-a.json"}), 0);
    EXPECT_EQ(other.panel.reg(reg), 0);
}

} // namespace
} // namespace tarem
