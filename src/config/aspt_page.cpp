/*
 * Builds the ASPT matrix page on the frame's TeTabSheet4: a group box with column and row
 * captions, a 17-by-16 grid of check boxes and the read and write buttons, then calls
 * attachHandlers. The page owns the boxes in boxes_ and the captions in captions_, and CB_X maps a
 * 1-based (column, output) pair to its box.
 */
#include "config/aspt_page.h"

#include <string>

namespace tarem::config {

namespace {

constexpr int CellWidth = 41;
constexpr int RowPitch = 20;
constexpr int BoxSize = 16;
constexpr int RowCaptionWidth = 50;
constexpr int Left = 8;
constexpr int HeaderY = 22;
constexpr int FirstRowY = 42;
// Loop columns, then the second row of captions, then the "ГРУППА" column.
constexpr int LoopColumnsX = Left + RowCaptionWidth;
// The loop columns end at 58 + 16 * 41 = 714, so the second captions start 4 px later at 718 and
// the group column at 768.
constexpr int SecondCaptionsX = LoopColumnsX + 16 * CellWidth + 4;
constexpr int GroupColumnX = SecondCaptionsX + RowCaptionWidth;
constexpr int GroupColumnWidth = 60;

int columnX(int column) {
    // Column 1 sits at x 58 and column 16 at 673; column 17 jumps past the right-hand captions to
    // 768.
    return column == AsptPage::GroupColumn ? GroupColumnX : LoopColumnsX + (column - 1) * CellWidth;
}

int columnWidth(int column) {
    return column == AsptPage::GroupColumn ? GroupColumnWidth : CellWidth;
}

std::size_t boxIndex(int column, int output) {
    // Column-major and 0-based: column 1 output 1 is 0, and column 17 output 16 is 16 * 16 + 15 =
    // 271, the last of 272 slots.
    return static_cast<std::size_t>((column - 1) * AsptPage::Outputs + (output - 1));
}

} // namespace

AsptPage::AsptPage(ui::WindowFrame& frame, link::Link& link)
    : MatrixGroup("MatrixGroup", &frame.TeTabSheet4, "  МАТРИЦА АСПТ  "),
      TeButton2("TeButton2", &MatrixGroup, "&ЗАПРОС ПАРАМЕТРОВ"),
      TeButton1("TeButton1", &MatrixGroup, "&ЗАПИСЬ ПАРАМЕТРОВ"), frame_(frame), link_(link) {
    MatrixGroup.setGeometry(4, 4, 852, 416);
    auto caption = [this](std::string name, std::string text, ui::Rect r, ui::Align a) {
        captions_.push_back(
            std::make_unique<ui::Label>(std::move(name), &MatrixGroup, std::move(text)));
        captions_.back()->setGeometry(r);
        captions_.back()->setAlignment(a);
    };
    for (int column = 1; column <= Columns; ++column) {
        const std::string text =
            column == GroupColumn ? std::string("ГРУППА") : "ШС " + std::to_string(column);
        caption("AsptColumnCaption" + std::to_string(column), text,
                {columnX(column), HeaderY, columnWidth(column), 18}, ui::Align::Center);
    }
    for (int output = 1; output <= Outputs; ++output) {
        const int y = FirstRowY + (output - 1) * RowPitch;
        const std::string text = "АСПТ" + std::to_string(output);
        caption("AsptRowCaption" + std::to_string(output), text, {Left, y, RowCaptionWidth, 18},
                ui::Align::Left);
        caption("AsptRowCaptionRight" + std::to_string(output), text,
                {SecondCaptionsX, y, RowCaptionWidth, 18}, ui::Align::Left);
        for (int column = 1; column <= Columns; ++column) {
            // The initial diagonal ties loop n to output n; nothing is written at start.
            auto& box = boxes_[boxIndex(column, output)];
            box = std::make_unique<ui::CheckBox>("CB_X" + std::to_string(column) + "_" +
                                                     std::to_string(output),
                                                 &MatrixGroup, "", column == output);
            // Centres the box in its cell: (41 - 16) / 2 = 12 px in a loop column, (60 - 16) / 2 =
            // 22 px in the group column.
            box->setGeometry(columnX(column) + (columnWidth(column) - BoxSize) / 2, y + 1, BoxSize,
                             BoxSize);
        }
    }
    // 42 + 16 * 20 + 12 = 374, so the 30 px buttons end at 404, inside the group's height of 416.
    const int buttonsY = FirstRowY + Outputs * RowPitch + 12;
    TeButton2.setGeometry(Left, buttonsY, 220, 30);
    TeButton1.setGeometry(Left + 228, buttonsY, 220, 30);
    attachHandlers();
}

ui::CheckBox& AsptPage::CB_X(int column, int output) const {
    // at() checks the index, not the pair: column 0 or 18 throws std::out_of_range, but column 1
    // with output 17 gives 16, which is column 2's first box.
    return *boxes_.at(boxIndex(column, output));
}

} // namespace tarem::config
