#pragma once

#include <QComboBox>

namespace tarem::qt {

// A drop-down list whose open list is never narrower than its widest entry, so every entry
// shows whole even where the closed box is narrow (the loop attributes' lists).
class ComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override;
};

} // namespace tarem::qt
