/*
 * Mirrors the traffic log pane into a sink, one line at a time, by observing the link. When a
 * request is logged it writes the request lines, all but the trailing placeholder, and remembers
 * them. When the exchange ends it writes only the lines from the first one that differs from what
 * it remembered. Lines an operation notes go straight to the sink.
 */
#include "link/traffic_recorder.h"

#include <algorithm>
#include <cstdio>

namespace tarem::link {

std::string FormatTimestamp(const ui::LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

TrafficRecorder::TrafficRecorder(Link& link, const ui::Clock* clock, Sink sink)
    : link_(link), clock_(clock), sink_(std::move(sink)) {
    link_.addObserver(*this);
}

TrafficRecorder::~TrafficRecorder() {
    link_.removeObserver(*this);
}

void TrafficRecorder::requestLogged() {
    const auto& lines = link_.log.memo().lines();
    // The last line is the "RX :" placeholder, which the end of the exchange replaces.
    recorded_.assign(lines.begin(), lines.end() - (lines.empty() ? 0 : 1));
    for (const std::string& line : recorded_) {
        write(line);
    }
}

void TrafficRecorder::exchangeEnded(const ExchangeResult& /*result*/) {
    const auto& lines = link_.log.memo().lines();
    const auto differs =
        std::mismatch(lines.begin(), lines.end(), recorded_.begin(), recorded_.end()).first;
    for (auto it = differs; it != lines.end(); ++it) {
        write(*it);
    }
    recorded_ = lines;
}

void TrafficRecorder::write(const std::string& line) {
    if (clock_ == nullptr) {
        sink_(line);
    } else {
        sink_(FormatTimestamp(clock_->now()) + ' ' + line);
    }
}

} // namespace tarem::link
