/*
 * Each view names its widget after its control and subscribes to the control's change notifier. On
 * every change it re-applies the frame and then the content while the widget's signals are
 * blocked. MakeView tries each typed factory in order and falls back to a plain container. The
 * root view drives the host widget's fixed size and its window's title instead of a geometry.
 * Subscriptions are removed in the destructor, so no callback reaches a view that is gone.
 */
#include "qt/control_view.h"

#include "qt/control_views.h"

#include <QSignalBlocker>

#include <array>

namespace tarem::qt {

ControlView::ControlView(ui::Control& control, QWidget* widget)
    : control_(control), widget_(widget) {
    widget->setObjectName(QString::fromStdString(control.name()));
    watch(control);
}

ControlView::~ControlView() {
    // Unsubscribes from every control in the list, including those added by watch, because each
    // callback captures this.
    for (auto& [control, id] : subscriptions_) {
        control->changed().unsubscribe(id);
    }
}

// By default children go inside this view's widget; a page control overrides this to place each
// page in its own tab.
QWidget* ControlView::childParent(ui::Control& /*child*/) {
    return widget_;
}

void ControlView::watch(ui::Control& other) {
    subscriptions_.emplace_back(&other, other.changed().subscribe([this] { sync(); }));
}

void ControlView::sync() {
    // widget_ is a QPointer, which becomes null once Qt has deleted the widget, for instance with
    // its parent; sync then does nothing.
    if (widget_ == nullptr) {
        return;
    }
    // Blocking signals keeps setters such as setChecked from firing the widget's user signals and
    // calling back into the model.
    const QSignalBlocker blocker(widget_);
    syncFrame();
    syncContent();
}

// Each property is set only when it differs: a control of the traffic log or the status
// page changes several times a second, and Qt sends events for every setter call.
void ControlView::syncFrame() {
    const ui::Rect r = control_.geometry();
    const QRect geometry(r.x, r.y, r.width, r.height);
    if (widget_->geometry() != geometry) {
        widget_->setGeometry(geometry);
    }
    // isEnabledTo the parent reads the widget's own flag, not the state it inherits from a
    // disabled parent, so a disabled group box does not cause a set on every sync.
    if (widget_->isEnabledTo(widget_->parentWidget()) != control_.enabled()) {
        widget_->setEnabled(control_.enabled());
    }
    const QString hint = QString::fromStdString(control_.hint());
    if (widget_->toolTip() != hint) {
        widget_->setToolTip(hint);
    }
    // isHidden is true only for a widget hidden explicitly, so equality with visible means the two
    // disagree.
    if (widget_->isHidden() == control_.visible()) {
        widget_->setVisible(control_.visible());
    }
}

namespace {

// A control of no particular kind: a plain panel holding its children.
class ContainerView final : public ControlView {
public:
    ContainerView(ui::Control& control, QWidget* parent)
        : ControlView(control, new QWidget(parent)) {}
};

// The window's root control over the host widget the front end provides.
class RootView final : public ControlView {
public:
    RootView(ui::Control& root, QWidget& host) : ControlView(root, &host) {}

private:
    // The host gets a fixed size, so the user cannot resize it away from the model's layout; the
    // position is not applied and the setters run on every sync.
    void syncFrame() override {
        const ui::Rect r = control().geometry();
        widget()->setFixedSize(r.width, r.height);
        widget()->setEnabled(control().enabled());
    }
    void syncContent() override {
        widget()->window()->setWindowTitle(QString::fromStdString(control().caption()));
    }
};

template <class Model, class View>
std::unique_ptr<ControlView> makeIf(ui::Control& control, QWidget* parent) {
    // dynamic_cast picks the view by the control's runtime kind; a null result lets the next
    // factory try.
    if (auto* model = dynamic_cast<Model*>(&control)) {
        return std::make_unique<View>(*model, parent);
    }
    return nullptr;
}

using Factory = std::unique_ptr<ControlView> (*)(ui::Control&, QWidget*);

// The first factory that matches wins, so the order matters for a control that derives from more
// than one listed kind.
constexpr std::array<Factory, 13> Factories{
    &makeIf<ui::Label, LabelView>,
    &makeIf<ui::GroupBox, GroupBoxView>,
    &makeIf<ui::Button, ButtonView>,
    &makeIf<ui::CheckBox, CheckBoxView>,
    &makeIf<ui::RadioButton, RadioButtonView>,
    &makeIf<ui::ComboBox, ComboBoxView>,
    &makeIf<ui::SpinEdit, SpinEditView>,
    &makeIf<ui::Grid, GridView>,
    &makeIf<ui::Memo, MemoView>,
    &makeIf<ui::ProgressBar, ProgressBarView>,
    &makeIf<ui::StatusBar, StatusBarView>,
    &makeIf<ui::PageControl, PageControlView>,
    &makeIf<ui::TabSheet, TabSheetView>,
};

} // namespace

std::unique_ptr<ControlView> MakeView(ui::Control& control, QWidget* parent) {
    for (Factory make : Factories) {
        if (auto view = make(control, parent)) {
            return view;
        }
    }
    // A control of any kind not listed becomes a plain QWidget, so its children still have a
    // parent widget.
    return std::make_unique<ContainerView>(control, parent);
}

std::unique_ptr<ControlView> MakeRootView(ui::Control& root, QWidget& host) {
    return std::make_unique<RootView>(root, host);
}

} // namespace tarem::qt
