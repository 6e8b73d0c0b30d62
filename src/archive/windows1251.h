#pragma once

#include <string>
#include <string_view>

namespace tarem::archive {

// The UTF-8 text in the Windows-1251 code page. The code page is a table of the program's
// own, so no system converter can be missing and no letter is ever lost. A character the
// code page lacks, or a byte that is not UTF-8, becomes one '?', so a line never loses its
// place in the file.
std::string ToWindows1251(std::string_view utf8);

} // namespace tarem::archive
