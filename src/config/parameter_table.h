#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarem::config {

// How a parameter register's low byte is shown: compared with the exact codes of its
// options (any other code shows none), or tested for zero (0 is the option that writes 0,
// anything else the other one).
enum class Rule { ExactCode, ZeroTest };

struct ParameterOption {
    std::string_view control; // empty for an unused slot
    std::uint16_t value;      // what a click writes; for a check box, what "checked" writes
};

// One register of the parameter block and the controls that show and write it. A check
// box has one option (its checked value; unchecked writes 0); radio buttons have one each.
struct Parameter {
    std::uint16_t reg;
    Rule rule;
    bool checkBox;
    std::array<ParameterOption, 5> options;
};

// In the order the decoder applies them.
inline constexpr std::array<Parameter, 14> Parameters{{
    {390, Rule::ZeroTest, false, {{{"RB_B0", 0}, {"RB_B1", 1}}}},
    {391, Rule::ZeroTest, false, {{{"RB_B2", 0}, {"RB_B3", 1}}}},
    {392, Rule::ZeroTest, false, {{{"RB_B4", 0}, {"RB_B5", 1}}}},
    {386,
     Rule::ExactCode,
     false,
     {{{"RB_C0", 0}, {"RB_C1", 1}, {"RB_C2", 2}, {"RB_C10", 3}, {"RB_C11", 4}}}},
    {384, Rule::ExactCode, false, {{{"RB_C3", 1}, {"RB_C4", 2}}}},
    {388, Rule::ExactCode, true, {{{"CB_C1", 1}}}},
    {393, Rule::ZeroTest, false, {{{"RB_E2", 0}, {"RB_E1", 1}}}},
    {387, Rule::ExactCode, false, {{{"RB_C5", 0}, {"RB_C6", 1}, {"RB_C7", 2}}}},
    {385, Rule::ExactCode, false, {{{"RB_C8", 1}, {"RB_C9", 2}}}},
    {389, Rule::ExactCode, true, {{{"CB_C2", 1}}}},
    {394, Rule::ZeroTest, true, {{{"CB_D0", 1}}}},
    {395, Rule::ZeroTest, true, {{{"CB_D1", 1}}}},
    {396, Rule::ZeroTest, true, {{{"CB_D2", 1}}}},
    // Closed is written as 255, not 1.
    {398, Rule::ZeroTest, false, {{{"RB_F1", 0}, {"RB_F0", 255}}}},
}};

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
