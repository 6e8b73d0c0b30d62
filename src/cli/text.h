#pragma once

#include "ui/trimmed.h"

#include <QString>

#include <string>
#include <string_view>

namespace tarem::cli {

// UTF-8 text for the JSON document.
QString Utf8(std::string_view s);

// A cell or caption as the window shows it, without the blanks that lay it out.
inline std::string Trimmed(std::string_view s) {
    return std::string(ui::Trimmed(s));
}

} // namespace tarem::cli
