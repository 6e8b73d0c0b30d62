#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>

namespace tarem::qt {

// A spin box that reports the Enter key and limits the length of what is typed.
class SpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    std::function<void()> onEnter;

    // 0 for no limit.
    void setMaxLength(int n) { lineEdit()->setMaxLength(n > 0 ? n : 32767); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QSpinBox::keyPressEvent(event);
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) {
            onEnter();
        }
    }
};

} // namespace tarem::qt
