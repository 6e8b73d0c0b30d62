#pragma once

#include "ui/control.h"

namespace tarem::ui {

// A check box. Its click handler runs on every change of the check mark, made by the
// user or by code, exactly once per real change.
class CheckBox final : public Control {
public:
    CheckBox(std::string name, Control* parent, std::string caption = {}, bool checked = false);

    bool checked() const { return checked_; }
    void setChecked(bool checked);
    // The user's click toggles the mark; ignored while disabled.
    void click();
    // The user sets the mark to `checked`: a click when it shows otherwise, nothing when it
    // shows that already; ignored while disabled.
    void choose(bool checked);

    Handler onClick;

private:
    bool checked_;
};

class RadioButton;

// The exclusive group of radio buttons. None selected is a valid state.
class RadioGroup {
public:
    void add(RadioButton& button) { members_.push_back(&button); }
    const std::vector<RadioButton*>& members() const { return members_; }
    RadioButton* selected() const;
    // Unchecks every member; no handler runs.
    void clear();

private:
    std::vector<RadioButton*> members_;
};

// A radio button. Its click handler runs only when it becomes checked; the siblings it
// unchecks run nothing.
class RadioButton final : public Control {
public:
    RadioButton(std::string name, Control* parent, RadioGroup& group, std::string caption = {});

    bool checked() const { return checked_; }
    // Checking unchecks the group's other members; unchecking runs no handler.
    void setChecked(bool checked);
    void click();
    RadioGroup& group() const { return group_; }

    Handler onClick;

private:
    friend class RadioGroup;
    void uncheckSilently();

    RadioGroup& group_;
    bool checked_ = false;
};

} // namespace tarem::ui
