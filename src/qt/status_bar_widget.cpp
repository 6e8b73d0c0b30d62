/*
 * Maps the status bar model's panels onto a row of sunken labels, which are created on demand and
 * then reused. setPanels only ever adds labels. When fewer panels come than there are labels, the
 * surplus labels are hidden rather than deleted, so panelText still returns their old text.
 */
#include "qt/status_bar_widget.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tarem::qt {

Qt::Alignment ToQtAlignment(ui::Align align) {
    switch (align) {
    case ui::Align::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ui::Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ui::Align::Left:
        break;
    }
    // Left, and any value the switch does not name, falls through to left alignment.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

StatusBarWidget::StatusBarWidget(QWidget* parent) : QFrame(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
}

void StatusBarWidget::setPanels(const std::vector<ui::StatusPanel>& panels) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Grows the label list to the panel count. Example: with 3 labels and 5 panels, two new labels
    // are appended to the row.
    while (labels_.size() < panels.size()) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        labels_.push_back(label);
        row->addWidget(label);
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_[i];
        label->setVisible(i < panels.size());
        if (i >= panels.size()) {
            continue;
        }
        const bool last = i + 1 == panels.size();
        label->setText(QString::fromStdString(panels[i].text));
        label->setAlignment(ToQtAlignment(panels[i].alignment));
        if (last) {
            // The last panel drops any fixed width an earlier call gave it as a non-last panel.
            // Stretch 1 lets it take the rest of the row.
            label->setMinimumWidth(0);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            row->setStretchFactor(label, 1);
        } else {
            // A text longer than its panel widens the panel rather than being cut.
            label->setFixedWidth(std::max(panels[i].width, label->sizeHint().width()));
            row->setStretchFactor(label, 0);
        }
    }
}

QString StatusBarWidget::panelText(std::size_t i) const {
    return i < labels_.size() ? labels_[i]->text() : QString();
}

} // namespace tarem::qt
