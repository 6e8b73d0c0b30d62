#pragma once

#include "link/link.h"
#include "ui/services.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::link {

// "2026-03-14 09:26:53.589": the PC's date and time as a record's lines carry it.
std::string FormatTimestamp(const ui::LocalDateTime& t);

// Records every exchange of a session as the traffic log shows it: the request lines as
// the request is written, then the rest of the exchange (the answer's lines and the result
// lines) when it ends. The pane holds only the current exchange; the record keeps them
// all, and the lines an operation notes for it alone. Each line goes to the sink at once, prefixed
// with the PC's date and time when a clock is given.
class TrafficRecorder final : private Link::ExchangeObserver {
public:
    using Sink = std::function<void(std::string_view line)>;

    TrafficRecorder(Link& link, const ui::Clock* clock, Sink sink);
    ~TrafficRecorder() override;
    TrafficRecorder(const TrafficRecorder&) = delete;
    TrafficRecorder& operator=(const TrafficRecorder&) = delete;

private:
    void requestLogged() override;
    void exchangeEnded(const ExchangeResult& result) override;
    void noted(std::string_view line) override { write(std::string(line)); }
    void write(const std::string& line);

    Link& link_;
    const ui::Clock* clock_;
    Sink sink_;
    // The lines of the current exchange already recorded; a late answer replaces the
    // time-out line, so the record continues from the first line that differs.
    std::vector<std::string> recorded_;
};

} // namespace tarem::link
