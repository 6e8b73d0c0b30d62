#pragma once

#include "bench/row.h"
#include "bench/timed_port.h"
#include "bench/usage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarem::bench {

using Clock = TimedPort::Clock;

// A duration in milliseconds.
double Ms(Clock::duration d);

// Per-exchange overheads: the spacing of the requests beyond the schedule's, and the last
// exchange's end beyond its mandated length.
std::vector<double> Overheads(const std::vector<Clock::time_point>& writes, Clock::time_point end,
                              const Schedule& s);

// Where the time beyond the waits goes, exchange by exchange (medians), from the port's
// notes from index `from` on, as a line of text for a row's note.
std::string Split(const std::vector<TimedPort::Note>& notes, std::size_t from, double answerMs,
                  double intervalMs);

// A row for cyclic polling from the times of its requests (ms) and what it cost, over
// pollSeconds of polling.
Row PollingRow(std::string name, const std::vector<double>& writes, const Usage& cost,
               double wallMs, int pollSeconds);

// The targets on the overhead per exchange and on the ratio to the mandated time.
void TargetOverhead(Row& row);
void TargetRatio(Row& row);

} // namespace tarem::bench
