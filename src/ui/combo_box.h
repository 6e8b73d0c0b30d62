#pragma once

#include "ui/control.h"

namespace tarem::ui {

// A drop-down list that only allows a choice from its items; item index -1 shows none.
class ComboBox final : public Control {
public:
    ComboBox(std::string name, Control* parent, std::vector<std::string> items = {},
             int itemIndex = -1);

    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    int itemIndex() const { return itemIndex_; }
    // An index outside the items shows no entry (-1). The change handler runs once per
    // real change, whether the user or code made it.
    void setItemIndex(int index);
    // The user picks the entry at `index`: ignored while disabled or when no entry is there;
    // the change handler runs only when another entry was shown.
    void choose(int index);
    // The text of the shown entry, or empty.
    std::string text() const;
    int dropDownCount() const { return dropDownCount_; }
    void setDropDownCount(int n) { dropDownCount_ = n; }

    Handler onChange;

private:
    std::vector<std::string> items_;
    int itemIndex_;
    int dropDownCount_ = 8;
};

// A numeric spin edit with a range; values are kept inside it.
class SpinEdit final : public Control {
public:
    SpinEdit(std::string name, Control* parent, int minValue, int maxValue, int value);

    int value() const { return value_; }
    void setValue(int value);
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    // A key typed by the user (13 is Enter).
    void keyPress(int key) {
        if (effectivelyEnabled() && onKeyPress) {
            onKeyPress(*this, key);
        }
    }

    Handler onChange;
    std::function<void(Object& sender, int key)> onKeyPress;

    static constexpr int EnterKey = 13;

private:
    int min_;
    int max_;
    int value_;
    int maxLength_ = 0;
};

} // namespace tarem::ui
