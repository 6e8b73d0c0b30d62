#include "cli/outcome.h"
#include "link/traffic_log.h"
#include "monitor/status_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarem::cli {
namespace {

TEST(Outcome, ResultLineIsTheLastMessageLineOfTheExchange) {
    const std::vector<std::string> refused{"TX : F7 03 00 00 00 20 50 84 ", "RX : F7 03 3E ",
                                           std::string(monitor::text::WrongLength)};
    EXPECT_EQ(ResultLine(refused), monitor::text::WrongLength);
    // An answer of an unknown function writes no message line: its answer stands for it.
    EXPECT_EQ(ResultLine(std::vector<std::string>{"TX : F7 03 ", "RX : F7 04 00 00 00 "}),
              "RX : F7 04 00 00 00 ");
    // A port error and the line of its reason: the error says how the exchange ended.
    const std::string port = std::string(link::msg::PortOpenError) + "ttyUSB0";
    const std::string reason = "   : Permission denied";
    const std::string result = ResultLine(std::vector<std::string>{"TX : F7 03 ", port, reason});
    EXPECT_EQ(result, port + "\n" + reason);
    EXPECT_EQ(Judge(result, true), Outcome::LocalFailure);
    EXPECT_EQ(ResultLine(std::vector<std::string>{port}), port);
}

TEST(Outcome, EachResultLineStandsForItsExitStatus) {
    struct Case {
        std::string line;
        bool answerExpected;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {std::string(link::msg::Ok), true, Outcome::Ok},
        {std::string(link::msg::Timeout), true, Outcome::PanelFailure},
        {std::string(link::msg::CrcError), true, Outcome::PanelFailure},
        {std::string(link::msg::Error), true, Outcome::PanelFailure},
        {std::string(monitor::text::WrongModel), true, Outcome::PanelFailure},
        {"RX : F7 04 00 00 00 ", true, Outcome::PanelFailure},
        {std::string(link::msg::PortOpenError) + "ttyUSB0", true, Outcome::LocalFailure},
        // No panel answers a broadcast: its time-out is the normal end, other lines are not.
        {std::string(link::msg::Timeout), false, Outcome::Ok},
        {std::string(link::msg::Error), false, Outcome::PanelFailure},
        {std::string(link::msg::PortOpenError) + "ttyUSB0", false, Outcome::LocalFailure},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Judge(c.line, c.answerExpected), c.outcome) << c.line;
    }
    EXPECT_EQ(ExitStatus(Outcome::Ok), 0);
    EXPECT_EQ(ExitStatus(Outcome::PanelFailure), 1);
    EXPECT_EQ(ExitStatus(Outcome::LocalFailure), 2);
}

TEST(Outcome, AnOperationEndsAsItsWorstExchange) {
    const std::string ok(link::msg::Ok);
    const std::string timeout(link::msg::Timeout);
    const std::string port = std::string(link::msg::PortOpenError) + "ttyS0";
    EXPECT_EQ(Worst(std::vector<std::string>{}, true), Outcome::Ok);
    EXPECT_EQ(Worst(std::vector<std::string>{ok, timeout, ok}, true), Outcome::PanelFailure);
    EXPECT_EQ(Worst(std::vector<std::string>{ok, port, timeout}, true), Outcome::LocalFailure);
}

// A reading that retries: only the line it leaves last counts, whatever failed before it.
TEST(Outcome, ARetryingOperationEndsAsItsLastLineSays) {
    const std::string ok(link::msg::Ok);
    const std::string timeout(link::msg::Timeout);
    const std::string gone = "   : ОШИБКА -> Нет ответа от прибора.";
    const std::string noFile = "   : ОШИБКА СОЗДАНИЯ ФАЙЛА -> /x/a.txt : No such file";
    const std::vector<FinalLine> ends{{link::msg::Ok, Outcome::Ok},
                                      {"   : ОШИБКА -> ", Outcome::PanelFailure},
                                      {"   : ОШИБКА СОЗДАНИЯ ФАЙЛА -> ", Outcome::LocalFailure}};
    struct Case {
        std::vector<std::string> log;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {{"TX : F7 03 ", "RX : ", timeout, "TX : F7 03 ", "RX : F7 03 ", ok}, Outcome::Ok},
        {{"   : чтение архива событий...", gone}, Outcome::PanelFailure},
        {{noFile}, Outcome::LocalFailure},
        // Lines no end begins with are passed over; a log without an end is a failure.
        {{ok, "RX : F7 03 "}, Outcome::Ok},
        {{"TX : F7 03 ", "RX : "}, Outcome::PanelFailure},
        {{}, Outcome::PanelFailure},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinalOutcome(c.log, ends), c.outcome) << (c.log.empty() ? "" : c.log.back());
    }
}

} // namespace
} // namespace tarem::cli
