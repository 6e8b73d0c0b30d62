#pragma once

#include <QApplication>

namespace tarem::qt {

// The application object: an exception that escapes a handler is reported on standard
// error and the event is dropped, instead of ending the program.
class Application final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tarem::qt
