/*
 * Maintains the control tree's non-owning parent and child links and the common state setters.
 * Each setter stores and notifies only when the value differs, so observers hear once per real
 * change.
 */
#include "ui/control.h"

#include <algorithm>

namespace tarem::ui {

Control::Control(std::string name, Control* parent) : Object(std::move(name)), parent_(parent) {
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
}

Control::~Control() {
    // Orphans the children so their own destructors do not reach back into this parent once it is
    // gone.
    for (Control* child : children_) {
        child->parent_ = nullptr;
    }
    if (parent_ != nullptr) {
        // Unregisters from the parent so it keeps no dangling pointer.
        std::erase(parent_->children_, this);
    }
}

// Searches depth-first, this control first, then each child's subtree in order; with duplicate
// names the first found wins.
Control* Control::find(std::string_view name) {
    if (this->name() == name) {
        return this;
    }
    for (Control* child : children_) {
        if (Control* hit = child->find(name)) {
            return hit;
        }
    }
    return nullptr;
}

void Control::setCaption(std::string caption) {
    if (caption_ != caption) {
        caption_ = std::move(caption);
        notify();
    }
}

void Control::setHint(std::string hint) {
    if (hint_ != hint) {
        hint_ = std::move(hint);
        notify();
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        notify();
    }
}

void Control::setVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        notify();
    }
}

bool Control::effectivelyEnabled() const {
    // Walks up to the root, so disabling a group box disables input to everything under it.
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->enabled_) {
            return false;
        }
    }
    return true;
}

void Control::setGeometry(Rect r) {
    if (geometry_ != r) {
        geometry_ = r;
        notify();
    }
}

void Control::setAlignment(Align a) {
    if (alignment_ != a) {
        alignment_ = a;
        notify();
    }
}

Label::Label(std::string name, Control* parent, std::string caption)
    : Control(std::move(name), parent) {
    // Goes through setCaption; as the caption starts empty, an empty caption sends no
    // notification.
    setCaption(std::move(caption));
}

GroupBox::GroupBox(std::string name, Control* parent, std::string caption)
    : Control(std::move(name), parent) {
    setCaption(std::move(caption));
}

} // namespace tarem::ui
