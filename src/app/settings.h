#pragma once

// The panel's settings by the names the window shows: the device parameters, the loop
// attributes, the АСПТ matrix and the model, read from the pages' controls and chosen on
// them as the user would. Built from the pages' own tables: whoever names a setting here
// needs no register number.

#include "app/tform1.h"
#include "config/loop_attributes.h"
#include "config/parameter_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::app {

// --- Device parameters, by their index in the parameter table ---

inline constexpr std::size_t ParameterCount = config::Parameters.size();

// The name the command line and a backup give the parameter ("pcn-fire").
std::string_view ParameterKey(std::size_t index);
// The register the parameter's controls write.
std::uint16_t ParameterRegister(std::size_t index);
// The index of a parameter's key, or -1.
int FindParameter(std::string_view key);
// "РЕЖИМ "ПОЖАР", "ВНИМАНИЕ"" or "ТИП СИГНАЛА ПОЖ.": the row as the page shows it, on one line.
std::string ParameterWindowName(std::size_t index);
// The text of the option that writes `value`: its caption, or "on"/"off" for a check box;
// "-" for no value, and the number for a word no option writes.
std::string ParameterValueText(std::size_t index, std::optional<std::uint16_t> value);
// The value a word names: the written number, the caption (with or without its " *") or, for
// a check box, on/off. Nothing when it names no option of the parameter.
std::optional<std::uint16_t> ParseParameterValue(std::size_t index, std::string_view word);
// Whether `value` is one the parameter's controls write.
bool ParameterValueValid(std::size_t index, std::uint16_t value);

// A value the parameter's controls write, with its text.
struct ParameterChoice {
    std::uint16_t value;
    std::string text;
};
// Every value of the parameter, in the page's order (a check box: off, then on).
std::vector<ParameterChoice> ParameterChoices(std::size_t index);

// --- Loop attributes, by their column in config::LoopColumns ---

// The column of an attribute named by its caption ("ТИП") or its name ("LoopType"), or -1.
int FindLoopAttribute(std::string_view word);
// The position a word names in the attribute's list: the position or the entry's text (the
// blanks around it do not count); -1 for none.
int ParseLoopValue(int column, std::string_view word);
// An entry as the list shows it without the blanks that lay it out; "-" for none.
std::string LoopValueText(int column, int position);
// "ШС 5 ТИП": the loop's row and the attribute's column, as the page shows them.
std::string LoopAttributeWindowName(TForm1& form, int loop, int column);

// --- The АСПТ matrix ---

inline constexpr int MatrixColumns = config::AsptPage::Columns;
inline constexpr int MatrixOutputs = config::AsptPage::Outputs;

// The matrix's captions, as the page shows them.
std::string MatrixColumnCaption(TForm1& form, int column);
std::string MatrixRowCaption(TForm1& form, int output);

// --- The model ---

// 16 or 8 loops, as the calibration page shows it; none when it shows neither.
std::optional<int> ShownModel(TForm1& form);
// The shown model's caption ("ТАРЕМ-16И - 8ШС"), or "-".
std::string ModelText(TForm1& form, std::optional<int> model);

// --- Everything the configuration pages show ---

// The parameters (the value of the selected option), the loop attributes (list positions,
// -1 for none) and the АСПТ matrix (one word per column, bit a - 1 for output a).
struct Settings {
    std::array<std::optional<std::uint16_t>, ParameterCount> parameters{};
    std::array<std::array<int, config::AttributeCount>, config::LoopCount> loops{};
    std::array<std::uint16_t, MatrixColumns> matrix{};
};

Settings ShownSettings(TForm1& form);
// The settings as the panel holds them: as shown, but each parameter as the whole word last
// read from the panel, which may be one no option writes (the controls show only what its
// low byte selects).
Settings PanelSettings(TForm1& form);

// --- The user's choices ---
//
// Each is what the user does on the window: a click on the option's radio button, the check
// box set to the state, the entry picked from the list. A control that shows the value
// already sends nothing, in the window as here; a control that is disabled takes nothing.

void ChooseParameter(TForm1& form, std::size_t index, std::uint16_t value);
void ChooseLoopAttribute(TForm1& form, int loop, int column, int position);
// 16 or 8 loops.
void ChooseModel(TForm1& form, int loops);
// Makes the panel's word `value`: the user's choice on the control, or, when the control
// shows that value already while the panel's word as read is another (a word the window can
// show only by its low byte), the write the control's click makes.
void WriteParameter(TForm1& form, std::size_t index, std::uint16_t value);
// Ticks the matrix's boxes as `matrix` says; the page's write button then sends them all.
void ChooseMatrix(TForm1& form, const std::array<std::uint16_t, MatrixColumns>& matrix);

// --- What differs between two sets of settings ---

// One setting that differs between the panel and the wanted settings, named as the window
// shows it.
struct Difference {
    enum class Kind { Parameter, LoopAttribute, Matrix } kind;
    int index;  // the parameter's index, the loop (1..16), or the matrix column (1..17)
    int column; // the loop attribute's column, or the matrix output (1..16)
    std::string name;
    std::string from;
    std::string to;
};

// What must be written to make the panel's settings `panel` those of `wanted`. A setting
// `wanted` holds no value for (the window showed none) is left alone.
std::vector<Difference> Differences(TForm1& form, const Settings& panel, const Settings& wanted);

} // namespace tarem::app
