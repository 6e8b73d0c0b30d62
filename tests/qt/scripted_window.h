#pragma once

#include "app/tform1.h"
#include "qt/main_window.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_port.h"
#include "ui/virtual_event_loop.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace tarem::test {

// The window as tarem-service builds it, over the window model on a scripted port, in
// virtual time, with scripted dialogs, files in memory and the test's port list.
struct ScriptedWindow {
    // A widget of the window by its model control's name.
    template <class W> W* widget(const std::string& name) {
        W* w = window.content()->findChild<W*>(QString::fromStdString(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    ui::VirtualEventLoop loop;
    ScriptedPort port;
    ui::FixedClock clock;
    ScriptedDialogs dialogs;
    MemoryFiles files;
    FixedPortLister lister;
    app::TForm1 form{loop, port, app::Services{clock, dialogs, files, lister}};
    qt::MainWindow window{form};
};

} // namespace tarem::test
