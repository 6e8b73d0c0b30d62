#pragma once

#include "app/tform1.h"
#include "config/loop_attributes.h"
#include "config/parameter_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarem::cli {

// A device parameter as the command line names it, with the captions the page shows for
// its row and for each of its options (in the order of the parameter table's options;
// empty for a check box, whose state is "on" or "off").
struct ParameterName {
    std::string_view key;
    std::uint16_t reg;
    const char* row;
    const char* column; // "ПОЖ." or "ОХР." in the "ВИУ" group, else empty
    std::array<const char*, 5> options;
};

extern const std::array<ParameterName, config::Parameters.size()> ParameterNames;

// The parameter of the table at the same index as its name.
const config::Parameter& ParameterOf(std::size_t index);
// The index of a parameter's key, or -1.
int FindParameter(std::string_view key);
// "РЕЖИМ "ПОЖАР", "ВНИМАНИЕ"" or "ТИП СИГНАЛА ПОЖ.": the row as the page shows it, on one line.
std::string ParameterWindowName(std::size_t index);
// The text of the option that writes `value`: its caption, or "on"/"off" for a check box;
// "-" for no option.
std::string ParameterValueText(std::size_t index, std::optional<std::uint16_t> value);
// The value a word names: the written number, the caption (with or without its " *") or, for
// a check box, on/off. Nothing when it names no option of the parameter.
std::optional<std::uint16_t> ParseParameterValue(std::size_t index, std::string_view word);
// Whether `value` is one the parameter's controls write.
bool ParameterValueValid(std::size_t index, std::uint16_t value);

// The column of an attribute named by its caption ("ТИП") or its name ("LoopType"), or -1.
int FindLoopAttribute(std::string_view word);
// The position a word names in the attribute's list: the position or the entry's text (the
// blanks around it do not count); -1 for none.
int ParseLoopValue(int column, std::string_view word);
// An entry as the list shows it without the blanks that lay it out; "-" for none.
std::string LoopValueText(int column, int position);

inline constexpr int MatrixColumns = config::AsptPage::Columns;
inline constexpr int MatrixOutputs = config::AsptPage::Outputs;

// Everything the configuration pages show: the parameters (the value of the selected
// option), the loop attributes (list positions, -1 for none) and the АСПТ matrix (one word
// per column, bit a - 1 for output a).
struct Settings {
    std::array<std::optional<std::uint16_t>, config::Parameters.size()> parameters{};
    std::array<std::array<int, config::AttributeCount>, config::LoopCount> loops{};
    std::array<std::uint16_t, MatrixColumns> matrix{};
};

Settings ShownSettings(app::TForm1& form);

// The writes a click makes, each sent at once (the caller waits for its exchange).
// The control is set as a click would set it; when it already shows the value, its click
// handler runs all the same, since the technician asked for the write.
void WriteParameter(app::TForm1& form, std::size_t index, std::uint16_t value);
void WriteLoopAttribute(app::TForm1& form, int loop, int column, int position);
// Ticks the matrix's boxes as `matrix` says; the page's write button then sends them all.
void ShowMatrix(app::TForm1& form, const std::array<std::uint16_t, MatrixColumns>& matrix);

// The matrix's captions, as the page shows them.
std::string MatrixColumnCaption(app::TForm1& form, int column);
std::string MatrixRowCaption(app::TForm1& form, int output);

} // namespace tarem::cli
