#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::cli {

// How one exchange ended, by its result line, ordered from best to worst; the exit status
// of a verb is that of its worst exchange.
enum class Outcome {
    Ok = 0,           // "   : ОК."
    PanelFailure = 1, // no answer, a bad answer, an exception or a refusal by a decoder
    LocalFailure = 2, // the port could not be opened or written
};

// The result line of one exchange: the last message line ("   : ...") of the traffic log,
// or its last line when the exchange wrote none (an answer of an unknown function shows
// only its "RX : " line). A port error comes with the line of its reason after it: the
// result is then both lines, the error first.
std::string ResultLine(std::span<const std::string> trafficLog);

// The outcome a result line stands for. When no answer is expected (a broadcast, which no
// panel answers) the time-out is the normal end.
Outcome Judge(std::string_view resultLine, bool answerExpected);

// The worst outcome of the exchanges' result lines; Ok when there were none.
Outcome Worst(std::span<const std::string> resultLines, bool answerExpected);

// A line that ends an operation which retries its failed requests, by how it begins.
struct FinalLine {
    std::string_view head;
    Outcome outcome;
};

// How such an operation ended: the last line of the traffic log that one of `ends` begins;
// PanelFailure when there is none.
Outcome FinalOutcome(std::span<const std::string> trafficLog, std::span<const FinalLine> ends);

// The exit status of an outcome; a usage error or a file that cannot be used also ends
// with LocalFailure's status.
constexpr int ExitStatus(Outcome o) {
    return static_cast<int>(o);
}
inline constexpr int UsageExit = 2;

} // namespace tarem::cli
