#pragma once

#include "ui/object.h"

#include <memory>
#include <string>
#include <vector>

namespace tarem::ui {

// A menu or menu item. Fixed items are members of the window and added by reference;
// items built at run time (the port list) are owned by their parent menu.
class MenuItem final : public Object {
public:
    explicit MenuItem(std::string name, std::string caption = {});

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    bool separator() const { return separator_; }
    void setSeparator(bool s) { separator_ = s; }

    const std::vector<MenuItem*>& items() const { return items_; }
    void add(MenuItem& item);
    // Creates an item owned by this menu, appended at the end.
    MenuItem& addOwned(std::string name, std::string caption);
    // Removes and frees the items this menu owns; fixed items stay.
    void clearOwned();
    MenuItem* parent() const { return parent_; }
    MenuItem* find(std::string_view name);

    // The user's click: ignored while this item or a parent menu is disabled.
    void click();
    bool effectivelyEnabled() const;

    Handler onClick;
    Notifier& changed() { return changed_; }

private:
    std::string caption_;
    bool enabled_ = true;
    bool checked_ = false;
    bool separator_ = false;
    MenuItem* parent_ = nullptr;
    std::vector<MenuItem*> items_;
    std::vector<std::unique_ptr<MenuItem>> owned_;
    Notifier changed_;
};

} // namespace tarem::ui
