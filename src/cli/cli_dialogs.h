#pragma once

#include "ui/services.h"

#include <optional>
#include <string>

namespace tarem::cli {

// The dialogs answered from the command line: a question is answered Yes (the command
// asked for the change), and a file dialog returns the file the verb was given. The save
// dialog's question before it overwrites a file is the verb's --force, which the verb checks
// before it clicks.
class CliDialogs final : public ui::Dialogs {
public:
    std::optional<std::string> file;

    bool askYesNo(const std::string& /*text*/) override { return true; }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override { return file; }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override { return file; }
};

} // namespace tarem::cli
