/*
 * Describes the status bar as a list of panels fixed at construction, each with text that can
 * change.
 */
#pragma once

#include "ui/control.h"

namespace tarem::ui {

struct StatusPanel {
    std::string text;
    int width = 0;
    Align alignment = Align::Left;
};

// The window's status bar: a row of text panels.
class StatusBar final : public Control {
public:
    StatusBar(std::string name, Control* parent, std::vector<StatusPanel> panels)
        : Control(std::move(name), parent), panels_(std::move(panels)) {}

    const std::vector<StatusPanel>& panels() const { return panels_; }
    const std::string& panelText(std::size_t i) const { return panels_.at(i).text; }
    // at() throws std::out_of_range for an index past the last panel. Observers hear only of real
    // changes to the text.
    void setPanelText(std::size_t i, std::string text) {
        if (panels_.at(i).text != text) {
            panels_.at(i).text = std::move(text);
            notify();
        }
    }

private:
    std::vector<StatusPanel> panels_;
};

} // namespace tarem::ui
