/*
 * Builds a function-16 write of the clock registers: seven header bytes, two data bytes per
 * register and a two-byte CRC, which makes 7 + 12 + 2 = 21 bytes for six registers.
 */
#include "config/clock_frame.h"

#include "link/crc16.h"
#include "link/register_map.h"

namespace tarem::config {

std::array<std::uint8_t, ClockFrameLength> ClockFrame(std::uint8_t address,
                                                      const ui::LocalDateTime& t) {
    constexpr std::uint8_t WriteMultiple = 0x10;
    constexpr std::uint16_t first = link::reg::ClockHours;
    constexpr std::uint16_t count = link::reg::ClockRegisterCount;
    // The year keeps only its last two decimal digits.
    const std::array<int, count> values{t.hour, t.minute, t.second,
                                        t.day,  t.month,  t.year - 100 * (t.year / 100)};
    std::array<std::uint8_t, ClockFrameLength> f{
        address,
        WriteMultiple,
        static_cast<std::uint8_t>(first >> 8U),
        static_cast<std::uint8_t>(first & 0xFFU),
        static_cast<std::uint8_t>(count >> 8U),
        static_cast<std::uint8_t>(count & 0xFFU),
        static_cast<std::uint8_t>(2 * count),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each register's high byte is zero, so a value above 255 would lose its high bits.
        f[7 + 2 * i] = 0;
        f[8 + 2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
    }
    link::PutCrc(f);
    return f;
}

} // namespace tarem::config
