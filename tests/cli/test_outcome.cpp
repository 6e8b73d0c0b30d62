#include "cli/outcome.h"
#include "link/traffic_log.h"
#include "monitor/status_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarem::cli {
namespace {

using link::EndCause;
using link::ExchangeEnd;
using link::ExchangeResult;

ExchangeResult ended(ExchangeEnd end) {
    ExchangeResult r;
    r.end = end;
    return r;
}

TEST(Outcome, ResultLineIsTheLastMessageLineOfTheExchange) {
    const std::vector<std::string> refused{"TX : F7 03 00 00 00 20 50 84 ", "RX : F7 03 3E ",
                                           std::string(monitor::text::WrongLength)};
    EXPECT_EQ(ResultLine(refused, ended(ExchangeEnd::WrongAnswer)), monitor::text::WrongLength);
    // An answer of an unknown function writes no message line: its answer stands for it.
    EXPECT_EQ(ResultLine(std::vector<std::string>{"TX : F7 03 ", "RX : F7 04 00 00 00 "},
                         ended(ExchangeEnd::WrongAnswer)),
              "RX : F7 04 00 00 00 ");
    // A port error and the line of its reason: the error says how the exchange ended.
    const std::string port = std::string(link::msg::PortOpenError) + "ttyUSB0";
    const std::string reason = "   : Permission denied";
    ExchangeResult portError = ended(ExchangeEnd::PortError);
    portError.portReason = "Permission denied";
    EXPECT_EQ(ResultLine(std::vector<std::string>{"TX : F7 03 ", port, reason}, portError),
              port + "\n" + reason);
    EXPECT_EQ(ResultLine(std::vector<std::string>{port}, ended(ExchangeEnd::PortError)), port);
    // A line that only reads like a port error is not paired with the one before it.
    EXPECT_EQ(ResultLine(std::vector<std::string>{port, reason}, ended(ExchangeEnd::Timeout)),
              reason);
}

TEST(Outcome, EachEndStandsForItsExitStatus) {
    struct Case {
        ExchangeEnd end;
        bool answerExpected;
        Outcome outcome;
    };
    const Case cases[] = {
        {ExchangeEnd::Ok, true, Outcome::Ok},
        {ExchangeEnd::Timeout, true, Outcome::PanelFailure},
        {ExchangeEnd::BadCrc, true, Outcome::PanelFailure},
        {ExchangeEnd::Exception, true, Outcome::PanelFailure},
        {ExchangeEnd::WrongAnswer, true, Outcome::PanelFailure},
        {ExchangeEnd::EchoCollision, true, Outcome::PanelFailure},
        {ExchangeEnd::PortError, true, Outcome::LocalFailure},
        // No panel answers a broadcast: its time-out is the normal end, other ends are not.
        {ExchangeEnd::Timeout, false, Outcome::Ok},
        {ExchangeEnd::Exception, false, Outcome::PanelFailure},
        {ExchangeEnd::PortError, false, Outcome::LocalFailure},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutcomeOf(ended(c.end), c.answerExpected), c.outcome)
            << static_cast<int>(c.end) << " " << c.answerExpected;
    }
    const std::pair<EndCause, Outcome> operations[] = {
        {EndCause::Completed, Outcome::Ok},
        {EndCause::Stopped, Outcome::Ok},
        {EndCause::Failed, Outcome::PanelFailure},
        {EndCause::FileError, Outcome::LocalFailure},
        {EndCause::PortFailure, Outcome::LocalFailure},
    };
    for (const auto& [cause, outcome] : operations) {
        EXPECT_EQ(OutcomeOf(cause), outcome) << static_cast<int>(cause);
    }
    EXPECT_EQ(ExitStatus(Outcome::Ok), 0);
    EXPECT_EQ(ExitStatus(Outcome::PanelFailure), 1);
    EXPECT_EQ(ExitStatus(Outcome::LocalFailure), 2);
}

TEST(Outcome, AVerbEndsAsItsWorstExchange) {
    using enum Outcome;
    EXPECT_EQ(Worst(std::vector<Outcome>{}), Ok);
    EXPECT_EQ(Worst(std::vector<Outcome>{Ok, PanelFailure, Ok}), PanelFailure);
    EXPECT_EQ(Worst(std::vector<Outcome>{Ok, LocalFailure, PanelFailure}), LocalFailure);
}

} // namespace
} // namespace tarem::cli
