#pragma once

// The views of each kind of control, made by MakeView.

#include "qt/control_view.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/grid.h"
#include "ui/memo.h"
#include "ui/page_control.h"
#include "ui/status_bar.h"
#include "ui/toggles.h"

#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace tarem::qt {

class BackdropLabel;
class LogView;
class SpinBox;
class StatusBarWidget;

class LabelView final : public ControlView {
public:
    LabelView(ui::Label& label, QWidget* parent);

private:
    void syncFrame() override;
    void syncContent() override;
    BackdropLabel* label_;
};

class GroupBoxView final : public ControlView {
public:
    GroupBoxView(ui::GroupBox& group, QWidget* parent);

private:
    void syncContent() override;
    QGroupBox* box_;
};

class ButtonView final : public ControlView {
public:
    ButtonView(ui::Button& button, QWidget* parent);

private:
    void syncContent() override;
    ui::Button& model_;
    QPushButton* button_;
};

class CheckBoxView final : public ControlView {
public:
    CheckBoxView(ui::CheckBox& box, QWidget* parent);

private:
    void syncContent() override;
    ui::CheckBox& model_;
    QCheckBox* box_;
};

class RadioButtonView final : public ControlView {
public:
    RadioButtonView(ui::RadioButton& radio, QWidget* parent);

private:
    void syncContent() override;
    ui::RadioButton& model_;
    QRadioButton* radio_;
};

class ComboBoxView final : public ControlView {
public:
    ComboBoxView(ui::ComboBox& combo, QWidget* parent);

private:
    void syncContent() override;
    ui::ComboBox& model_;
    QComboBox* combo_;
    std::vector<std::string> shownItems_;
};

class SpinEditView final : public ControlView {
public:
    SpinEditView(ui::SpinEdit& spin, QWidget* parent);

private:
    void syncContent() override;
    ui::SpinEdit& model_;
    SpinBox* spin_;
};

class GridView final : public ControlView {
public:
    GridView(ui::Grid& grid, QWidget* parent);

private:
    void syncContent() override;
    ui::Grid& model_;
    QTableWidget* table_;
    std::pair<int, int> shownFixed_{-1, -1};
};

class MemoView final : public ControlView {
public:
    MemoView(ui::Memo& memo, QWidget* parent);

private:
    void syncContent() override;
    ui::Memo& model_;
    LogView* log_;
};

class ProgressBarView final : public ControlView {
public:
    ProgressBarView(ui::ProgressBar& bar, QWidget* parent);

private:
    void syncContent() override;
    ui::ProgressBar& model_;
    QProgressBar* bar_;
};

class StatusBarView final : public ControlView {
public:
    StatusBarView(ui::StatusBar& bar, QWidget* parent);

private:
    void syncContent() override;
    ui::StatusBar& model_;
    StatusBarWidget* bar_;
};

// The page control: one tab per page, the tab's caption, visibility and enabled state
// follow the page, the shown tab follows the model's shown page.
class PageControlView final : public ControlView {
public:
    PageControlView(ui::PageControl& pages, QWidget* parent);
    QWidget* childParent(ui::Control& child) override;

private:
    void syncContent() override;
    // Shows the next (1) or the previous (-1) page the user can choose.
    void showNeighbour(int step);
    ui::PageControl& model_;
    QTabWidget* tabs_;
    std::map<const ui::Control*, QWidget*> pageWidgets_;
};

// A page of a page control: the page widget its page control made; its tab is the page
// control's to show.
class TabSheetView final : public ControlView {
public:
    TabSheetView(ui::TabSheet& sheet, QWidget* pageWidget) : ControlView(sheet, pageWidget) {}

private:
    void syncFrame() override {}
};

} // namespace tarem::qt
