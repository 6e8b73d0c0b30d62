/*
 * Carries out register writes. applyWrite first checks its own registers: model, address, baud,
 * clock, unlock and factory reset. It then refuses status, ring and pointer registers, stores
 * configuration registers, and hands command registers to applyCommand. applyCommand matches
 * register and value pairs to change loop states, relays, supervision registers or the archive.
 * Address and baud writes only set pendingAddress_ and pendingBaud_, and factoryReset sets those
 * too, along with the configuration area.
 */
#include "sim/panel_simulator.h"

#include "sim/panel_map.h"

#include <algorithm>

namespace tarem::sim {

using namespace panel;

namespace {

// Factory settings of the parameter block 384..399 (the options marked with a star).
constexpr std::array<std::uint16_t, 16> FactoryParameters{
    1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 255, 0,
};
// Factory setting of each loop attribute block (256 + 16 * block), in register order.
constexpr std::array<std::uint16_t, 8> FactoryLoopAttributes{1, 0, 4, 0, 0, 0, 0, 0};

} // namespace

// An unlock lasts for exactly one write. It is read and cleared before anything else, so any
// following write, even a refused one, uses it up. Writing Unlock with 0x5C2E and then ModelCode
// with 23 succeeds, but a clock write between the two locks the model again.
std::uint8_t PanelSimulator::applyWrite(std::uint16_t r, std::uint16_t v) {
    const bool unlocked = unlocked_;
    unlocked_ = false;
    if (r == reg::ModelCode) {
        // Sound off arrives on register 0 and needs no unlock.
        if (v == reg::SoundOffCode) {
            return applyCommand(reg::SoundOff, v);
        }
        if (!unlocked) {
            return IllegalDataAddress;
        }
        if (v != reg::ModelSixteenLoops && v != reg::ModelEightLoops) {
            return IllegalDataValue;
        }
        model_ = v;
        return 0;
    }
    if (r == reg::PanelAddress) {
        // Addresses 1 to 247 are accepted. 0 is the broadcast address.
        if (v < 1 || v > reg::FactoryAddress) {
            return IllegalDataValue;
        }
        pendingAddress_ = static_cast<std::uint8_t>(v);
        return 0;
    }
    if (r == reg::PanelBaud) {
        const auto baud = baudOfIndex(v);
        if (!baud) {
            return IllegalDataValue;
        }
        pendingBaud_ = *baud;
        return 0;
    }
    // Registers 26..31 hold hours, minutes, seconds, day, month and year. setClockField judges the
    // value.
    if (r >= reg::ClockHours && r < reg::ClockHours + reg::ClockRegisterCount) {
        return setClockField(r, v) ? 0 : IllegalDataValue;
    }
    if (r == reg::Unlock) {
        if (v != reg::UnlockCode) {
            return IllegalDataValue;
        }
        unlocked_ = true;
        return 0;
    }
    if (r == reg::FactoryReset) {
        if (!unlocked) {
            return IllegalDataAddress;
        }
        if (v != reg::ResetCode) {
            return IllegalDataValue;
        }
        factoryReset();
        return 0;
    }
    const Region* region = findRegion(r);
    if (region == nullptr || region->area == Area::Status || region->area == Area::Ring ||
        region->area == Area::Pointers) {
        return IllegalDataAddress;
    }
    // config_ is indexed from register 256, so register 400, the first ASPT loop mask, is
    // config_[144].
    if (region->area == Area::Config) {
        config_[r - reg::LoopAttributes] = v;
        return 0;
    }
    return applyCommand(r, v);
}

std::uint8_t PanelSimulator::applyCommand(std::uint16_t r, std::uint16_t v) {
    // The low nibble is the loop number minus one. 0xAA63 is a loop command for loop 4, and 0x5560
    // arms loop 1. The same loop value means loop reset on Reset but disarm on LoopArming.
    const int loop = (v & 0x000F) + 1;
    const bool loopCommand = (v & 0xFFF0) == reg::LoopResetOrDisarmBase;
    const bool armCommand = (v & 0xFFF0) == reg::LoopArmBase;
    std::uint16_t& relays = status_[reg::Relays];
    if (r == reg::SoundOff && v == reg::SoundOffCode) {
        relays &= static_cast<std::uint16_t>(~RelayViuBits);
        return 0;
    }
    if (r == reg::Reset && v == reg::ResetCode) {
        // A full reset leaves disarmed loops disarmed. Every other loop returns to normal, the
        // ASPT flags clear, and the relays go back to "norm" alone.
        for (int n = 1; n <= 16; ++n) {
            if (status_[reg::LoopStates1to8 + n - 1] != LoopDisarmed) {
                setLoopState(n, LoopNormal);
            }
        }
        status_[reg::AsptFlags] = 0;
        relays = RelayNormOnly;
        return 0;
    }
    if (r == reg::Reset && v == reg::FaultResetCode) {
        // Registers 21..24 are the housing, external input, mains and battery inputs.
        for (std::uint16_t s = reg::HousingSensor; s <= reg::Battery; ++s) {
            status_[s] = SupervisionNormal;
        }
        for (int n = 1; n <= 16; ++n) {
            const std::uint16_t state = status_[reg::LoopStates1to8 + n - 1];
            if (state == 1 || state == 2 || state == 8) { // short, open, violation
                setLoopState(n, LoopNormal);
            }
        }
        return 0;
    }
    if (r == reg::Reset && loopCommand) {
        setLoopState(loop, LoopNormal);
        return 0;
    }
    if (r == reg::LoopArming && (loopCommand || armCommand)) {
        setLoopState(loop, loopCommand ? LoopDisarmed : LoopArmed);
        return 0;
    }
    // The clear code has the same value as the reset code; only the register tells them apart.
    if (r == reg::ArchiveClear && v == reg::ClearCode) {
        clearArchive();
        return 0;
    }
    return IllegalDataValue;
}

void PanelSimulator::factoryReset() {
    // Address and rate are set only as pending values, like a normal write of registers 1 and 2.
    pendingAddress_ = reg::FactoryAddress;
    pendingBaud_ = 9600;
    std::copy(FactoryParameters.begin(), FactoryParameters.end(),
              config_.begin() + (reg::ParameterBlock - reg::LoopAttributes));
    // Each of the eight attribute blocks gets its factory value in all 16 loop registers. Block 2,
    // for example, sets config_[32..47] to 4.
    for (std::size_t block = 0; block < FactoryLoopAttributes.size(); ++block) {
        for (std::size_t loop = 0; loop < 16; ++loop) {
            config_[block * 16 + loop] = FactoryLoopAttributes[block];
        }
    }
    // Each loop's ASPT mask gets its own bit: loop 3 gets 0x0004.
    for (std::size_t loop = 0; loop < 16; ++loop) {
        config_[reg::AsptLoopMasks - reg::LoopAttributes + loop] =
            static_cast<std::uint16_t>(1U << loop);
    }
}

} // namespace tarem::sim
