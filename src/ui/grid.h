#pragma once

#include "ui/control.h"

namespace tarem::ui {

// A text grid addressed as cell(column, row).
class Grid final : public Control {
public:
    Grid(std::string name, Control* parent, int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const std::string& cell(int column, int row) const;
    void setCell(int column, int row, std::string text);
    int fixedColumns() const { return fixedColumns_; }
    int fixedRows() const { return fixedRows_; }
    void setFixed(int columns, int rows) {
        fixedColumns_ = columns;
        fixedRows_ = rows;
        notify();
    }
    // A click selects the whole row instead of one cell; fixed cells are never selected.
    bool rowSelect() const { return rowSelect_; }
    void setRowSelect(bool rowSelect) {
        rowSelect_ = rowSelect;
        notify();
    }
    int columnWidth(int column) const { return widths_.at(static_cast<std::size_t>(column)); }
    void setColumnWidth(int column, int width) {
        widths_.at(static_cast<std::size_t>(column)) = width;
        notify();
    }

private:
    int columns_;
    int rows_;
    int fixedColumns_ = 0;
    int fixedRows_ = 0;
    bool rowSelect_ = false;
    std::vector<std::string> cells_;
    std::vector<int> widths_;
};

} // namespace tarem::ui
