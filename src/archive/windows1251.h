#pragma once

#include <string>
#include <string_view>

namespace tarem::archive {

// The UTF-8 text in the Windows-1251 code page, through the system's iconv. A character
// that code page lacks, or a byte that is not UTF-8, becomes one '?', so a line never
// loses its place in the file.
std::string ToWindows1251(std::string_view utf8);

} // namespace tarem::archive
