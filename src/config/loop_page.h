#pragma once

#include "config/loop_attributes.h"
#include "link/link.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/window_frame.h"

#include <array>
#include <memory>

namespace tarem::config {

// The page "ПРОГРАММИРОВАНИЕ ШС": one drop-down list per loop and attribute
// (CBox1_0 .. CBox16_7), with row and column captions and the read button.
class LoopPage {
public:
    LoopPage(ui::WindowFrame& frame, link::Link& link);
    LoopPage(const LoopPage&) = delete;
    LoopPage& operator=(const LoopPage&) = delete;

    // The list of loop 1..16 in column 0..7.
    ui::ComboBox& CBox(int loop, int column) const;
    ui::Label& rowCaption(int loop) const;
    ui::Label& columnCaption(int column) const;

    ui::Button BUTT_C1;

    // Showing the page clears the traffic log to "TX :" and "RX :"; it sends nothing.
    void TeTabSheet1Show(ui::Object& sender);

private:
    link::Link& link_;
    std::array<std::unique_ptr<ui::Label>, AttributeCount> columnCaptions_;
    std::array<std::unique_ptr<ui::Label>, LoopCount> rowCaptions_;
    std::array<std::unique_ptr<ui::ComboBox>, LoopCount * AttributeCount> boxes_;
};

} // namespace tarem::config
