#pragma once

#include "cli/verb.h"

#include <optional>
#include <string>

namespace tarem::cli {

// What a verb that changes the panel for good asks before it sends anything ("erase the
// panel's event archive"); nullopt for a verb, or a use of it, that changes nothing lasting.
std::optional<std::string> ConfirmationQuestion(const Verb& verb, const Args& args);

// Whether the verb may go on: always with --yes; on a terminal, when the user answers yes
// to the question on standard error; never when standard input is no terminal and --yes was
// not given. A refusal is said on standard error.
bool Confirmed(const Verb& verb, const Args& args, bool yes);

} // namespace tarem::cli
