#pragma once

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

} // namespace tarem::bench
