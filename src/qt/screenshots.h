#pragma once

#include "app/tform1.h"
#include "qt/main_window.h"

#include <QString>

#include <functional>
#include <string>

namespace tarem::qt {

// Waits, running the event loop, until the condition holds or the time is up; returns
// whether it holds.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// No exchange is awaited and no operation runs.

// Shows every page in turn, lets its show action finish, and saves the window as
// DIR/<n>-<page name>.png (n from 1, in tab order). With a panel on the line, the status
// is read once first so the pages show live values. Returns false, with the reason in
// error, when a file cannot be written.
bool SaveScreenshots(MainWindow& window, app::TForm1& form, const QString& dir, bool readStatus,
                     std::string& error);

} // namespace tarem::qt
