/*
 * Turns the bench's timings into Row figures and verdicts. Ms converts clock durations to
 * milliseconds for everything here. Overheads and PollingRow take each exchange's time beyond what
 * the schedule mandates from request write times, while Split rebuilds exchanges from a
 * TimedPort's notes to show where that extra time goes. TargetOverhead and TargetRatio attach the
 * shared pass conditions to a finished Row, and PollingRow applies TargetOverhead itself.
 */
#include "bench/statistics.h"

#include "bench/waits.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace tarem::bench {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Per-exchange overheads: the spacing of the requests beyond the schedule's, and the last
// exchange's end beyond its mandated length.
std::vector<double> Overheads(const std::vector<Clock::time_point>& writes, Clock::time_point end,
                              const Schedule& s) {
    std::vector<double> result;
    // Each gap between writes minus the exchange and the interval: with exchangeMs 50, intervalMs
    // 100 and writes 153 ms apart, the overhead is 3 ms; n writes give n - 1 gaps plus one last
    // entry.
    for (std::size_t k = 0; k + 1 < writes.size(); ++k) {
        result.push_back(Ms(writes[k + 1] - writes[k]) - s.exchangeMs - s.intervalMs);
    }
    if (!writes.empty()) {
        // The last exchange has no next write, so it is measured to end and only exchangeMs is
        // taken off.
        result.push_back(Ms(end - writes.back()) - s.exchangeMs);
    }
    return result;
}

// Where the time beyond the waits goes, exchange by exchange (medians): opening the port
// and writing the request; the answer's read completing later than the answer delay and
// its silence; the next request following the read later than the 5 ms end and the step
// interval.
std::string Split(const std::vector<TimedPort::Note>& notes, std::size_t from, double answerMs,
                  double intervalMs) {
    using Event = TimedPort::Event;
    struct Exchange {
        Clock::time_point begin;
        Clock::time_point written;
        std::optional<Clock::time_point> read;
    };
    std::vector<Exchange> exchanges;
    std::optional<Clock::time_point> opened;
    // Starting at from leaves out notes of earlier measurements; an Open before a write sets that
    // exchange's begin, and without one the begin is the write's start.
    for (std::size_t i = from; i < notes.size(); ++i) {
        const auto& n = notes[i];
        switch (n.event) {
        case Event::Open:
            opened = n.time;
            break;
        case Event::WriteStart:
            exchanges.push_back({opened.value_or(n.time), n.time, std::nullopt});
            opened.reset();
            break;
        case Event::WriteEnd:
            if (!exchanges.empty()) {
                exchanges.back().written = n.time;
            }
            break;
        case Event::Read:
            // Only the first Read note after a write is kept for its exchange.
            if (!exchanges.empty() && !exchanges.back().read) {
                exchanges.back().read = n.time;
            }
            break;
        }
    }
    std::vector<double> port;
    std::vector<double> answer;
    std::vector<double> next;
    for (std::size_t k = 0; k < exchanges.size(); ++k) {
        const Exchange& e = exchanges[k];
        port.push_back(Ms(e.written - e.begin));
        if (e.read) {
            answer.push_back(Ms(*e.read - e.written) - answerMs);
            // An exchange with no read gives only a port figure; the next-request figure needs
            // this read and a following exchange.
            if (k + 1 < exchanges.size()) {
                next.push_back(Ms(exchanges[k + 1].begin - *e.read) - EndMs - intervalMs);
            }
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "split (medians): port open + write %.2f ms; read done beyond %.0f ms %.2f ms; "
                  "next request beyond %.0f ms %.2f ms",
                  Median(port), answerMs, Median(answer), EndMs + intervalMs, Median(next));
    return text;
}

Row PollingRow(std::string name, const std::vector<double>& writes, const Usage& cost,
               double wallMs, int pollSeconds) {
    std::vector<double> spacing;
    double sum = 0;
    for (std::size_t k = 0; k + 1 < writes.size(); ++k) {
        spacing.push_back(writes[k + 1] - writes[k]);
        sum += spacing.back();
    }
    Row poll;
    poll.name = std::move(name);
    poll.exchanges = writes.size();
    // Mean spacing: writes at 0, 150 and 305 give gaps 150 and 155 and 152.5 ms; fewer than two
    // writes give 0 and met false.
    poll.measuredMs = spacing.empty() ? 0 : sum / static_cast<double>(spacing.size());
    poll.mandatedMs = AnsweredExchangeMs + PollIntervalMs;
    std::vector<double> over;
    for (const double s : spacing) {
        over.push_back(s - poll.mandatedMs);
    }
    poll.overheadMedianMs = Median(over);
    poll.overheadP95Ms = Percentile95(over);
    poll.cpuMs = cost.cpuMs;
    poll.cpuWallMs = wallMs;
    poll.peakRssMb = cost.peakRssMb;
    poll.met = !spacing.empty();
    char note[160];
    std::snprintf(note, sizeof note,
                  "%d s of polling; spacing jitter (95th percentile - median) %.2f ms; "
                  "CPU %.3f %% of one core",
                  pollSeconds, poll.overheadP95Ms - poll.overheadMedianMs, poll.cpuPercent());
    poll.note = note;
    TargetOverhead(poll);
    // The CPU limit applies to every polling row in addition to TargetOverhead.
    poll.require("CPU < 1 % of one core", poll.cpuPercent() < 1.0);
    return poll;
}

void TargetOverhead(Row& row) {
    row.require("overhead per exchange: median <= 2 ms, 95th percentile <= 5 ms",
                row.overheadMedianMs <= 2 && row.overheadP95Ms <= 5);
}

void TargetRatio(Row& row) {
    row.require("within 1.01 x mandated", row.ratio() <= 1.01);
}

} // namespace tarem::bench
