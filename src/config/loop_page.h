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
    // The eight block reads are operation codes 80..87 and request kinds 80..87, in
    // register order.
    static constexpr std::uint8_t FirstBlockKind = 80;
    static constexpr std::uint8_t LastBlockKind = 87;

    // Builds the page, attaches its handlers and registers the read's steps, decoders and
    // end with the link.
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
    void BUTT_C1Click(ui::Object& sender);
    // The one change handler of the 128 lists: writes the changed attribute's register.
    void MyCBoxChange(ui::Object& sender);
    // The answer to the block read of kind 80..87.
    std::uint8_t DecodeLoopAttributes(std::uint8_t requestKind, const link::Answer& answer);
    // The sequencer's step of code 80..87.
    void ReadBlockStep(std::uint8_t code);

private:
    void attachHandlers();

    ui::WindowFrame& frame_;
    link::Link& link_;
    std::array<std::unique_ptr<ui::Label>, AttributeCount> columnCaptions_;
    std::array<std::unique_ptr<ui::Label>, LoopCount> rowCaptions_;
    std::array<std::unique_ptr<ui::ComboBox>, LoopCount * AttributeCount> boxes_;
};

} // namespace tarem::config
