/*
 * Builds one view per control, depth first with parents before children, so each child's widget is
 * created inside a parent widget that already exists. Every view is synced only once the whole
 * tree is built. The views live in views_ and are destroyed with the binder; the menu binder is
 * kept apart in menus_.
 */
#include "qt/binder.h"

#include <QEvent>
#include <QMenuBar>

namespace tarem::qt {

namespace {

// Runs its action on each mouse press that reaches the watched object, then passes the event on,
// so the press still opens the menu.
class PressFilter final : public QObject {
public:
    PressFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            action_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

Binder::Binder(ui::Control& root, QWidget& host) {
    views_.push_back(MakeRootView(root, host));
    // The root view, like every other view, picks the widget that holds each child, so a page
    // control can put pages into its tabs.
    for (ui::Control* child : root.children()) {
        build(*child, views_.front()->childParent(*child));
    }
    for (auto& view : views_) {
        view->sync();
    }
}

void Binder::build(ui::Control& control, QWidget* parent) {
    views_.push_back(MakeView(control, parent));
    ControlView& view = *views_.back();
    for (ui::Control* child : control.children()) {
        build(*child, view.childParent(*child));
    }
}

void Binder::bindMenus(ui::MenuItem& bar, QMenuBar& menuBar) {
    menus_ = std::make_unique<MenuBinder>(bar, menuBar);
}

void Binder::onMenuBarPress(QMenuBar& menuBar, std::function<void()> action) {
    // The filter is parented to the menu bar, so it is deleted together with it.
    menuBar.installEventFilter(new PressFilter(&menuBar, std::move(action)));
}

} // namespace tarem::qt
