#pragma once

#include "cli/verb.h"

#include <span>
#include <string_view>

namespace tarem::cli {

// Every verb of tarem-cli, in the order --help lists them.
std::span<const Verb> AllVerbs();
const Verb* FindVerb(std::string_view name);

} // namespace tarem::cli
