/*
 * Translates between the command line's words and the window model's configuration controls.
 * Parameter keys and values are looked up in ParameterNames, whose entries line up index by index
 * with config::Parameters, and loop attribute words are looked up in config::LoopColumns.
 * ShownSettings reads back what the check boxes, radio buttons, combo boxes and matrix boxes
 * currently show. WriteParameter and WriteLoopAttribute change a control as a click would, or run
 * its handler directly when the control already shows the value. ShowMatrix only ticks boxes and
 * sends nothing.
 */
#include "cli/settings.h"

#include <algorithm>
#include <charconv>

namespace tarem::cli {

namespace {

using namespace config::captions;

// Strips only spaces from both ends, not tabs. An empty or all-space view gives an empty view,
// because find_first_not_of then returns npos.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Accepts only a whole word written as a decimal int, because from_chars must consume every
// character. "12a" and "" fail, and so does "+5", since from_chars takes no plus sign. "-3" parses
// to -3 and is left to the callers' range checks.
std::optional<int> number(std::string_view word) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

constexpr std::string_view On = "on";
constexpr std::string_view Off = "off";
constexpr std::string_view Nothing = "-";

} // namespace

// In the order of the parameter table.
const std::array<ParameterName, config::Parameters.size()> ParameterNames{{
    {"pcn-fire", 390, PcnRows[0], "", {PcnClosed, PcnOpen}},
    {"pcn-disarmed", 391, PcnRows[1], "", {PcnClosed, PcnOpen}},
    {"pcn-delay", 392, PcnRows[2], "", {PcnClosed, PcnOpen}},
    {"fire-signal",
     386,
     ViuSignal,
     ViuFire,
     {SignalTypes[0], SignalTypes[1], SignalTypes[2], SignalTypes[3], SignalTypes[4]}},
    {"fire-duration", 384, ViuDuration, ViuFire, {Durations[0], Durations[1]}},
    {"fire-sound-off", 388, ViuSoundOff, ViuFire, {}},
    {"disarmed-indication", 393, DisarmedRow, "", {DisarmedNone, DisarmedFlash}},
    {"security-signal",
     387,
     ViuSignal,
     ViuSecurity,
     {SignalTypes[0], SignalTypes[1], SignalTypes[2]}},
    {"security-duration", 385, ViuDuration, ViuSecurity, {Durations[0], Durations[1]}},
    {"security-sound-off", 389, ViuSoundOff, ViuSecurity, {}},
    {"sound-blocked", 394, ExtraSwitches[0], "", {}},
    {"sound-off-console-blocked", 395, ExtraSwitches[1], "", {}},
    {"external-input", 396, ExtraSwitches[2], "", {}},
    {"aspt-outputs", 398, AsptOutputsRow, "", {AsptOutputsOpen, AsptOutputsClosed}},
}};

// The .at call throws std::out_of_range for an index past the table instead of reading outside it.
const config::Parameter& ParameterOf(std::size_t index) {
    return config::Parameters.at(index);
}

// Linear search for the exact key. The index it returns is valid for both ParameterNames and
// config::Parameters.
int FindParameter(std::string_view key) {
    const auto it = std::find_if(ParameterNames.begin(), ParameterNames.end(),
                                 [key](const ParameterName& n) { return n.key == key; });
    return it == ParameterNames.end() ? -1 : static_cast<int>(it - ParameterNames.begin());
}

std::string ParameterWindowName(std::size_t index) {
    const ParameterName& n = ParameterNames.at(index);
    std::string text = n.row;
    // A row caption may span several lines on the page; its newlines become spaces so the name
    // fits on one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    // A parameter outside the column group has an empty column caption and gets no trailing blank.
    if (*n.column != '\0') {
        text += ' ';
        text += n.column;
    }
    return text;
}

std::string ParameterValueText(std::size_t index, std::optional<std::uint16_t> value) {
    const config::Parameter& p = ParameterOf(index);
    // When no option is selected there is no value, and it prints as "-".
    if (!value) {
        return std::string(Nothing);
    }
    // Any nonzero value reads "on" for a check box, not only the value the box writes.
    if (p.checkBox) {
        return std::string(*value == 0 ? Off : On);
    }
    // Options with an empty control name have no control on the page and are skipped. The caption
    // is taken at the same index from ParameterNames' options. A value that no option writes falls
    // through to "-".
    for (std::size_t i = 0; i < p.options.size(); ++i) {
        if (!p.options[i].control.empty() && p.options[i].value == *value) {
            return ParameterNames.at(index).options.at(i);
        }
    }
    return std::string(Nothing);
}

bool ParameterValueValid(std::size_t index, std::uint16_t value) {
    const config::Parameter& p = ParameterOf(index);
    if (p.checkBox) {
        // A check box writes 0 when clear and its single option's value when ticked, so only those
        // two values are valid.
        return value == 0 || value == p.options[0].value;
    }
    return std::any_of(p.options.begin(), p.options.end(),
                       [value](const auto& o) { return !o.control.empty() && o.value == value; });
}

std::optional<std::uint16_t> ParseParameterValue(std::size_t index, std::string_view word) {
    const config::Parameter& p = ParameterOf(index);
    // A numeric word is always taken as the value written, never as a caption. It must fit in 16
    // bits and be a value some control writes. For example, if one option writes 2, the word "2"
    // gives 2, while "7" gives nothing and no caption is tried.
    if (const auto n = number(word)) {
        if (*n >= 0 && *n <= 0xFFFF && ParameterValueValid(index, static_cast<std::uint16_t>(*n))) {
            return static_cast<std::uint16_t>(*n);
        }
        return std::nullopt;
    }
    if (p.checkBox) {
        if (word == On || word == Off) {
            return static_cast<std::uint16_t>(word == On ? p.options[0].value : 0);
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < p.options.size(); ++i) {
        if (p.options[i].control.empty()) {
            continue;
        }
        std::string_view caption = ParameterNames.at(index).options.at(i);
        // A caption ending in " *" also matches the word without that mark: caption "X *" matches
        // both "X *" and "X".
        const bool match = caption == word || (caption.ends_with(" *") &&
                                               caption.substr(0, caption.size() - 2) == word);
        if (match) {
            return p.options[i].value;
        }
    }
    return std::nullopt;
}

int FindLoopAttribute(std::string_view word) {
    for (std::size_t c = 0; c < config::LoopColumns.size(); ++c) {
        const auto& a = config::LoopColumns[c];
        // Either the attribute's name or its caption selects it, and the first column that matches
        // wins.
        if (a.name == word || a.caption == word) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

int ParseLoopValue(int column, std::string_view word) {
    const auto& choices = config::LoopColumns.at(static_cast<std::size_t>(column)).choices;
    // A numeric word is a position, checked against the list's size, so an entry whose text is a
    // number can only be chosen by its position. Any other word is compared with each entry after
    // the spaces around both are removed.
    if (const auto n = number(word)) {
        return *n >= 0 && *n < static_cast<int>(choices.size()) ? *n : -1;
    }
    const auto it = std::find_if(choices.begin(), choices.end(), [word](std::string_view c) {
        return trimmed(c) == trimmed(word);
    });
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

std::string LoopValueText(int column, int position) {
    const auto& choices = config::LoopColumns.at(static_cast<std::size_t>(column)).choices;
    // A position of -1 (nothing selected) or any position outside the list gives "-".
    if (position < 0 || position >= static_cast<int>(choices.size())) {
        return std::string(Nothing);
    }
    return std::string(trimmed(choices[static_cast<std::size_t>(position)]));
}

Settings ShownSettings(app::TForm1& form) {
    Settings s;
    for (std::size_t i = 0; i < config::Parameters.size(); ++i) {
        const config::Parameter& p = config::Parameters[i];
        // For a check box, its one option's control is the box itself: ticked gives that option's
        // value, clear gives 0. The dynamic_cast to a reference throws std::bad_cast if the
        // control is of another type.
        if (p.checkBox) {
            const auto& box =
                dynamic_cast<const ui::CheckBox&>(*form.frame.Form1.find(p.options[0].control));
            s.parameters[i] = static_cast<std::uint16_t>(box.checked() ? p.options[0].value : 0);
            continue;
        }
        // For a radio group, the value of the checked button is taken. When no button is checked,
        // the parameter stays nullopt; if several are checked, the last one in option order wins.
        for (const config::ParameterOption& o : p.options) {
            if (!o.control.empty() &&
                dynamic_cast<const ui::RadioButton&>(*form.frame.Form1.find(o.control)).checked()) {
                s.parameters[i] = o.value;
            }
        }
    }
    for (int loop = 1; loop <= config::LoopCount; ++loop) {
        for (int column = 0; column < config::AttributeCount; ++column) {
            // Loops and columns are numbered from 1 and 0 in the model; the loop is stored at
            // index loop - 1.
            s.loops[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(column)] =
                form.loops.CBox(loop, column).itemIndex();
        }
    }
    for (int column = 1; column <= MatrixColumns; ++column) {
        // Output a sets bit a - 1. With outputs 1 and 3 ticked in a column, the word is 0b101 = 5.
        std::uint16_t word = 0;
        for (int output = 1; output <= MatrixOutputs; ++output) {
            if (form.aspt.CB_X(column, output).checked()) {
                word = static_cast<std::uint16_t>(word | (1U << static_cast<unsigned>(output - 1)));
            }
        }
        s.matrix[static_cast<std::size_t>(column - 1)] = word;
    }
    return s;
}

void WriteParameter(app::TForm1& form, std::size_t index, std::uint16_t value) {
    const config::Parameter& p = ParameterOf(index);
    if (p.checkBox) {
        auto& box = dynamic_cast<ui::CheckBox&>(*form.frame.Form1.find(p.options[0].control));
        // Any nonzero value ticks the box.
        const bool checked = value != 0;
        // When the box already shows the wanted state, ParameterClick is called directly so that
        // the write still goes out. Otherwise setChecked changes the box as a click would.
        if (box.checked() == checked) {
            form.parameters.ParameterClick(p, box);
        } else {
            box.setChecked(checked);
        }
        return;
    }
    for (const config::ParameterOption& o : p.options) {
        // A value that matches no option with a control changes nothing and sends nothing.
        if (o.control.empty() || o.value != value) {
            continue;
        }
        auto& button = dynamic_cast<ui::RadioButton&>(*form.frame.Form1.find(o.control));
        // Same rule as for the check box: an already checked button has its click handler run
        // directly.
        if (button.checked()) {
            form.parameters.ParameterClick(p, button);
        } else {
            button.setChecked(true);
        }
        return;
    }
}

void WriteLoopAttribute(app::TForm1& form, int loop, int column, int position) {
    ui::ComboBox& box = form.loops.CBox(loop, column);
    // An unchanged position runs MyCBoxChange directly so the write is still made. The position is
    // not checked against the list's size here.
    if (box.itemIndex() == position) {
        form.loops.MyCBoxChange(box);
    } else {
        box.setItemIndex(position);
    }
}

void ShowMatrix(app::TForm1& form, const std::array<std::uint16_t, MatrixColumns>& matrix) {
    for (int column = 1; column <= MatrixColumns; ++column) {
        for (int output = 1; output <= MatrixOutputs; ++output) {
            // Reverses ShownSettings' packing: bit output - 1 of the column's word ticks the box
            // for that output.
            const unsigned bit = 1U << static_cast<unsigned>(output - 1);
            form.aspt.CB_X(column, output)
                .setChecked((matrix[static_cast<std::size_t>(column - 1)] & bit) != 0);
        }
    }
}

std::string MatrixColumnCaption(app::TForm1& form, int column) {
    // The captions are read from controls named after the column or output number, for example
    // "AsptColumnCaption3" for column 3.
    return form.frame.Form1.find("AsptColumnCaption" + std::to_string(column))->caption();
}

std::string MatrixRowCaption(app::TForm1& form, int output) {
    return form.frame.Form1.find("AsptRowCaption" + std::to_string(output))->caption();
}

} // namespace tarem::cli
