#include "cli/outcome.h"

#include "link/traffic_log.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace tarem::cli {

namespace {

constexpr std::string_view MessageHead = "   : ";

// Result lines that are no panel failure, by how they begin.
constexpr std::array<std::pair<std::string_view, Outcome>, 2> Results{{
    {link::msg::Ok, Outcome::Ok},
    {link::msg::PortOpenError, Outcome::LocalFailure},
}};

} // namespace

std::string ResultLine(std::span<const std::string> trafficLog) {
    const auto it = std::find_if(trafficLog.rbegin(), trafficLog.rend(),
                                 [](const std::string& l) { return l.starts_with(MessageHead); });
    if (it == trafficLog.rend()) {
        return trafficLog.empty() ? std::string{} : trafficLog.back();
    }
    // The line after a port error gives the system's reason: the error line says how the
    // exchange ended, and the reason goes with it.
    const auto before = std::next(it);
    if (!it->starts_with(link::msg::PortOpenError) && before != trafficLog.rend() &&
        before->starts_with(link::msg::PortOpenError)) {
        return *before + "\n" + *it;
    }
    return *it;
}

Outcome Judge(std::string_view resultLine, bool answerExpected) {
    if (!answerExpected && resultLine == link::msg::Timeout) {
        return Outcome::Ok;
    }
    for (const auto& [head, outcome] : Results) {
        if (resultLine.starts_with(head)) {
            return outcome;
        }
    }
    return Outcome::PanelFailure;
}

Outcome Worst(std::span<const std::string> resultLines, bool answerExpected) {
    Outcome worst = Outcome::Ok;
    for (const std::string& line : resultLines) {
        worst = std::max(worst, Judge(line, answerExpected));
    }
    return worst;
}

Outcome FinalOutcome(std::span<const std::string> trafficLog, std::span<const FinalLine> ends) {
    for (auto line = trafficLog.rbegin(); line != trafficLog.rend(); ++line) {
        for (const FinalLine& end : ends) {
            if (line->starts_with(end.head)) {
                return end.outcome;
            }
        }
    }
    return Outcome::PanelFailure;
}

} // namespace tarem::cli
