#pragma once

#include "ui/status_bar.h"

#include <QFrame>

#include <vector>

class QLabel;

namespace tarem::qt {

// A row of sunken text panels of the given widths; the last one takes the rest of the row.
class StatusBarWidget final : public QFrame {
public:
    explicit StatusBarWidget(QWidget* parent);

    void setPanels(const std::vector<ui::StatusPanel>& panels);
    // The text shown in panel i, for views and tests.
    QString panelText(std::size_t i) const;

private:
    std::vector<QLabel*> labels_;
};

// Qt's alignment for the model's.
Qt::Alignment ToQtAlignment(ui::Align align);

} // namespace tarem::qt
