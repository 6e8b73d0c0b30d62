/*
 * Translates between the panel's settings and the configuration pages' controls, driven by
 * config::Parameters and config::LoopColumns. The text helpers turn parameter words and loop list
 * positions into captions and parse words back into them. ShownSettings reads the pages' controls,
 * and PanelSettings overlays the words last read from the panel. The Choose functions and
 * WriteParameter act on the controls as the user would, and Differences names each entry that
 * differs between two Settings as the window shows it.
 */
#include "app/settings.h"

#include "ui/trimmed.h"

#include <algorithm>
#include <charconv>

namespace tarem::app {

namespace {

// Accepts only a word that is wholly a base-10 int, so "12" gives 12, while "12a", an empty word
// or a number beyond int's range give nothing.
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

// Looking a parameter up by index throws std::out_of_range past the table's end.
const config::Parameter& parameterAt(std::size_t index) {
    return config::Parameters.at(index);
}

// The reference dynamic_cast throws std::bad_cast when the named control is of another type.
template <typename T> T& named(TForm1& form, std::string_view name) {
    return dynamic_cast<T&>(*form.frame.Form1.find(name));
}

// Output a, counted from 1, is bit a - 1, so output 1 is 0x1 and output 16 is 0x8000.
unsigned outputBit(int output) {
    return 1U << static_cast<unsigned>(output - 1);
}

} // namespace

std::string_view ParameterKey(std::size_t index) {
    return parameterAt(index).key;
}

std::uint16_t ParameterRegister(std::size_t index) {
    return parameterAt(index).reg;
}

int FindParameter(std::string_view key) {
    const auto it = std::find_if(config::Parameters.begin(), config::Parameters.end(),
                                 [key](const config::Parameter& p) { return p.key == key; });
    // -1 for an unknown key; if a key repeats, the first match wins.
    return it == config::Parameters.end() ? -1 : static_cast<int>(it - config::Parameters.begin());
}

std::string ParameterWindowName(std::size_t index) {
    const config::Parameter& p = parameterAt(index);
    std::string text = p.row;
    // The page may break a row caption over lines, and each break becomes a space. A non-empty
    // column caption follows after one more space.
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (*p.column != '\0') {
        text += ' ';
        text += p.column;
    }
    return text;
}

std::string ParameterValueText(std::size_t index, std::optional<std::uint16_t> value) {
    const config::Parameter& p = parameterAt(index);
    if (!value) {
        return std::string(Nothing);
    }
    // For a check box only 0 and its option's value read as off and on. Any other word falls
    // through to the number at the end, because the loop below skips check boxes.
    if (p.checkBox && (*value == 0 || *value == p.options[0].value)) {
        return std::string(*value == 0 ? Off : On);
    }
    for (const config::ParameterOption& o : p.options) {
        if (!p.checkBox && !o.control.empty() && o.value == *value) {
            return o.caption;
        }
    }
    // A word no option writes, as the panel holds it.
    return std::to_string(*value);
}

bool ParameterValueValid(std::size_t index, std::uint16_t value) {
    const config::Parameter& p = parameterAt(index);
    if (p.checkBox) {
        // A check box writes only 0 or its single option's value. A radio group accepts the value
        // of any option that has a control.
        return value == 0 || value == p.options[0].value;
    }
    return std::any_of(p.options.begin(), p.options.end(),
                       [value](const auto& o) { return !o.control.empty() && o.value == value; });
}

std::optional<std::uint16_t> ParseParameterValue(std::size_t index, std::string_view word) {
    const config::Parameter& p = parameterAt(index);
    // A word that parses as a number is taken only as a number and is never matched against
    // captions. It gives nothing when it lies outside 0..65535 or no control writes it.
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
    for (const config::ParameterOption& o : p.options) {
        if (o.control.empty()) {
            continue;
        }
        const std::string_view caption = o.caption;
        // A caption "X *" also matches the word "X", so the trailing " *" may be left off.
        const bool match = caption == word || (caption.ends_with(" *") &&
                                               caption.substr(0, caption.size() - 2) == word);
        if (match) {
            return o.value;
        }
    }
    return std::nullopt;
}

std::vector<ParameterChoice> ParameterChoices(std::size_t index) {
    const config::Parameter& p = parameterAt(index);
    if (p.checkBox) {
        // Off is 0 and on is the option's value, listed in that order.
        return {{0, std::string(Off)}, {p.options[0].value, std::string(On)}};
    }
    std::vector<ParameterChoice> choices;
    for (const config::ParameterOption& o : p.options) {
        if (!o.control.empty()) {
            choices.push_back({o.value, o.caption});
        }
    }
    return choices;
}

int FindLoopAttribute(std::string_view word) {
    for (std::size_t c = 0; c < config::LoopColumns.size(); ++c) {
        const auto& a = config::LoopColumns[c];
        if (a.name == word || a.caption == word) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

int ParseLoopValue(int column, std::string_view word) {
    const auto& choices = config::LoopColumns.at(static_cast<std::size_t>(column)).choices;
    if (const auto n = number(word)) {
        // A number is a list position, accepted only in 0..size-1: with 4 entries, "3" gives 3 and
        // "4" gives -1.
        return *n >= 0 && *n < static_cast<int>(choices.size()) ? *n : -1;
    }
    const auto it = std::find_if(choices.begin(), choices.end(), [word](std::string_view c) {
        // Both sides are trimmed, so an entry padded with blanks for layout matches the bare word.
        return ui::Trimmed(c) == ui::Trimmed(word);
    });
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

std::string LoopValueText(int column, int position) {
    const auto& choices = config::LoopColumns.at(static_cast<std::size_t>(column)).choices;
    // Any position outside the list, including -1 for no selection, prints "-".
    if (position < 0 || position >= static_cast<int>(choices.size())) {
        return std::string(Nothing);
    }
    return std::string(ui::Trimmed(choices[static_cast<std::size_t>(position)]));
}

std::string LoopAttributeWindowName(TForm1& form, int loop, int column) {
    return form.loops.rowCaption(loop).caption() + " " + form.loops.columnCaption(column).caption();
}

std::string MatrixColumnCaption(TForm1& form, int column) {
    return form.frame.Form1.find("AsptColumnCaption" + std::to_string(column))->caption();
}

std::string MatrixRowCaption(TForm1& form, int output) {
    return form.frame.Form1.find("AsptRowCaption" + std::to_string(output))->caption();
}

std::optional<int> ShownModel(TForm1& form) {
    const auto& page = form.calibration;
    // RB_D0 is tested first, so 16 wins if both are checked. ModelText and ChooseModel use the
    // same pairing.
    if (page.RB_D0.checked()) {
        return 16;
    }
    if (page.RB_D1.checked()) {
        return 8;
    }
    return std::nullopt;
}

std::string ModelText(TForm1& form, std::optional<int> model) {
    if (!model) {
        return std::string(Nothing);
    }
    return *model == 16 ? form.calibration.TeLabel73.caption()
                        : form.calibration.TeLabel74.caption();
}

Settings ShownSettings(TForm1& form) {
    Settings s;
    for (std::size_t i = 0; i < ParameterCount; ++i) {
        const config::Parameter& p = config::Parameters[i];
        if (p.checkBox) {
            const auto& box = named<ui::CheckBox>(form, p.options[0].control);
            s.parameters[i] = static_cast<std::uint16_t>(box.checked() ? p.options[0].value : 0);
            continue;
        }
        // In a radio group the last checked option with a control wins. With none checked the
        // entry stays empty, and Differences leaves such an entry alone on the wanted side.
        for (const config::ParameterOption& o : p.options) {
            if (!o.control.empty() && named<ui::RadioButton>(form, o.control).checked()) {
                s.parameters[i] = o.value;
            }
        }
    }
    for (int loop = 1; loop <= config::LoopCount; ++loop) {
        for (int column = 0; column < config::AttributeCount; ++column) {
            s.loops[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(column)] =
                form.loops.CBox(loop, column).itemIndex();
        }
    }
    for (int column = 1; column <= MatrixColumns; ++column) {
        // Each matrix column packs into one word: with outputs 1 and 3 ticked, the word is 0b101 =
        // 5.
        std::uint16_t word = 0;
        for (int output = 1; output <= MatrixOutputs; ++output) {
            if (form.aspt.CB_X(column, output).checked()) {
                word = static_cast<std::uint16_t>(word | outputBit(output));
            }
        }
        s.matrix[static_cast<std::size_t>(column - 1)] = word;
    }
    return s;
}

Settings PanelSettings(TForm1& form) {
    Settings s = ShownSettings(form);
    for (std::size_t i = 0; i < ParameterCount; ++i) {
        // Only parameters the panel has been read for are replaced; the rest keep what the page
        // shows.
        if (const auto word = form.parameters.ReadWord(i)) {
            s.parameters[i] = *word;
        }
    }
    return s;
}

void WriteParameter(TForm1& form, std::size_t index, std::uint16_t value) {
    const config::Parameter& p = parameterAt(index);
    // When the page shows another value, choosing it on the control makes the write. When it shows
    // this value already, a choice would send nothing, so the click's write is made directly
    // below.
    if (ShownSettings(form).parameters[index] != value) {
        ChooseParameter(form, index, value);
        return;
    }
    // The control shows the value already, though the panel's word is another: the write
    // its click makes, made all the same.
    for (const config::ParameterOption& o : p.options) {
        // A check box uses its first option with a control, whatever the value. A radio group uses
        // the option that writes the value, and if none does, nothing is written.
        if (!o.control.empty() && (p.checkBox || o.value == value)) {
            form.parameters.ParameterClick(p, named<ui::Control>(form, o.control));
            return;
        }
    }
}

void ChooseParameter(TForm1& form, std::size_t index, std::uint16_t value) {
    const config::Parameter& p = parameterAt(index);
    if (p.checkBox) {
        named<ui::CheckBox>(form, p.options[0].control).choose(value != 0);
        return;
    }
    for (const config::ParameterOption& o : p.options) {
        if (!o.control.empty() && o.value == value) {
            named<ui::RadioButton>(form, o.control).click();
            return;
        }
    }
}

void ChooseLoopAttribute(TForm1& form, int loop, int column, int position) {
    form.loops.CBox(loop, column).choose(position);
}

// Any count other than 16 clicks the 8-loop button.
void ChooseModel(TForm1& form, int loops) {
    (loops == 16 ? form.calibration.RB_D0 : form.calibration.RB_D1).click();
}

void ChooseMatrix(TForm1& form, const std::array<std::uint16_t, MatrixColumns>& matrix) {
    for (int column = 1; column <= MatrixColumns; ++column) {
        for (int output = 1; output <= MatrixOutputs; ++output) {
            // Every box is set, ticked or cleared, from its column's word through outputBit.
            form.aspt.CB_X(column, output)
                .choose((matrix[static_cast<std::size_t>(column - 1)] & outputBit(output)) != 0);
        }
    }
}

std::vector<Difference> Differences(TForm1& form, const Settings& panel, const Settings& wanted) {
    std::vector<Difference> out;
    for (std::size_t i = 0; i < ParameterCount; ++i) {
        const auto& want = wanted.parameters[i];
        // An empty wanted value is skipped. An empty panel value still differs from a wanted one
        // and prints as "-".
        if (want && want != panel.parameters[i]) {
            out.push_back({Difference::Kind::Parameter, static_cast<int>(i), 0,
                           ParameterWindowName(i), ParameterValueText(i, panel.parameters[i]),
                           ParameterValueText(i, want)});
        }
    }
    for (int loop = 1; loop <= config::LoopCount; ++loop) {
        for (int c = 0; c < config::AttributeCount; ++c) {
            const int have =
                panel.loops[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(c)];
            const int want =
                wanted.loops[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(c)];
            // A wanted position below 0, which means no selection, is skipped.
            if (want >= 0 && want != have) {
                out.push_back({Difference::Kind::LoopAttribute, loop, c,
                               LoopAttributeWindowName(form, loop, c), LoopValueText(c, have),
                               LoopValueText(c, want)});
            }
        }
    }
    for (int column = 1; column <= MatrixColumns; ++column) {
        const auto have = panel.matrix[static_cast<std::size_t>(column - 1)];
        const auto want = wanted.matrix[static_cast<std::size_t>(column - 1)];
        for (int output = 1; output <= MatrixOutputs; ++output) {
            const unsigned bit = outputBit(output);
            // Bits are compared one by one, giving one entry per differing box, named by the
            // output's caption and then the column's.
            if ((have & bit) != (want & bit)) {
                out.push_back(
                    {Difference::Kind::Matrix, column, output,
                     MatrixRowCaption(form, output) + " " + MatrixColumnCaption(form, column),
                     std::string((have & bit) != 0 ? On : Off),
                     std::string((want & bit) != 0 ? On : Off)});
            }
        }
    }
    return out;
}

} // namespace tarem::app
