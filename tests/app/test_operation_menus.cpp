#include "support/packed_image.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;

namespace {

bool idle(test::Window& w) {
    return w.form.link.Idle();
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

// The model preset and the factory reset leave the window usable; the matrix read and the
// search, clicked while either runs (its answer awaited or between its two writes), never
// take its place: the register it was about to write is written, and neither starts.
TEST(OperationMenus, NoOperationCutsShortTheModelPresetOrTheFactoryReset) {
    struct Case {
        const char* what;
        bool factoryReset;
        bool search;
        bool betweenWrites; // else while the unlock's answer is awaited
    };
    for (const Case c : {Case{"preset, matrix read, answer awaited", false, false, false},
                         Case{"preset, search, between the writes", false, true, true},
                         Case{"reset, matrix read, between the writes", true, false, true},
                         Case{"reset, search, answer awaited", true, true, false}}) {
        SCOPED_TRACE(c.what);
        test::Window w;
        app::TForm1& f = w.form;
        f.FormCreate(1080);
        if (c.factoryReset) {
            f.parameters.BUTT_A3.click();
        } else {
            f.frame.TePageControl1.selectPage(f.frame.TeTabSheet6);
            ASSERT_TRUE(w.loop.advanceUntil([&] { return idle(w); }, 5000));
            w.line.clearRequests();
            f.calibration.RB_D1.click();
        }
        ASSERT_TRUE(
            w.loop.advanceUntil([&] { return !w.line.requests().empty(); }, 1000)); // the unlock
        if (c.betweenWrites) {
            ASSERT_TRUE(w.loop.advanceUntil([&] { return !f.link.Timer_Rx.running(); }, 5000));
            ASSERT_NE(f.link.state.OperationMode, 0);
        }
        if (c.search) {
            f.frame.CustomItem5.click();
        } else {
            f.aspt.TeButton2.click();
        }
        ASSERT_TRUE(w.loop.advanceUntil([&] { return idle(w); }, 60'000));
        w.loop.advance(1000);
        const auto& r = w.line.requests();
        ASSERT_EQ(r.size(), 2U) << "the two writes, nothing else";
        EXPECT_EQ(r[1].bytes[1], 0x06);
        EXPECT_EQ(r[1].bytes[3], c.factoryReset ? 132 : 0) << "the second write's register";
        if (!c.factoryReset) {
            EXPECT_EQ(w.panel.reg(0), 23);
        }
        EXPECT_EQ(f.frame.CustomItem5.caption(), "Start");
    }
}

// The upgrade and the search share one progress bar: a search after an upgrade shows the
// addresses 1 to 247 on it, not the upgrade's steps.
TEST(OperationMenus, ASearchAfterAnUpgradeShowsTheAddressesOnTheSharedBar) {
    test::Window w;
    app::TForm1& f = w.form;
    f.FormCreate(1080);
    w.panel.enterBootloader();
    w.files.files["/fw.hex"] = test::PackedImage(64);
    w.dialogs.chosenFiles.emplace_back("/fw.hex");
    f.frame.CustomItem13.click();
    ASSERT_TRUE(w.loop.advanceUntil([&] { return idle(w); }, 60'000));
    ASSERT_EQ(f.frame.TeMemo1.lines().at(1), "   : OK.");
    ASSERT_NE(f.frame.TeProgressBar1.maximum(), 247);

    f.frame.CustomItem5.click();
    ASSERT_TRUE(w.loop.advanceUntil([&] { return f.link.state.DeviceAddress == 3; }, 5000));
    EXPECT_EQ(f.frame.TeProgressBar1.minimum(), 1);
    EXPECT_EQ(f.frame.TeProgressBar1.maximum(), 247);
    EXPECT_EQ(f.frame.TeProgressBar1.position(), 3);
}
