#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarem::config {

// The eight attributes of a loop. Each is one block of 16 registers (one per loop) and one
// column of drop-down lists on the page; a register holds the position of the chosen entry.
namespace choices {
inline constexpr std::array<std::string_view, 9> LoopType{
    "ОТКЛ.",    "АКТИВ С ВНИМ.", "АКТИВ",          "ПАССИВ С ВНИМ.", "ПАССИВ",
    "ОХРАННЫЙ", "ТЕХНОЛОГ. -R",  "ТЕХНОЛОГ. -NC ", "ТЕХНОЛОГ. -NO "};
inline constexpr std::array<std::string_view, 2> Rerequest{"ОТКЛ.", "ВКЛ."};
inline constexpr std::array<std::string_view, 3> Acknowledge{"ОТКЛ.", "ПОЖАР", "АСПТ"};
inline constexpr std::array<std::string_view, 18> AsptMode{
    "ОТКЛ.",          "БЕЗ ЗАД.",        "С ЗАД.-10 СЕК.",  "С ЗАД.-20 СЕК.",  "С ЗАД.-30 СЕК.",
    "С ЗАД.-40 СЕК.", "С ЗАД.-50 СЕК.",  "С ЗАД.-60 СЕК.",  "С ЗАД.-70 СЕК.",  "С ЗАД.-80 СЕК.",
    "С ЗАД.-90 СЕК.", "С ЗАД.-100 СЕК.", "С ЗАД.-110 СЕК.", "С ЗАД.-120 СЕК.", "ВИ: ОХРАНА",
    "ВИ: НОРМА",      "ВИ: ТРЕВОГА",     "ВИ: \"ВЫХОД\""};
inline constexpr std::array<std::string_view, 4> ArmingDelay{"ОТКЛ.", "ВКЛ.-30 СЕК.",
                                                             "ВКЛ.-60 СЕК.", "ВКЛ.-120 СЕК."};
inline constexpr std::array<std::string_view, 4> AlarmDelay{"ОТКЛ.", "ВКЛ.-30 СЕК.", "ВКЛ.-60 СЕК.",
                                                            "ВКЛ.-120 СЕК."};
inline constexpr std::array<std::string_view, 3> IntegrationTime{"600 МСЕК.", "  80 МСЕК.",
                                                                 "0,6/8 СЕК."};
// Value 0 is on here, the reverse of Rerequest.
inline constexpr std::array<std::string_view, 2> AlarmLatch{"ВКЛ.", "ОТКЛ."};
} // namespace choices

struct LoopAttribute {
    std::string_view name;
    std::uint16_t firstRegister; // register of loop 1; loop n adds n - 1
    std::string_view caption;    // the column's caption
    std::span<const std::string_view> choices;
    int initialEntry; // shown before any read; nothing is written at start
};

// By column, left to right (the second number of the list names CBox<loop>_<column>).
inline constexpr std::array<LoopAttribute, 8> LoopColumns{{
    {"LoopType", 256, "ТИП", choices::LoopType, 1},
    {"Rerequest", 320, "ПЕРЕЗАПРОС", choices::Rerequest, 0},
    {"Acknowledge", 304, "КВИТИР.", choices::Acknowledge, 0},
    {"AsptMode", 288, "АСПТ", choices::AsptMode, 4},
    {"ArmingDelay", 352, "ЗАД.ВЗЯТИЯ", choices::ArmingDelay, 0},
    {"AlarmDelay", 368, "ЗАД.ТРЕВОГИ", choices::AlarmDelay, 0},
    {"IntegrationTime", 336, "ВР. ИНТЕГР.", choices::IntegrationTime, 0},
    {"AlarmLatch", 272, "ФИКС.ТРЕВ.", choices::AlarmLatch, 0},
}};

inline constexpr int LoopCount = 16;
inline constexpr int AttributeCount = 8;

// The column of the attribute whose block starts at firstRegister, or -1.
constexpr int ColumnOfBlock(std::uint16_t firstRegister) {
    for (std::size_t c = 0; c < LoopColumns.size(); ++c) {
        if (LoopColumns[c].firstRegister == firstRegister) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

} // namespace tarem::config
