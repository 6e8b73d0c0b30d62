#pragma once

#include "ui/services.h"

#include <array>
#include <cstdint>

namespace tarem::config {

inline constexpr std::size_t ClockFrameLength = 21;
inline constexpr std::uint8_t ClockAnswerLength = 8;

// The function-16 request that sets the panel's clock registers 26..31 to hours, minutes,
// seconds, day, month and year modulo 100, each a plain binary number in the low byte of
// its register; milliseconds are dropped. CRC included.
std::array<std::uint8_t, ClockFrameLength> ClockFrame(std::uint8_t address,
                                                      const ui::LocalDateTime& t);

} // namespace tarem::config
