#pragma once

#include "link/exchange_result.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarem::cli {

// How a verb ended, ordered from best to worst; the exit status of a verb is that of its
// worst exchange, or of its operation's end.
enum class Outcome {
    Ok = 0,           // every exchange answered as needed
    PanelFailure = 1, // no answer, a bad answer, an exception or a refusal by a decoder
    LocalFailure = 2, // the port could not be opened or written, or a file not written
};

// The outcome of one exchange's end. When no answer is expected (a broadcast, which no
// panel answers) the time-out is the normal end.
Outcome OutcomeOf(const link::ExchangeResult& result, bool answerExpected);

// The outcome of an operation's end.
Outcome OutcomeOf(link::EndCause cause);

// The worst of the outcomes; Ok when there were none.
Outcome Worst(std::span<const Outcome> outcomes);

// The result line of one exchange, for the technician to read: the last message line
// ("   : ...") of the traffic log, or its last line when the exchange wrote none (an
// answer of an unknown function shows only its "RX : " line). A port error comes with the
// line of its reason after it: the result is then both lines, the error first.
std::string ResultLine(std::span<const std::string> trafficLog, const link::ExchangeResult& result);

// The exit status of an outcome; a usage error or a file that cannot be used also ends
// with LocalFailure's status.
constexpr int ExitStatus(Outcome o) {
    return static_cast<int>(o);
}
inline constexpr int UsageExit = 2;
// A verb stopped by Ctrl+C or SIGTERM before it was done, as a shell reports SIGINT.
inline constexpr int InterruptedExit = 130;

} // namespace tarem::cli
