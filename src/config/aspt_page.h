#pragma once

#include "link/link.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/toggles.h"
#include "ui/window_frame.h"

#include <array>
#include <cstdint>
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

    // Operation codes and request kinds of the read (two blocks) and of the write
    // (sixteen loop masks, then the group mask).
    static constexpr std::uint8_t MatrixKind = 89;
    static constexpr std::uint8_t GroupKind = 90;
    static constexpr std::uint8_t FirstWrite = 144;
    static constexpr std::uint8_t GroupWrite = 160;

    // Builds the page, attaches its handlers and registers the read's and the write's
    // steps, decoders and ends with the link.
    AsptPage(ui::WindowFrame& frame, link::Link& link);
    AsptPage(const AsptPage&) = delete;
    AsptPage& operator=(const AsptPage&) = delete;

    ui::GroupBox MatrixGroup;
    ui::Button TeButton2; // "&ЗАПРОС ПАРАМЕТРОВ"
    ui::Button TeButton1; // "&ЗАПИСЬ ПАРАМЕТРОВ"

    // The box of column 1..17 and output 1..16.
    ui::CheckBox& CB_X(int column, int output) const;

    // Handlers.
    void TeTabSheet4Show(ui::Object& sender);
    void TeButton2Click(ui::Object& sender);
    void TeButton1Click(ui::Object& sender);
    std::uint8_t DecodeAsptMatrix(const link::Answer& answer);
    std::uint8_t DecodeAsptGroup(const link::Answer& answer);
    // The sequencer's steps.
    void ReadMatrixStep();
    void ReadGroupStep();
    void WriteStep(std::uint8_t code);

private:
    void attachHandlers();
    void startRead();
    // Ticks the boxes of a column from a 16-bit mask, bit a - 1 for output a.
    void showMask(int column, std::uint16_t mask);

    ui::WindowFrame& frame_;
    link::Link& link_;
    std::array<std::unique_ptr<ui::CheckBox>, Columns * Outputs> boxes_;
    std::vector<std::unique_ptr<ui::Label>> captions_;
};

} // namespace tarem::config
