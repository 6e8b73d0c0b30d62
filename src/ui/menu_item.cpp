/*
 * Keeps a tree of menu items in which each parent holds raw pointers to its children and owns only
 * those made by addOwned. Every setter and every change to the structure notifies the item's own
 * observers, and the setters do so only when the value really changes. A click reaches onClick
 * only while the item and all its ancestors are enabled.
 */
#include "ui/menu_item.h"

#include <algorithm>

namespace tarem::ui {

MenuItem::MenuItem(std::string name, std::string caption)
    : Object(std::move(name)), caption_(std::move(caption)) {}

void MenuItem::setCaption(std::string caption) {
    if (caption_ != caption) {
        caption_ = std::move(caption);
        changed_.notify();
    }
}

void MenuItem::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        changed_.notify();
    }
}

void MenuItem::setChecked(bool checked) {
    if (checked_ != checked) {
        checked_ = checked;
        changed_.notify();
    }
}

void MenuItem::add(MenuItem& item) {
    item.parent_ = this;
    items_.push_back(&item);
    changed_.notify();
}

MenuItem& MenuItem::addOwned(std::string name, std::string caption) {
    owned_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
    MenuItem& item = *owned_.back();
    item.parent_ = this;
    items_.push_back(&item);
    changed_.notify();
    return item;
}

void MenuItem::clearOwned() {
    if (owned_.empty()) {
        return;
    }
    // Drops from the child list only the pointers this menu owns, and keeps fixed items in their
    // order. This test reads owned_, so owned_ is cleared only afterwards.
    std::erase_if(items_, [this](MenuItem* item) {
        return std::any_of(owned_.begin(), owned_.end(),
                           [item](const auto& o) { return o.get() == item; });
    });
    owned_.clear();
    changed_.notify();
}

// Searches depth-first in child order, checking the item itself first, so the first match wins
// when names repeat.
MenuItem* MenuItem::find(std::string_view name) {
    if (this->name() == name) {
        return this;
    }
    for (MenuItem* item : items_) {
        if (MenuItem* hit = item->find(name)) {
            return hit;
        }
    }
    return nullptr;
}

bool MenuItem::effectivelyEnabled() const {
    for (const MenuItem* m = this; m != nullptr; m = m->parent_) {
        if (!m->enabled_) {
            return false;
        }
    }
    return true;
}

void MenuItem::click() {
    if (effectivelyEnabled() && onClick) {
        onClick(*this);
    }
}

} // namespace tarem::ui
