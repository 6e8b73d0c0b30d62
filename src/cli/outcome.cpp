/*
 * Turns how the link ended an exchange or an operation into an Outcome through two lookup tables,
 * takes the worst of several, and picks the traffic-log line a technician reads for one exchange.
 */
#include "cli/outcome.h"

#include "link/traffic_log.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace tarem::cli {

namespace {

using link::EndCause;
using link::ExchangeEnd;

constexpr std::array<std::pair<ExchangeEnd, Outcome>, 7> ExchangeOutcomes{{
    {ExchangeEnd::Ok, Outcome::Ok},
    {ExchangeEnd::Timeout, Outcome::PanelFailure},
    {ExchangeEnd::BadCrc, Outcome::PanelFailure},
    {ExchangeEnd::Exception, Outcome::PanelFailure},
    {ExchangeEnd::WrongAnswer, Outcome::PanelFailure},
    {ExchangeEnd::EchoCollision, Outcome::PanelFailure},
    {ExchangeEnd::PortError, Outcome::LocalFailure},
}};

constexpr std::array<std::pair<EndCause, Outcome>, 5> EndOutcomes{{
    {EndCause::Completed, Outcome::Ok},
    {EndCause::Stopped, Outcome::Ok},
    {EndCause::Failed, Outcome::PanelFailure},
    {EndCause::FileError, Outcome::LocalFailure},
    {EndCause::PortFailure, Outcome::LocalFailure},
}};

// A linear search; a key missing from the table counts as PanelFailure.
template <typename Key, std::size_t N>
Outcome lookUp(const std::array<std::pair<Key, Outcome>, N>& table, Key key) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [key](const auto& entry) { return entry.first == key; });
    return it != table.end() ? it->second : Outcome::PanelFailure;
}

} // namespace

Outcome OutcomeOf(const link::ExchangeResult& result, bool answerExpected) {
    // For a broadcast, which no panel answers, the time-out is the normal end; every other end is
    // looked up as usual.
    if (!answerExpected && result.end == ExchangeEnd::Timeout) {
        return Outcome::Ok;
    }
    return lookUp(ExchangeOutcomes, result.end);
}

Outcome OutcomeOf(link::EndCause cause) {
    return lookUp(EndOutcomes, cause);
}

// Relies on the enumerators' order Ok < PanelFailure < LocalFailure; with no outcomes the result
// stays Ok.
Outcome Worst(std::span<const Outcome> outcomes) {
    Outcome worst = Outcome::Ok;
    for (const Outcome o : outcomes) {
        worst = std::max(worst, o);
    }
    return worst;
}

std::string ResultLine(std::span<const std::string> trafficLog,
                       const link::ExchangeResult& result) {
    // Searches from the end, so the last message line wins.
    const auto it = std::find_if(trafficLog.rbegin(), trafficLog.rend(), [](const std::string& l) {
        return l.starts_with(link::msg::Head);
    });
    if (it == trafficLog.rend()) {
        // With no message line, the log's last line, or an empty text when the log is empty.
        return trafficLog.empty() ? std::string{} : trafficLog.back();
    }
    // A port error's line is followed by the line of the system's reason: the error says
    // how the exchange ended, and the reason goes with it.
    if (result.end == ExchangeEnd::PortError &&
        link::PortErrorHasReasonLine(result.portReason, result.openFailure) &&
        std::next(it) != trafficLog.rend()) {
        // std::next on the reverse iterator is the line before the message line in log order; the
        // two are joined in that same order.
        return *std::next(it) + "\n" + *it;
    }
    return *it;
}

} // namespace tarem::cli
