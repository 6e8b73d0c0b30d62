#pragma once

#include "bench/row.h"

namespace tarem::bench {

// The waits of the rules, on a pseudo-terminal (no line time): the simulator answers 5 ms
// after a request, 200 ms of silence end an answer, the exchange ends 5 ms later.
inline constexpr double AnswerDelayMs = 5;
inline constexpr double SilenceMs = 200;
inline constexpr double EndMs = 5;
inline constexpr double AnsweredExchangeMs = AnswerDelayMs + SilenceMs + EndMs;
// From the request to the end of the answer's read.
inline constexpr double Answered = AnswerDelayMs + SilenceMs;
// With fast framing, or for a bootloader acknowledgement read by its length: no silence.
inline constexpr double FramedExchangeMs = AnswerDelayMs + EndMs;
inline constexpr double PollIntervalMs = 1000;
inline constexpr double SearchDelayMs = 150;

// The schedules of the long operations, the same for the window model's rows and for
// tarem-cli's: the search's probes left unanswered (150 ms each, 5 ms apart), the archive
// download's answered reads, the firmware upgrade's frames acknowledged by their length.
inline constexpr Schedule SearchSchedule{5, SearchDelayMs, 5};
inline constexpr Schedule DownloadSchedule{5, AnsweredExchangeMs, 5};
inline constexpr Schedule FastDownloadSchedule{5, FramedExchangeMs, 5};
inline constexpr Schedule UpgradeSchedule{0, FramedExchangeMs, 0};

} // namespace tarem::bench
