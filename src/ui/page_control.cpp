/*
 * Keeps the page list and the shown page. The first page added becomes the shown page, and every
 * change notifies observers.
 */
#include "ui/page_control.h"

namespace tarem::ui {

void PageControl::addPage(TabSheet& page) {
    pages_.push_back(&page);
    if (active_ == nullptr) {
        active_ = &page;
    }
    notify();
}

void PageControl::setActivePage(TabSheet& page) {
    if (active_ == &page || !page.visible()) {
        return;
    }
    active_ = &page;
    notify();
    if (page.onShow) {
        page.onShow(page);
    }
}

void PageControl::selectPage(TabSheet& page) {
    if (effectivelyEnabled() && page.enabled()) {
        setActivePage(page);
    }
}

void PageControl::setPageVisible(TabSheet& page, bool visible) {
    page.setVisible(visible);
    // Moves to the first visible page in added order, and setActivePage does the notifying. If no
    // page is visible, the hidden page stays active.
    if (!visible && active_ == &page) {
        for (TabSheet* p : pages_) {
            if (p->visible()) {
                setActivePage(*p);
                return;
            }
        }
    }
    notify();
}

} // namespace tarem::ui
