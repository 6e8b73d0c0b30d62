#pragma once

#include "ui/control.h"

namespace tarem::ui {

// One page of a page control; visible() is whether its tab is shown.
class TabSheet final : public Control {
public:
    TabSheet(std::string name, Control* parent, std::string caption)
        : Control(std::move(name), parent) {
        setCaption(std::move(caption));
    }
    // Runs when the page becomes the shown page.
    Handler onShow;
};

// A set of pages of which one is shown.
class PageControl final : public Control {
public:
    PageControl(std::string name, Control* parent) : Control(std::move(name), parent) {}

    void addPage(TabSheet& page);
    const std::vector<TabSheet*>& pages() const { return pages_; }
    TabSheet* activePage() const { return active_; }
    // Shows the page (running its show handler when it was not shown); ignored for a
    // hidden page.
    void setActivePage(TabSheet& page);
    // The user's choice of a tab: ignored while the page control is disabled.
    void selectPage(TabSheet& page);
    // Hides or shows a page's tab; hiding the shown page shows the first visible one.
    void setPageVisible(TabSheet& page, bool visible);

private:
    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
};

} // namespace tarem::ui
