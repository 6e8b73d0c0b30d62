#pragma once

#include "cli/verb.h"

#include <span>
#include <string>
#include <string_view>

namespace tarem::cli {

// Every verb of tarem-cli, in the order --help lists them.
std::span<const Verb> AllVerbs();
const Verb* FindVerb(std::string_view name);

// The verbs of the configuration pages, and those of the archive, search and upgrade.
std::span<const Verb> ConfigVerbs();
std::span<const Verb> OperationVerbs();

// The names set-param, set-loop and set-matrix take, as --help lists them.
std::string NamesHelp();

} // namespace tarem::cli
