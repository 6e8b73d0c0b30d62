#pragma once

#include <optional>
#include <span>
#include <string>

namespace tarem::doc {

// tarem-cli's hidden options for the build, which writes the files the package installs:
// "--print-man" (the manual page) and "--print-completion bash" (the bash completion).
// Returns the exit status when the command line is one of them, after printing; nullopt
// for any other command line.
std::optional<int> PrintCliDocument(std::span<const std::string> words);

// tarem-cli's manual page, made of its --help text.
std::string CliManPage();

// The bash completion of tarem-cli: its verbs with their flags and choices, and its
// options with their values, from the same tables its --help is written from.
std::string CliBashCompletion();

} // namespace tarem::doc
