/*
 * Implements check boxes and radio buttons. click() is the user's path and is ignored while
 * disabled, while setChecked serves code as well and runs onClick only on a real change. A radio
 * button registers itself with its group when it is built and unchecks its siblings silently, so
 * only the newly checked button runs its handler.
 */
#include "ui/toggles.h"

namespace tarem::ui {

CheckBox::CheckBox(std::string name, Control* parent, std::string caption, bool checked)
    : Control(std::move(name), parent), checked_(checked) {
    setCaption(std::move(caption));
}

void CheckBox::setChecked(bool checked) {
    if (checked_ == checked) {
        return;
    }
    checked_ = checked;
    notify();
    if (onClick) {
        onClick(*this);
    }
}

void CheckBox::click() {
    if (effectivelyEnabled()) {
        setChecked(!checked_);
    }
}

// Goes through click() only when the wanted mark differs, so the same disabled rule applies.
void CheckBox::choose(bool checked) {
    if (checked != checked_) {
        click();
    }
}

RadioButton* RadioGroup::selected() const {
    for (RadioButton* b : members_) {
        if (b->checked()) {
            return b;
        }
    }
    return nullptr;
}

void RadioGroup::clear() {
    for (RadioButton* b : members_) {
        b->uncheckSilently();
    }
}

RadioButton::RadioButton(std::string name, Control* parent, RadioGroup& group, std::string caption)
    : Control(std::move(name), parent), group_(group) {
    setCaption(std::move(caption));
    group_.add(*this);
}

void RadioButton::uncheckSilently() {
    if (checked_) {
        checked_ = false;
        notify();
    }
}

void RadioButton::setChecked(bool checked) {
    if (!checked) {
        uncheckSilently();
        return;
    }
    // When the button is already checked, no sibling is touched and the handler does not run
    // again.
    if (checked_) {
        return;
    }
    for (RadioButton* sibling : group_.members()) {
        if (sibling != this) {
            sibling->uncheckSilently();
        }
    }
    checked_ = true;
    notify();
    if (onClick) {
        onClick(*this);
    }
}

void RadioButton::click() {
    if (effectivelyEnabled()) {
        setChecked(true);
    }
}

} // namespace tarem::ui
