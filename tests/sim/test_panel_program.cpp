// The tarem-panel-sim program on a pseudo-terminal, checked with an independent MODBUS
// master (Debian's mbpoll) and with raw bootloader frames.
#include "sim/child_process.h"
#include "sim/modbus_frames.h"

#include "sim/tty.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using tarem::test::ChildProcess;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int StartMs = 5000;
constexpr int MbpollMs = 10000;

// The simulator, started on its own pseudo-terminal.
struct Program {
    explicit Program(std::vector<std::string> args) : child(withPath(std::move(args))) {
        port = child.readLine(StartMs).value_or("");
    }
    static std::vector<std::string> withPath(std::vector<std::string> args) {
        args.insert(args.begin(), TAREM_PANEL_SIM_PATH);
        return args;
    }
    ChildProcess child;
    std::string port;
};

struct Poll {
    std::optional<int> exitCode;
    std::string output;
    std::map<int, long> values; // by reference number, counted from 1
};

// One mbpoll run: options, then the port, then the values to write (none to read).
Poll mbpoll(const std::string& port, std::vector<std::string> options,
            const std::vector<std::string>& values = {}, const std::string& address = "247") {
    std::vector<std::string> argv{"/usr/bin/mbpoll",
                                  "-m",
                                  "rtu",
                                  "-a",
                                  address,
                                  "-b",
                                  "9600",
                                  "-P",
                                  "none",
                                  "-t",
                                  "4",
                                  "-o",
                                  "1",
                                  "-1"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(port);
    argv.insert(argv.end(), values.begin(), values.end());
    ChildProcess child(argv, true);
    Poll result;
    result.output = child.readAll(MbpollMs);
    result.exitCode = child.wait(MbpollMs);
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        int reference = 0;
        long value = 0;
        if (std::sscanf(line.c_str(), "[%d]: %ld", &reference, &value) == 2) {
            result.values[reference] = value;
        }
    }
    return result;
}

std::map<int, long> references(int first, const std::vector<long>& values) {
    std::map<int, long> m;
    for (const long v : values) {
        m[first++] = v;
    }
    return m;
}

} // namespace

TEST(PanelProgram, MbpollReadsTheStatusBlock) {
    Program sim({"--archive", "7"});
    ASSERT_FALSE(sim.port.empty());
    const Poll poll = mbpoll(sim.port, {"-r", "1", "-c", "32"});
    ASSERT_EQ(poll.exitCode, 0) << poll.output;
    ASSERT_EQ(poll.values.size(), 32U) << poll.output;
    std::vector<long> expected{22, 247, 4};
    expected.insert(expected.end(), 16, 3);                 // loop states
    expected.insert(expected.end(), {0, 1, 3, 3, 3, 3, 7}); // flags, relays, inputs, count
    for (int r = 1; r <= 26; ++r) {
        EXPECT_EQ(poll.values.at(r), expected[static_cast<std::size_t>(r - 1)]) << "[" << r << "]";
    }
    EXPECT_LT(poll.values.at(27), 24); // the clock
    EXPECT_GE(poll.values.at(31), 1);
    EXPECT_LE(poll.values.at(31), 12);
}

TEST(PanelProgram, MbpollWritesACommandAndTheClock) {
    Program sim({});
    ASSERT_FALSE(sim.port.empty());
    // Disarm loop 5 (register 34, one register: function 6).
    const Poll disarm = mbpoll(sim.port, {"-r", "35"}, {"43620"});
    ASSERT_EQ(disarm.exitCode, 0) << disarm.output;
    // 09:05:03 on 1 February 2024 (registers 26..31: function 16).
    const Poll clock = mbpoll(sim.port, {"-r", "27"}, {"9", "5", "3", "1", "2", "24"});
    ASSERT_EQ(clock.exitCode, 0) << clock.output;

    const Poll loops = mbpoll(sim.port, {"-r", "4", "-c", "16"});
    ASSERT_EQ(loops.exitCode, 0) << loops.output;
    EXPECT_EQ(loops.values.at(8), 129);
    EXPECT_EQ(loops.values.at(7), 3);
    Poll time = mbpoll(sim.port, {"-r", "27", "-c", "6"});
    ASSERT_EQ(time.exitCode, 0) << time.output;
    EXPECT_GE(time.values.at(29), 3); // the seconds have run on a little
    EXPECT_LE(time.values.at(29), 13);
    time.values.erase(29);
    EXPECT_EQ(time.values, (std::map<int, long>{{27, 9}, {28, 5}, {30, 1}, {31, 2}, {32, 24}}));
}

