// Views of the controls the user clicks: push buttons, check boxes, radio buttons.

#include "qt/control_views.h"
#include "qt/pictures.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace tarem::qt {

ButtonView::ButtonView(ui::Button& button, QWidget* parent)
    : ControlView(button, new QPushButton(parent)), model_(button),
      button_(static_cast<QPushButton*>(widget())) {
    // A push button with auto-default on can become the default button when focused and then take
    // Enter from other widgets.
    button_->setAutoDefault(false);
    // The connection lives on context(), so it ends with the view even if the widget outlives it.
    QObject::connect(button_, &QPushButton::clicked, context(), [this] { model_.click(); });
}

void ButtonView::syncContent() {
    const QIcon icon = PictureIcon(model_.picture());
    // With no picture the caption shows and any earlier icon is cleared, so the button can switch
    // between picture and caption either way.
    if (icon.isNull()) {
        button_->setIcon({});
        button_->setText(QString::fromStdString(model_.caption()));
        return;
    }
    const ui::Rect r = model_.geometry();
    // The icon fills the button's shorter side less 8 pixels and is never under 8: a 75×25 button
    // gives a 17-pixel icon, a 10×10 one gives 8.
    const int side = std::max(8, std::min(r.width, r.height) - 8);
    button_->setText({});
    button_->setIcon(icon);
    button_->setIconSize(QSize(side, side));
}

CheckBoxView::CheckBoxView(ui::CheckBox& box, QWidget* parent)
    : ControlView(box, new QCheckBox(parent)), model_(box),
      box_(static_cast<QCheckBox*>(widget())) {
    QObject::connect(box_, &QCheckBox::clicked, context(), [this](bool checked) {
        // The view is re-synced after the model's choice, so a refused choice puts the box back to
        // the model's state.
        model_.choose(checked);
        sync();
    });
}

void CheckBoxView::syncContent() {
    box_->setText(QString::fromStdString(model_.caption()));
    box_->setChecked(model_.checked());
}

RadioButtonView::RadioButtonView(ui::RadioButton& radio, QWidget* parent)
    : ControlView(radio, new QRadioButton(parent)), model_(radio),
      radio_(static_cast<QRadioButton*>(widget())) {
    // The model keeps the group exclusive, and a group with none selected is valid.
    radio_->setAutoExclusive(false);
    QObject::connect(radio_, &QRadioButton::clicked, context(), [this] {
        // The model decides the group's state; sync then shows this button as the model has it,
        // checked or not.
        model_.click();
        sync();
    });
}

void RadioButtonView::syncContent() {
    radio_->setText(QString::fromStdString(model_.caption()));
    radio_->setChecked(model_.checked());
}

} // namespace tarem::qt
