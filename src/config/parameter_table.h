#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarem::config {

// How a parameter register's low byte is shown: compared with the exact codes of its
// options (any other code shows none), or tested for zero (0 is the option that writes 0,
// anything else the other one).
enum class Rule { ExactCode, ZeroTest };

// The page's captions of the rows and options, shared by every view of the parameters.
namespace captions {
inline constexpr std::array<const char*, 3> PcnRows{
    "РЕЖИМ \"ПОЖАР\",\n\"ВНИМАНИЕ\"", "ВСЕ ШЛЕЙФЫ\nСНЯТЫ С ОХРАНЫ", "ЗАДЕРЖКА ВЫДАЧИ\nТРЕВОГИ"};
inline constexpr const char* PcnClosed = "ЗАМК. *";
inline constexpr const char* PcnOpen = "РАЗОМКН.";
inline constexpr const char* ViuSignal = "ТИП\nСИГНАЛА";
inline constexpr std::array<const char*, 5> SignalTypes{"0,5 Гц *", "1,0 Гц", "ПОСТ.",
                                                        "ПОСТ./ 0,5 Гц", "ПОСТ./ 1,0 Гц"};
inline constexpr const char* ViuDuration = "ДЛИТЕЛЬНОСТЬ\nСИГНАЛА";
inline constexpr std::array<const char*, 2> Durations{"НЕОГР.", "5 МИН."};
inline constexpr const char* ViuSoundOff = "ОТКЛЮЧЕНИЕ КНОПКОЙ  \"ОТКЛ.ЗВУК\"";
// The two columns of the "ВИУ" group, as its caption names them.
inline constexpr const char* ViuFire = "ПОЖ.";
inline constexpr const char* ViuSecurity = "ОХР.";
inline constexpr std::array<const char*, 3> ExtraSwitches{
    "БЛОК. ЗВУК. СИГНАЛИЗАЦИИ", "ОТКЛ. ЗВУК. СИГНАЛИЗАЦИИ ПРИ БЛОК.КОНСОЛИ *",
    "КОНТРОЛЬ ВХОДА \"ВНЕШН.\" *"};
inline constexpr const char* DisarmedRow = "РЕЖИМ СВЕЧЕНИЯ";
inline constexpr const char* DisarmedFlash = "ВСПЫШКА";
inline constexpr const char* DisarmedNone = "БЕЗ ИНДИКАЦИИ *";
inline constexpr const char* AsptOutputsRow = "В СОСТОЯНИИ \"НОРМА\" НА ШС";
inline constexpr const char* AsptOutputsClosed = "ЗАМКНУТЫ *";
inline constexpr const char* AsptOutputsOpen = "РАЗОМКНУТЫ";
} // namespace captions

struct ParameterOption {
    std::string_view control; // empty for an unused slot
    std::uint16_t value;      // what a click writes; for a check box, what "checked" writes
    const char* caption = ""; // the option's caption on the page; empty for a check box
};

// One register of the parameter block and the controls that show and write it. A check
// box has one option (its checked value; unchecked writes 0); radio buttons have one each.
// The key names the parameter on the command line and in a backup; the row and column are
// the captions the page shows beside its controls.
struct Parameter {
    std::string_view key;
    std::uint16_t reg;
    const char* row;
    const char* column; // "ПОЖ." or "ОХР." in the "ВИУ" group, else empty
    Rule rule;
    bool checkBox;
    std::array<ParameterOption, 5> options;
};

// In the order the decoder applies them.
inline constexpr std::array<Parameter, 14> Parameters{{
    {"pcn-fire",
     390,
     captions::PcnRows[0],
     "",
     Rule::ZeroTest,
     false,
     {{{"RB_B0", 0, captions::PcnClosed}, {"RB_B1", 1, captions::PcnOpen}}}},
    {"pcn-disarmed",
     391,
     captions::PcnRows[1],
     "",
     Rule::ZeroTest,
     false,
     {{{"RB_B2", 0, captions::PcnClosed}, {"RB_B3", 1, captions::PcnOpen}}}},
    {"pcn-delay",
     392,
     captions::PcnRows[2],
     "",
     Rule::ZeroTest,
     false,
     {{{"RB_B4", 0, captions::PcnClosed}, {"RB_B5", 1, captions::PcnOpen}}}},
    {"fire-signal",
     386,
     captions::ViuSignal,
     captions::ViuFire,
     Rule::ExactCode,
     false,
     {{{"RB_C0", 0, captions::SignalTypes[0]},
       {"RB_C1", 1, captions::SignalTypes[1]},
       {"RB_C2", 2, captions::SignalTypes[2]},
       {"RB_C10", 3, captions::SignalTypes[3]},
       {"RB_C11", 4, captions::SignalTypes[4]}}}},
    {"fire-duration",
     384,
     captions::ViuDuration,
     captions::ViuFire,
     Rule::ExactCode,
     false,
     {{{"RB_C3", 1, captions::Durations[0]}, {"RB_C4", 2, captions::Durations[1]}}}},
    {"fire-sound-off",
     388,
     captions::ViuSoundOff,
     captions::ViuFire,
     Rule::ExactCode,
     true,
     {{{"CB_C1", 1}}}},
    {"disarmed-indication",
     393,
     captions::DisarmedRow,
     "",
     Rule::ZeroTest,
     false,
     {{{"RB_E2", 0, captions::DisarmedNone}, {"RB_E1", 1, captions::DisarmedFlash}}}},
    {"security-signal",
     387,
     captions::ViuSignal,
     captions::ViuSecurity,
     Rule::ExactCode,
     false,
     {{{"RB_C5", 0, captions::SignalTypes[0]},
       {"RB_C6", 1, captions::SignalTypes[1]},
       {"RB_C7", 2, captions::SignalTypes[2]}}}},
    {"security-duration",
     385,
     captions::ViuDuration,
     captions::ViuSecurity,
     Rule::ExactCode,
     false,
     {{{"RB_C8", 1, captions::Durations[0]}, {"RB_C9", 2, captions::Durations[1]}}}},
    {"security-sound-off",
     389,
     captions::ViuSoundOff,
     captions::ViuSecurity,
     Rule::ExactCode,
     true,
     {{{"CB_C2", 1}}}},
    {"sound-blocked", 394, captions::ExtraSwitches[0], "", Rule::ZeroTest, true, {{{"CB_D0", 1}}}},
    {"sound-off-console-blocked",
     395,
     captions::ExtraSwitches[1],
     "",
     Rule::ZeroTest,
     true,
     {{{"CB_D1", 1}}}},
    {"external-input", 396, captions::ExtraSwitches[2], "", Rule::ZeroTest, true, {{{"CB_D2", 1}}}},
    // Closed is written as 255, not 1.
    {"aspt-outputs",
     398,
     captions::AsptOutputsRow,
     "",
     Rule::ZeroTest,
     false,
     {{{"RB_F1", 0, captions::AsptOutputsOpen}, {"RB_F0", 255, captions::AsptOutputsClosed}}}},
}};

// The option a register's low byte selects, or nullptr for none. For a check box the
// result says whether it is checked.
constexpr const ParameterOption* DecodedOption(const Parameter& p, std::uint8_t low) {
    for (const ParameterOption& o : p.options) {
        if (o.control.empty()) {
            continue;
        }
        const bool match =
            p.rule == Rule::ExactCode ? o.value == low : (o.value == 0) == (low == 0);
        if (match) {
            return &o;
        }
    }
    return nullptr;
}

} // namespace tarem::config
