#pragma once

#include <string>
#include <string_view>

namespace tarem::qt {

// A caption's text without its mnemonic marks, for widgets that show text as it is: a
// single "&" marks the next letter and disappears, "&&" is a literal "&".
std::string PlainCaption(std::string_view caption);

// A file filter given as "description|pattern" pairs ("txt файлы|*.txt|all|*.*"; a pattern
// may list several masks separated by ";") in Qt's form ("txt файлы (*.txt);;all (*.*)").
std::string QtFileFilter(std::string_view pairs);

// The n-th (from 1) filter of a Qt filter string, or empty when there is none.
std::string QtFilterAt(std::string_view qtFilter, int index);

} // namespace tarem::qt
