#pragma once

#include "support/link_fixture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarem::test {

// A status block answer from address 247: model 22, every loop and input normal.
struct StatusBlock {
    std::array<std::uint16_t, 32> regs{};

    StatusBlock() {
        regs[0] = 22;
        for (int r = 3; r <= 18; ++r) {
            regs[static_cast<std::size_t>(r)] = 3;
        }
        for (int r = 21; r <= 24; ++r) {
            regs[static_cast<std::size_t>(r)] = 3;
        }
    }
    StatusBlock& set(int reg, std::uint16_t value) {
        regs.at(static_cast<std::size_t>(reg)) = value;
        return *this;
    }
    StatusBlock& clock(int h, int m, int s) {
        return set(26, static_cast<std::uint16_t>(h))
            .set(27, static_cast<std::uint16_t>(m))
            .set(28, static_cast<std::uint16_t>(s));
    }
    // The answer frame with `count` registers (the byte count says 2 per register).
    std::vector<std::uint8_t> frame(std::size_t count = 32) const {
        std::vector<std::uint8_t> f{0xF7, 0x03, static_cast<std::uint8_t>(2 * count)};
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t v = i < regs.size() ? regs[i] : 0;
            f.push_back(static_cast<std::uint8_t>(v >> 8U));
            f.push_back(static_cast<std::uint8_t>(v & 0xFFU));
        }
        return link::WithCrc(std::move(f));
    }
};

} // namespace tarem::test
