#pragma once

#include "ui/control.h"

namespace tarem::ui {

// A push button; a picture button names its picture instead of showing text.
class Button final : public Control {
public:
    Button(std::string name, Control* parent, std::string caption = {})
        : Control(std::move(name), parent) {
        setCaption(std::move(caption));
    }

    const std::string& picture() const { return picture_; }
    void setPicture(std::string picture) {
        picture_ = std::move(picture);
        notify();
    }

    // The user's click: ignored while the button or a parent is disabled.
    void click() {
        if (effectivelyEnabled() && onClick) {
            onClick(*this);
        }
    }

    Handler onClick;

private:
    std::string picture_;
};

} // namespace tarem::ui
