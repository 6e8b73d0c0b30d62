#pragma once

#include "ui/services.h"

#include <optional>
#include <string>

namespace tarem::ui {

// The dialogs of a program that answers them itself (tarem-cli, the bench): a question is
// answered Yes, since the program was told to make the change, and a file dialog returns
// the file it was given. Asking before a file is overwritten is the program's own affair,
// settled before it clicks.
class PresetDialogs final : public Dialogs {
public:
    std::optional<std::string> file;

    bool askYesNo(const std::string& /*text*/) override { return true; }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return file; }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return file; }
};

} // namespace tarem::ui
