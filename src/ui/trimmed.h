#pragma once

#include <string_view>

namespace tarem::ui {

// A text without the blanks around it: a cell or caption as the window shows it without
// the blanks that lay it out, a word of a line without its indent.
constexpr std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace tarem::ui
