#pragma once

#include "qt/control_view.h"
#include "qt/menu_binder.h"
#include "ui/control.h"
#include "ui/menu_item.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QMenuBar;
class QWidget;

namespace tarem::qt {

// Builds the widgets of a model window and keeps both sides in step: one widget per
// control of the root's subtree, made by the control's kind, placed at the control's
// geometry inside its parent's widget and named after the control; the menu tree on a
// menu bar. The root control maps to the host widget itself.
class Binder {
public:
    Binder(ui::Control& root, QWidget& host);
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;

    void bindMenus(ui::MenuItem& bar, QMenuBar& menuBar);
    // Calls `action` on every mouse press on the menu bar, before the menu opens.
    static void onMenuBarPress(QMenuBar& menuBar, std::function<void()> action);

private:
    void build(ui::Control& control, QWidget* parent);

    std::vector<std::unique_ptr<ControlView>> views_;
    std::unique_ptr<MenuBinder> menus_;
};

} // namespace tarem::qt
