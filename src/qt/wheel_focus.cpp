#include "qt/wheel_focus.h"

#include <QEvent>
#include <QWidget>

namespace tarem::qt {

namespace {

class WheelOnlyWithFocus final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Handled here but not accepted: Qt then offers the wheel to the parent.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TakeWheelOnlyWithFocus(QWidget& widget) {
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.installEventFilter(new WheelOnlyWithFocus(&widget));
}

} // namespace tarem::qt
