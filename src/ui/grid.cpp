/*
 * Stores a grid's cells row by row in one vector and checks each access against the column and row
 * counts, throwing std::out_of_range outside them.
 */
#include "ui/grid.h"

#include <stdexcept>

namespace tarem::ui {

// Cells start empty and every column starts 64 wide.
Grid::Grid(std::string name, Control* parent, int columns, int rows)
    : Control(std::move(name), parent), columns_(columns), rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows)),
      widths_(static_cast<std::size_t>(columns), 64) {}

const std::string& Grid::cell(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
        throw std::out_of_range("grid cell out of range");
    }
    // Row-major: in a 3-column grid, cell(1, 2) is index 2 * 3 + 1 = 7.
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void Grid::setCell(int column, int row, std::string text) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
        throw std::out_of_range("grid cell out of range");
    }
    auto& cell = cells_[static_cast<std::size_t>(row * columns_ + column)];
    // Notifies only when the text differs.
    if (cell != text) {
        cell = std::move(text);
        notify();
    }
}

} // namespace tarem::ui
