#include "window_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;

namespace {

bool idle(test::Window& w) {
    return w.form.link.state.OperationMode == link::mode::Idle && !w.form.link.Timer_Rx.running();
}

} // namespace

// A status command deferred during polling waits for the poll's answer, which never
// comes; the user stops polling and starts the search meanwhile. The command, refused by the
// search, must not take the place of the search's next step: the scan goes on and ends.
TEST(OperationMenus, ASearchStartedWhileACommandWaitsForItsReplayRunsToItsEnd) {
    test::Window w;
    app::TForm1& f = w.form;
    f.FormCreate(1080);
    w.line.queueFault(sim::SimulatedLine::Fault::NoAnswer); // no late poll answer comes
    f.status.CB_X0.click();
    f.status.BUTT_A1.click();
    ASSERT_TRUE(w.loop.advanceUntil([&] { return f.link.Timer_Rx.running(); }, 1000));
    f.status.BUTT_A7.click();
    ASSERT_EQ(f.link.state.ActionDeferred, 1);
    f.status.BUTT_A1.click(); // stop polling
    ASSERT_TRUE(f.frame.CustomItem5.effectivelyEnabled());
    w.line.clearRequests();
    f.frame.CustomItem5.click();

    ASSERT_TRUE(w.loop.advanceUntil([&] { return idle(w); }, 60'000));
    EXPECT_EQ(f.link.state.DeviceAddress, 247);
    EXPECT_EQ(f.frame.CustomItem5.caption(), "Start");
    EXPECT_TRUE(f.frame.TePageControl1.enabled());
    EXPECT_EQ(f.frame.TeMemo1.lines().end()[-2],
              "   : ОБНАРУЖЕН ПРИБОР <ТАРЕМ-16И V2> ПО АДРЕСУ 247");
    for (const auto& r : w.line.requests()) {
        ASSERT_EQ(r.bytes[1], 0x03) << "the dropped command is not sent later";
    }
}

// The menus of the two operations are those the window's user reaches.
TEST(OperationMenus, SearchAndUpgradeAreWiredIntoTheWindow) {
    test::Window w;
    app::TForm1& f = w.form;
    f.FormCreate(1080);
    int focus = 0;
    f.focusMenuBar = [&] { ++focus; };
    w.panel.setAddress(9);
    f.frame.CustomItem11.click();
    EXPECT_EQ(f.link.state.SearchDelay, 300);
    f.frame.CustomItem5.click();
    ASSERT_TRUE(w.loop.advanceUntil([&] { return idle(w); }, 60'000));
    EXPECT_EQ(f.connection.TeSpinEdit1.value(), 9);
    EXPECT_EQ(f.connection.TeLabel5.caption(), "АДРЕС ПРИБОРА - 009");
    EXPECT_EQ(focus, 1);

    w.dialogs.chosenFiles.emplace_back("/none.hex");
    f.frame.CustomItem13.click();
    ASSERT_EQ(w.dialogs.fileRequests.size(), 1U);
    EXPECT_EQ(w.dialogs.fileRequests[0].title, "    OPEN");
    EXPECT_EQ(f.frame.TeMemo1.lines().back(), "   : ERROR - No such file or directory.");
}
