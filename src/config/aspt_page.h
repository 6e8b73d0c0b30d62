#pragma once

#include "ui/button.h"
#include "ui/control.h"
#include "ui/toggles.h"
#include "ui/window_frame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tarem::config {

// The page "ПРОГРАММИРОВАНИЕ АСПТ": the matrix of check boxes CB_X<column>_<output> that
// ties loops (columns 1..16) to extinguishing outputs (rows 1..16), with the "ГРУППА"
// column 17, and the read and write buttons.
class AsptPage {
public:
    static constexpr int Columns = 17;
    static constexpr int Outputs = 16;
    static constexpr int GroupColumn = 17;

    explicit AsptPage(ui::WindowFrame& frame);
    AsptPage(const AsptPage&) = delete;
    AsptPage& operator=(const AsptPage&) = delete;

    ui::GroupBox MatrixGroup;
    ui::Button TeButton2; // "&ЗАПРОС ПАРАМЕТРОВ"
    ui::Button TeButton1; // "&ЗАПИСЬ ПАРАМЕТРОВ"

    // The box of column 1..17 and output 1..16.
    ui::CheckBox& CB_X(int column, int output) const;

private:
    std::array<std::unique_ptr<ui::CheckBox>, Columns * Outputs> boxes_;
    std::vector<std::unique_ptr<ui::Label>> captions_;
};

} // namespace tarem::config
