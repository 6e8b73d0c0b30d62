#pragma once

#include "ui/control.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace tarem::qt {

// One widget bound to one model control. Model -> widget: every change of the control
// is pushed to the widget with the widget's signals blocked, so nothing echoes back.
// Widget -> model: the user's action calls the model's user method (click, choice of an
// item, a value, a key), then the widget is re-synced, because the model may refuse.
class ControlView {
public:
    ControlView(ui::Control& control, QWidget* widget);
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    ui::Control& control() const { return control_; }
    QWidget* widget() const { return widget_; }
    // The widget that holds the widget of the given child control.
    virtual QWidget* childParent(ui::Control& child);
    // Model -> widget.
    void sync();

protected:
    // Geometry, visibility, enabled state and hint.
    virtual void syncFrame();
    // What the kind of control shows.
    virtual void syncContent() {}
    // Also re-syncs on every change of another control (the pages of a page control).
    void watch(ui::Control& other);
    // The context of the widget's connections: they end with the view.
    QObject* context() { return &context_; }

private:
    ui::Control& control_;
    QPointer<QWidget> widget_;
    QObject context_;
    std::vector<std::pair<ui::Control*, ui::Notifier::Id>> subscriptions_;
};

// The view of a control by its kind; any other control becomes a plain container.
std::unique_ptr<ControlView> MakeView(ui::Control& control, QWidget* parent);
// The view of the window's root control over the front end's host widget: it sizes the
// host to the control's client area and titles the host's window.
std::unique_ptr<ControlView> MakeRootView(ui::Control& root, QWidget& host);

} // namespace tarem::qt
