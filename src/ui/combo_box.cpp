/*
 * Keeps a ComboBox's selection and a SpinEdit's value in range, notifying observers and calling
 * onChange only when the stored value really changes.
 */
#include "ui/combo_box.h"

#include <algorithm>

namespace tarem::ui {

ComboBox::ComboBox(std::string name, Control* parent, std::vector<std::string> items, int itemIndex)
    : Control(std::move(name), parent), items_(std::move(items)), itemIndex_(-1) {
    // An out-of-range initial index leaves nothing selected; the constructor calls no handler.
    if (itemIndex >= 0 && itemIndex < static_cast<int>(items_.size())) {
        itemIndex_ = itemIndex;
    }
}

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // Shrinking the list below the selection clears it to -1 without calling onChange; an index
    // still in range is kept even if its text changed.
    if (itemIndex_ >= static_cast<int>(items_.size())) {
        itemIndex_ = -1;
    }
    notify();
}

void ComboBox::setItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        index = -1;
    }
    if (index == itemIndex_) {
        return;
    }
    itemIndex_ = index;
    notify();
    if (onChange) {
        onChange(*this);
    }
}

void ComboBox::choose(int index) {
    // Unlike setItemIndex, which maps a bad index to -1, the user's pick of a missing entry is
    // ignored.
    if (effectivelyEnabled() && index >= 0 && index < static_cast<int>(items_.size())) {
        setItemIndex(index);
    }
}

std::string ComboBox::text() const {
    return itemIndex_ < 0 ? std::string{} : items_[static_cast<std::size_t>(itemIndex_)];
}

SpinEdit::SpinEdit(std::string name, Control* parent, int minValue, int maxValue, int value)
    : Control(std::move(name), parent), min_(minValue), max_(maxValue),
      value_(std::clamp(value, minValue, maxValue)) {}

void SpinEdit::setValue(int value) {
    // For range 0 to 10, setValue(15) stores 10; a later setValue(12) also clamps to 10 and does
    // nothing.
    value = std::clamp(value, min_, max_);
    if (value == value_) {
        return;
    }
    value_ = value;
    notify();
    if (onChange) {
        onChange(*this);
    }
}

} // namespace tarem::ui
