#pragma once

#include "cli/verb.h"

#include <span>
#include <string>
#include <string_view>

namespace tarem::cli {

// Every verb of tarem-cli, in the order --help lists them.
std::span<const Verb> AllVerbs();
const Verb* FindVerb(std::string_view name);

// The verbs of the configuration pages, of the backup document, and those of the archive,
// search and upgrade.
std::span<const Verb> ConfigVerbs();
std::span<const Verb> BackupVerbs();
std::span<const Verb> OperationVerbs();

// What Ctrl+C does to a verb whose operation runs: it is stopped as the window's stop button
// stops it, or it goes on because stopping it halfway would do harm.
enum class Interruption {
    Stopped,   // its stop button was pressed
    AtNextEnd, // it stops after the exchange or write under way
    GoesOn,    // it cannot be stopped safely
};
Interruption InterruptVerb(Session& session, const Verb& verb, const Args& args);
// What the stopped verb leaves behind, for standard error ("1240 of 1500 records in FILE");
// empty when there is nothing to say.
std::string StoppedSummary(Session& session, const Verb& verb, const Args& args);

// The names set-param, set-loop and set-matrix take, as --help lists them.
std::string NamesHelp();

} // namespace tarem::cli
