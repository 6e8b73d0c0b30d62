// Views of the controls the user picks a value in: drop-down lists and spin edits.

#include "qt/combo_box.h"
#include "qt/control_views.h"
#include "qt/spin_box.h"
#include "qt/wheel_focus.h"

#include <QComboBox>

namespace tarem::qt {

ComboBoxView::ComboBoxView(ui::ComboBox& combo, QWidget* parent)
    : ControlView(combo, new ComboBox(parent)), model_(combo),
      combo_(static_cast<QComboBox*>(widget())) {
    TakeWheelOnlyWithFocus(*combo_);
    // activated fires only on the user's choice, not on setCurrentIndex in sync; the sync that
    // follows restores the model's index if the model refused.
    QObject::connect(combo_, &QComboBox::activated, context(), [this](int index) {
        model_.choose(index);
        sync();
    });
}

void ComboBoxView::syncContent() {
    // The list is refilled only when the items differ from the copy in shownItems_, so syncs
    // caused by other changes leave the entries alone.
    if (shownItems_ != model_.items()) {
        combo_->clear();
        for (const std::string& item : model_.items()) {
            combo_->addItem(QString::fromStdString(item));
        }
        shownItems_ = model_.items();
    }
    combo_->setMaxVisibleItems(model_.dropDownCount());
    combo_->setCurrentIndex(model_.itemIndex());
}

SpinEditView::SpinEditView(ui::SpinEdit& spin, QWidget* parent)
    : ControlView(spin, new SpinBox(parent)), model_(spin), spin_(static_cast<SpinBox*>(widget())) {
    TakeWheelOnlyWithFocus(*spin_);
    // Signals are blocked during sync, so only the user's edits reach the model here.
    QObject::connect(spin_, &QSpinBox::valueChanged, context(), [this](int value) {
        model_.setValue(value);
        sync();
    });
    // Enter goes to the model as a key press, apart from any value change.
    spin_->onEnter = [this] { model_.keyPress(ui::SpinEdit::EnterKey); };
}

void SpinEditView::syncContent() {
    // The range is set before the value, so the value is not clamped to an older range.
    spin_->setRange(model_.minValue(), model_.maxValue());
    spin_->setMaxLength(model_.maxLength());
    spin_->setValue(model_.value());
}

} // namespace tarem::qt
