// Views of the controls that show text or progress: labels, group boxes, memos, grids,
// progress bars and the status bar.

#include "qt/backdrop_label.h"
#include "qt/captions.h"
#include "qt/control_views.h"
#include "qt/fonts.h"
#include "qt/log_view.h"
#include "qt/status_bar_widget.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include <algorithm>

namespace tarem::qt {

// The widget is created here and handed to ControlView. label_ keeps it typed by downcasting
// widget(), which relies on widget() returning the widget just passed.
LabelView::LabelView(ui::Label& label, QWidget* parent)
    : ControlView(label, new BackdropLabel(parent)), label_(static_cast<BackdropLabel*>(widget())) {
}

void LabelView::syncFrame() {
    // The base frame sync runs first, so the widening below is applied after it and is not undone
    // by it.
    ControlView::syncFrame();
    // A left-aligned caption longer than its box grows to the right, as an auto-sized
    // label does, instead of being cut.
    if (control().alignment() == ui::Align::Left) {
        // The box only ever widens; a caption shorter than the box leaves its width as it is.
        // Example: a 120 px box whose text needs 150 px becomes 150 px wide, still anchored at its
        // left edge.
        const int needed = label_->sizeHint().width();
        if (needed > label_->width()) {
            label_->resize(needed, label_->height());
        }
    }
}

void LabelView::syncContent() {
    // The caption goes through PlainCaption here, while a group box title is passed to Qt
    // unchanged.
    label_->changeText(QString::fromStdString(PlainCaption(control().caption())));
    label_->setAlignment(ToQtAlignment(control().alignment()));
}

GroupBoxView::GroupBoxView(ui::GroupBox& group, QWidget* parent)
    : ControlView(group, new QGroupBox(parent)), box_(static_cast<QGroupBox*>(widget())) {}

void GroupBoxView::syncContent() {
    box_->setTitle(QString::fromStdString(control().caption()));
}

MemoView::MemoView(ui::Memo& memo, QWidget* parent)
    : ControlView(memo, new LogView(parent)), model_(memo), log_(static_cast<LogView*>(widget())) {
    // The font is set once, at construction; syncContent changes only the lines and the colour.
    log_->setFont(LogFont());
}

void MemoView::syncContent() {
    log_->setLines(model_.lines());
    const ui::Rgb c = model_.color();
    log_->setTextColor(QColor(c.r, c.g, c.b));
}

GridView::GridView(ui::Grid& grid, QWidget* parent)
    : ControlView(grid, new QTableWidget(parent)), model_(grid),
      table_(static_cast<QTableWidget*>(widget())) {
    // The headers are hidden because the model's fixed rows and columns serve as the titles.
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // The table is read-only: cells change only through syncContent.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
}

void GridView::syncContent() {
    const int columns = model_.columns();
    const int rows = model_.rows();
    // Resizing only on a change keeps the existing items. Resetting shownFixed_ forces the
    // fixed-cell styling below to be applied to any new cells.
    if (table_->columnCount() != columns || table_->rowCount() != rows) {
        table_->setColumnCount(columns);
        table_->setRowCount(rows);
        shownFixed_ = {-1, -1};
    }
    // Rows share the height evenly when they fit, else the grid scrolls.
    const int frame = 2 * table_->frameWidth();
    const int rowHeight =
        rows > 0 ? std::clamp((model_.geometry().height - frame) / rows, 18, 24) : 24;
    // Lowering the minimum section size lets the default row height go as low as 18 px, even where
    // the style's own minimum is larger.
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    table_->setSelectionBehavior(model_.rowSelect() ? QAbstractItemView::SelectRows
                                                    : QAbstractItemView::SelectItems);
    const std::pair fixed{model_.fixedColumns(), model_.fixedRows()};
    // Backgrounds and flags are set only when the fixed counts differ from the ones last applied,
    // not on every sync.
    const bool fixedChanged = fixed != shownFixed_;
    shownFixed_ = fixed;
    const QBrush fixedBrush = table_->palette().brush(QPalette::Button);
    for (int c = 0; c < columns; ++c) {
        // Column widths are applied again on every sync.
        table_->setColumnWidth(c, model_.columnWidth(c));
        for (int r = 0; r < rows; ++r) {
            QTableWidgetItem* item = table_->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                table_->setItem(r, c, item);
            }
            if (fixedChanged) {
                // Fixed cells are the grid's titles: shaded like buttons, never selected.
                const bool isFixed = c < fixed.first || r < fixed.second;
                item->setBackground(isFixed ? fixedBrush : QBrush());
                item->setFlags(isFixed ? Qt::ItemIsEnabled
                                       : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            // The model indexes cells column first, while the table's item() takes the row first.
            const QString text = QString::fromStdString(model_.cell(c, r));
            // Text is set only when it differs, so unchanged cells report no change.
            if (item->text() != text) {
                item->setText(text);
            }
        }
    }
}

ProgressBarView::ProgressBarView(ui::ProgressBar& bar, QWidget* parent)
    : ControlView(bar, new QProgressBar(parent)), model_(bar),
      bar_(static_cast<QProgressBar*>(widget())) {
    // No percentage text is shown; only the bar itself shows progress.
    bar_->setTextVisible(false);
}

void ProgressBarView::syncContent() {
    // The range is set before the value, so a position that is valid only in the new range is
    // accepted.
    bar_->setRange(model_.minimum(), model_.maximum());
    bar_->setValue(model_.position());
}

StatusBarView::StatusBarView(ui::StatusBar& bar, QWidget* parent)
    : ControlView(bar, new StatusBarWidget(parent)), model_(bar),
      bar_(static_cast<StatusBarWidget*>(widget())) {}

void StatusBarView::syncContent() {
    // The panels are passed on every sync; StatusBarWidget reuses its labels rather than building
    // new ones.
    bar_->setPanels(model_.panels());
}

} // namespace tarem::qt
