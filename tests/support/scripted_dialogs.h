#pragma once

#include "ui/services.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tarem::test {

// Dialogs answered from a script: every question and request is recorded; an unscripted
// Yes/No question is answered No, an unscripted file dialog is cancelled.
class ScriptedDialogs final : public ui::Dialogs {
public:
    std::deque<bool> answers;
    std::deque<std::optional<std::string>> chosenFiles;
    std::vector<std::string> questions;
    std::vector<ui::FileDialogRequest> fileRequests;

    bool askYesNo(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> openFile(const ui::FileDialogRequest& request) override {
        return chooseFile(request);
    }
    std::optional<std::string> saveFile(const ui::FileDialogRequest& request) override {
        return chooseFile(request);
    }

private:
    std::optional<std::string> chooseFile(const ui::FileDialogRequest& request) {
        fileRequests.push_back(request);
        if (chosenFiles.empty()) {
            return std::nullopt;
        }
        auto chosen = chosenFiles.front();
        chosenFiles.pop_front();
        return chosen;
    }
};

} // namespace tarem::test