TEST(PanelProgram, MbpollSeesTheRefusalsAsExceptions) {
    Program sim({});
    ASSERT_FALSE(sim.port.empty());
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> values;
        const char* message;
    };
    const std::vector<Case> cases{
        {{"-r", "51"}, {}, "Illegal data address"},     // register 50
        {{"-r", "1"}, {"23"}, "Illegal data address"},  // model without the unlock
        {{"-r", "3"}, {"9"}, "Illegal data value"},     // baud index 9
        {{"-r", "34"}, {"4660"}, "Illegal data value"}, // unknown reset code
    };
    for (const Case& c : cases) {
        const Poll poll = mbpoll(sim.port, c.options, c.values);
        EXPECT_NE(poll.exitCode, 0) << c.message;
        EXPECT_NE(poll.output.find(c.message), std::string::npos) << poll.output;
    }
    EXPECT_EQ(mbpoll(sim.port, {"-r", "1"}).values, references(1, {22}));
}

TEST(PanelProgram, AddressModelBaudAndPersistentFaultOptions) {
    Program sim({"--address", "12", "--model", "23", "--baud", "19200", "--fault", "bad-crc:2"});
    ASSERT_FALSE(sim.port.empty());
    EXPECT_EQ(mbpoll(sim.port, {"-r", "1", "-c", "3"}, {}, "12").values,
              references(1, {23, 12, 6}));
    const Poll second = mbpoll(sim.port, {"-r", "2"}, {}, "12");
    EXPECT_NE(second.exitCode, 0);
    EXPECT_NE(second.output.find("CRC"), std::string::npos) << second.output;
    EXPECT_EQ(mbpoll(sim.port, {"-r", "2"}, {}, "12").values, references(2, {12}));
}

TEST(PanelProgram, BootloaderFramesAreAcknowledgedThenThePanelAnswersModbus) {
    Program sim({"--bootloader"});
    ASSERT_FALSE(sim.port.empty());
    const int fd = ::open(sim.port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(tarem::sim::configureRaw(fd, 115200));
    const auto exchange = [fd](const Bytes& frame) {
        EXPECT_TRUE(tarem::sim::writeAll(fd, frame));
        Bytes answer;
        std::uint8_t byte = 0;
        pollfd p{fd, POLLIN, 0};
        while (answer.size() < 2 && ::poll(&p, 1, 2000) > 0 && ::read(fd, &byte, 1) == 1) {
            answer.push_back(byte);
        }
        return answer;
    };
    Bytes flashBlock(512, 0x5A);
    flashBlock.push_back(0);
    EXPECT_EQ(exchange(tarem::test::crcAppended(flashBlock)), (Bytes{0x07, 0xA5}));
    EXPECT_EQ(exchange(Bytes{0, 0, 0, 0, 0, 0, 0x00, 0x1B}), (Bytes{0x07, 0xA5}));
    ::close(fd);

    EXPECT_EQ(mbpoll(sim.port, {"-r", "1"}).values, references(1, {22}));
}

// The demo's panel: a MODBUS slave that the first flash frame restarts into its
// bootloader, here told to lose one frame and spoil the next acknowledgement.
TEST(PanelProgram, BootloaderFaultOptionsAndEntryOnTheFirstFlashFrame) {
    Program sim({"--auto-bootloader", "--boot-silent", "1", "--boot-trailing-byte", "1"});
    ASSERT_FALSE(sim.port.empty());
    const int fd = ::open(sim.port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(tarem::sim::configureRaw(fd, 115200));
    const auto exchange = [fd](const Bytes& frame) {
        EXPECT_TRUE(tarem::sim::writeAll(fd, frame));
        Bytes answer;
        std::uint8_t byte = 0;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 300) > 0 && ::read(fd, &byte, 1) == 1) {
            answer.push_back(byte);
        }
        return answer;
    };
    Bytes flashBlock(512, 0x5A);
    flashBlock.push_back(0);
    const Bytes flash0 = tarem::test::crcAppended(flashBlock);
    EXPECT_EQ(exchange(flash0), Bytes{});
    EXPECT_EQ(exchange(flash0), (Bytes{0x07, 0xA5, 0x00}));
    EXPECT_EQ(exchange(flash0), (Bytes{0x07, 0xA5}));
    EXPECT_EQ(exchange(Bytes{0, 0, 0, 0, 0, 0, 0x00, 0x1B}), (Bytes{0x07, 0xA5}));
    ::close(fd);
    EXPECT_EQ(mbpoll(sim.port, {"-r", "1"}).values, references(1, {22}));
}

