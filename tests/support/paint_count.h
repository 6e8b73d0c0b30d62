#pragma once

#include <QEvent>
#include <QObject>

namespace tarem::test {

// Counts the paint events of the widgets it is installed on.
class PaintCount final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace tarem::test
