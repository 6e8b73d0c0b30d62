/*
 * Builds the loop page: a caption over each of the eight columns, a caption for each of the 16
 * rows, and a 16-by-8 grid of drop-down lists whose entries and starting selection come from
 * LoopColumns, with the read button below the grid. The lists live row-major in boxes_, so the
 * same boxIndex serves construction, the CBox lookup used when a block answer is decoded, and the
 * change handler that turns a list back into loop and column. attachHandlers runs only after every
 * list exists, because it sets the change handler on each one.
 */
#include "config/loop_page.h"

#include <string>
#include <vector>

namespace tarem::config {

namespace {

// Column widths in pixels, by column; the two widest lists come first and fourth.
constexpr std::array<int, AttributeCount> ColumnWidths{118, 84, 80, 122, 104, 104, 92, 80};
constexpr int RowCaptionWidth = 52;
constexpr int Gap = 2;
constexpr int Top = 24;
constexpr int RowPitch = 22;
constexpr int BoxHeight = 21;

// A column's left edge is a 4-pixel margin, the row caption and a gap, then each earlier column's
// width plus a gap: column 0 is at 4+52+2 = 58, column 1 at 58+118+2 = 178.
int columnX(int column) {
    int x = 4 + RowCaptionWidth + Gap;
    for (int c = 0; c < column; ++c) {
        x += ColumnWidths[static_cast<std::size_t>(c)] + Gap;
    }
    return x;
}

// Loop counts from 1 and column from 0: loop 2, column 3 gives (2-1)*8+3 = 11.
std::size_t boxIndex(int loop, int column) {
    return static_cast<std::size_t>((loop - 1) * AttributeCount + column);
}

} // namespace

LoopPage::LoopPage(ui::WindowFrame& frame, link::Link& link)
    : BUTT_C1("BUTT_C1", &frame.TeTabSheet1, "&ЗАПРОС ПАРАМЕТРОВ"), frame_(frame), link_(link) {
    ui::TabSheet& page = frame.TeTabSheet1;
    for (int column = 0; column < AttributeCount; ++column) {
        const LoopAttribute& attribute = LoopColumns[static_cast<std::size_t>(column)];
        auto& label = columnCaptions_[static_cast<std::size_t>(column)];
        label = std::make_unique<ui::Label>("LoopColumnCaption" + std::to_string(column), &page,
                                            std::string(attribute.caption));
        label->setGeometry(columnX(column), 4, ColumnWidths[static_cast<std::size_t>(column)], 18);
        label->setAlignment(ui::Align::Center);
    }
    for (int loop = 1; loop <= LoopCount; ++loop) {
        // Rows step by 22 pixels from y 24, so loop 16 sits at 24+15*22 = 354.
        const int y = Top + (loop - 1) * RowPitch;
        auto& label = rowCaptions_[static_cast<std::size_t>(loop - 1)];
        label = std::make_unique<ui::Label>("LoopRowCaption" + std::to_string(loop), &page,
                                            "ШС " + std::to_string(loop));
        label->setGeometry(4, y + 2, RowCaptionWidth, 18);
        for (int column = 0; column < AttributeCount; ++column) {
            const LoopAttribute& attribute = LoopColumns[static_cast<std::size_t>(column)];
            auto& box = boxes_[boxIndex(loop, column)];
            box = std::make_unique<ui::ComboBox>(
                "CBox" + std::to_string(loop) + "_" + std::to_string(column), &page,
                std::vector<std::string>(attribute.choices.begin(), attribute.choices.end()),
                attribute.initialEntry);
            // The drop-down shows as many rows as the attribute has entries, from 2 up to the 18
            // of AsptMode.
            box->setDropDownCount(static_cast<int>(attribute.choices.size()));
            box->setGeometry(columnX(column), y, ColumnWidths[static_cast<std::size_t>(column)],
                             BoxHeight);
        }
    }
    // The button sits 8 pixels below the slot after the last row, at 24+16*22+8 = 384, aligned
    // with column 0.
    BUTT_C1.setGeometry(columnX(0), Top + LoopCount * RowPitch + 8, 220, 30);
    attachHandlers();
}

// at() throws std::out_of_range when the index falls past 127, as loop 0 or loop 17 do; a column
// past 7 on a lower loop lands in the next row instead, so loop 1, column 9 gives index 9, the
// list of loop 2, column 1.
ui::ComboBox& LoopPage::CBox(int loop, int column) const {
    return *boxes_.at(boxIndex(loop, column));
}

ui::Label& LoopPage::rowCaption(int loop) const {
    return *rowCaptions_.at(static_cast<std::size_t>(loop - 1));
}

ui::Label& LoopPage::columnCaption(int column) const {
    return *columnCaptions_.at(static_cast<std::size_t>(column));
}

void LoopPage::TeTabSheet1Show(ui::Object&) {
    link_.log.reset();
}

} // namespace tarem::config