// --echo plays a 2-wire RS-485 adapter: the master hears its own request, byte for byte,
// before the panel's answer; with --fault no-answer there is no panel behind the adapter.
TEST(PanelProgram, EchoReturnsEveryRequestBeforeTheAnswer) {
    const Bytes readModel = tarem::test::readFrame(247, 0, 1);
    const Bytes modelAnswer = tarem::test::crcAppended({247, 0x03, 2, 0, 22});
    const Bytes otherPanel = tarem::test::writeFrame(12, 33, 0xAA55);
    const auto concat = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Bytes request;
        Bytes heard; // everything that comes back, in order
    };
    const std::vector<Case> cases{
        {"echo, then the answer", {"--echo"}, readModel, concat(readModel, modelAnswer)},
        {"a request for another panel", {"--echo"}, otherPanel, otherPanel},
        {"no panel behind the adapter", {"--echo", "--fault", "no-answer"}, readModel, readModel},
        {"no echo without the option", {}, readModel, modelAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program sim(c.options);
        ASSERT_FALSE(sim.port.empty());
        const int fd = ::open(sim.port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(tarem::sim::configureRaw(fd, 9600));
        EXPECT_TRUE(tarem::sim::writeAll(fd, c.request));
        // Read until what is expected has come (however loaded the machine), then for a
        // while longer, which would bring an answer that should not be there: the panel
        // answers 5 ms after a request.
        Bytes heard;
        std::uint8_t byte = 0;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, heard.size() < c.heard.size() ? StartMs : 300) > 0 &&
               ::read(fd, &byte, 1) == 1) {
            heard.push_back(byte);
        }
        ::close(fd);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(PanelProgram, HelpAndBadOptionsServeNothing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool usage; // the usage text on standard output
    };
    const std::vector<Case> cases{
        {{"--help"}, 0, true},
        {{"--model", "24"}, 2, false},        // neither 22 nor 23
        {{"--baud", "9601"}, 2, false},       // not one of the rates
        {{"--fault", "noise"}, 2, false},     // no such fault
        {{"--address"}, 2, false},            // no value
        {{"--port", "/dev/ttyS0"}, 2, false}, // no such option
        {{"--boot-silent", "-1"}, 2, false},  // not a count
    };
    for (const Case& c : cases) {
        ChildProcess child(Program::withPath(c.args));
        const std::string output = child.readAll(StartMs);
        EXPECT_EQ(child.wait(StartMs), c.exitCode) << c.args.front();
        EXPECT_EQ(output.rfind("Usage: tarem-panel-sim", 0) == 0, c.usage) << output;
        if (!c.usage) {
            EXPECT_EQ(output, "") << c.args.front();
        }
    }
}

TEST(PanelProgram, StopsCleanlyOnSigintAndSigterm) {
    for (const int signal : {SIGINT, SIGTERM}) {
        Program sim({});
        ASSERT_FALSE(sim.port.empty());
        ::kill(sim.child.pid(), signal);
        EXPECT_EQ(sim.child.wait(StartMs), 0) << signal;
    }
}

// A test that dies before its destructors run (a crash, a time-out kill) leaves no
// simulator behind.
TEST(PanelProgram, EndsWhenTheTestThatStartedItDies) {
    // The orphaned simulator comes to this process, which can then reap it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(fds[0]);
        Program sim({});
        const pid_t pid = sim.port.empty() ? -1 : sim.child.pid();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], &pid, sizeof pid);
        ::_exit(0); // no destructor runs
    }
    ::close(fds[1]);
    pid_t sim = -1;
    const ssize_t n = ::read(fds[0], &sim, sizeof sim);
    ::close(fds[0]);
    ::waitpid(test, nullptr, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof sim));
    ASSERT_GT(sim, 0);

    const auto pidFd = static_cast<int>(::syscall(SYS_pidfd_open, sim, 0));
    ASSERT_GE(pidFd, 0);
    pollfd p{pidFd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, StartMs) > 0;
    ::close(pidFd);
    if (!ended) {
        ::kill(sim, SIGKILL);
    }
    ::waitpid(sim, nullptr, 0);
    EXPECT_TRUE(ended);
}
