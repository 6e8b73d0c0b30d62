#pragma once

#include "link/link_state.h"
#include "link/register_map.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

// The simulated panel's register map and state codes, shared by its source files.
namespace tarem::sim::panel {

namespace reg = link::reg;

enum class Area { Status, Commands, Config, Ring, Pointers };

struct Region {
    std::uint16_t first;
    std::uint16_t last;
    Area area;
    bool readable;
};

// The panel's register map. Anything outside it is refused with "illegal data address".
constexpr std::array<Region, 6> RegisterMap{{
    // Model, address, baud index, loop states, ASPT flags, relays, supervised inputs,
    // archive count, clock.
    {0, 31, Area::Status, true},
    // Sound off; reset, fault reset, loop reset; loop disarm and arm.
    {32, 34, Area::Commands, false},
    // Archive clear, service unlock, factory reset.
    {130, 132, Area::Commands, false},
    // Loop attributes 256..383, parameters 384..399, ASPT loop masks 400..415.
    {256, 415, Area::Config, true},
    // Archive ring: one address per nine-byte record.
    {8192, 9691, Area::Ring, true},
    // Newest and oldest record address.
    {9692, 9693, Area::Pointers, true},
}};

inline const Region* findRegion(std::uint16_t r) {
    const auto it = std::find_if(RegisterMap.begin(), RegisterMap.end(),
                                 [r](const Region& g) { return r >= g.first && r <= g.last; });
    return it == RegisterMap.end() ? nullptr : &*it;
}

constexpr std::uint16_t RingFirst = reg::ArchiveRing;
constexpr std::uint16_t RingLast = reg::ArchiveRing + reg::ArchiveRingSize - 1;
inline std::uint16_t nextRing(std::uint16_t a) {
    return a >= RingLast ? RingFirst : a + 1;
}

// An RTU frame is at most 256 bytes: address, function, byte count and CRC leave room for
// 27 records of 9 bytes.
constexpr std::uint16_t MaxRecordsPerRead = (256 - 5) / 9;
constexpr std::uint16_t MaxRegistersPerRead = 125;
constexpr std::uint16_t MaxRegistersPerWrite = 123;

// Loop state and supervision codes the commands set.
constexpr std::uint8_t LoopNormal = 3;
constexpr std::uint8_t LoopDisarmed = 129;
constexpr std::uint8_t LoopArmed = 132;
constexpr std::uint8_t SupervisionNormal = 3;
// Relay bits of register 20: "norm" alone, and the fire and security siren (ВИУ) relays.
constexpr std::uint16_t RelayNormOnly = 0x01;
constexpr std::uint16_t RelayViuBits = 0x18;

// The rate of a baud index 1..8, as the panel's register 2 holds it.
inline std::optional<std::uint32_t> baudOfIndex(std::uint16_t index) {
    if (index < 1 || index > link::BaudRates.size()) {
        return std::nullopt;
    }
    return link::BaudRates[index - 1];
}

inline std::uint16_t indexOfBaud(std::uint32_t baud) {
    const auto it = std::find(link::BaudRates.begin(), link::BaudRates.end(), baud);
    return it == link::BaudRates.end()
               ? 0
               : static_cast<std::uint16_t>(it - link::BaudRates.begin() + 1);
}

} // namespace tarem::sim::panel
