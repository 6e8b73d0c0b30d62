#pragma once

#include "ui/services.h"

#include <QPointer>
#include <QWidget>

namespace tarem::qt {

// The warning and file dialogs, modal over the given window.
class QtDialogs final : public ui::Dialogs {
public:
    void setParent(QWidget* parent) { parent_ = parent; }

    bool askYesNo(const std::string& text) override;
    std::optional<std::string> openFile(const ui::FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const ui::FileDialogRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace tarem::qt
