#include "sim/sample_archive.h"

#include <array>
#include <utility>

namespace tarem::sim {

namespace {

// (from, to) state codes of the sample events, in the order they repeat.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 8> Changes{{
    {3, 4},     // normal -> attention
    {4, 5},     // attention -> fire
    {5, 3},     // fire -> normal
    {3, 1},     // normal -> short circuit
    {1, 3},     // short circuit -> normal
    {3, 2},     // normal -> open circuit
    {132, 129}, // armed -> disarmed
    {129, 132}, // disarmed -> armed
}};
constexpr int Zones = 33; // 16 loops, 16 ASPT outputs, the panel

} // namespace

void fillSampleArchive(PanelSimulator& panel, int count, const DateTime& start) {
    const std::int64_t first = toSeconds(start);
    for (int i = 0; i < count; ++i) {
        const DateTime t = fromSeconds(first + 60LL * i);
        const auto& change = Changes[static_cast<std::size_t>(i) % Changes.size()];
        panel.addEvent({static_cast<std::uint8_t>(i % Zones), change.first, change.second,
                        static_cast<std::uint8_t>(t.hour), static_cast<std::uint8_t>(t.minute),
                        static_cast<std::uint8_t>(t.second), static_cast<std::uint8_t>(t.day),
                        static_cast<std::uint8_t>(t.month), static_cast<std::uint8_t>(t.year2)});
    }
}

} // namespace tarem::sim
