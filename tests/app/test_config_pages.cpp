#include "window_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;

namespace {

struct ConfigWindow : test::Window {
    ConfigWindow() { form.FormCreate(1080); }

    bool settle() {
        return loop.advanceUntil([this] { return form.link.Idle(); }, 20000);
    }
    // The user's choice of a page, back and forth.
    void visit(ui::TabSheet& page) {
        form.frame.TePageControl1.selectPage(form.frame.TeTabSheet3);
        form.frame.TePageControl1.selectPage(page);
    }
    std::size_t writes() const {
        std::size_t n = 0;
        for (const auto& r : line.requests()) {
            n += r.bytes[1] == 6 || r.bytes[1] == 0x10 ? 1 : 0;
        }
        return n;
    }
};

} // namespace

// Each page reads the panel when it is shown (the loop page on its button), each change
// reaches the panel's registers, and reading again shows what was written; nothing a
// decoder sets is ever written back.
TEST(ConfigPages, EveryChangeReachesThePanelAndReadsBack) {
    ConfigWindow w;
    auto& f = w.form;
    w.panel.setReg(386, 1);
    w.panel.setReg(258, 6);
    w.panel.setReg(403, 0x0101);
    w.panel.setModel(23);

    w.visit(f.frame.TeTabSheet2);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(f.parameters.RB_C1.checked());
    w.visit(f.frame.TeTabSheet1);
    f.loops.BUTT_C1.click();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(f.loops.CBox(3, 0).itemIndex(), 6);
    w.visit(f.frame.TeTabSheet4);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(f.aspt.CB_X(4, 9).checked());
    w.visit(f.frame.TeTabSheet6);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(f.calibration.RB_D1.checked());
    EXPECT_EQ(w.writes(), 0U) << "reading writes nothing back";

    w.visit(f.frame.TeTabSheet2);
    ASSERT_TRUE(w.settle());
    f.parameters.RB_C11.click();
    f.parameters.CB_D0.click();
    ASSERT_TRUE(w.settle());
    w.visit(f.frame.TeTabSheet1);
    f.loops.CBox(3, 0).setItemIndex(2);
    ASSERT_TRUE(w.settle());
    w.visit(f.frame.TeTabSheet4);
    ASSERT_TRUE(w.settle());
    f.aspt.CB_X(4, 9).click();
    f.aspt.CB_X(17, 5).click();
    f.aspt.TeButton1.click();
    ASSERT_TRUE(w.settle());
    w.visit(f.frame.TeTabSheet6);
    ASSERT_TRUE(w.settle());
    f.calibration.RB_D0.click();
    ASSERT_TRUE(w.settle());

    EXPECT_EQ(w.panel.reg(386), 4);
    EXPECT_EQ(w.panel.reg(394), 1);
    EXPECT_EQ(w.panel.reg(258), 2);
    EXPECT_EQ(w.panel.reg(403), 0x0001);
    EXPECT_EQ(w.panel.reg(397), 0x0010);
    EXPECT_EQ(w.panel.reg(0), 22);
    EXPECT_EQ(w.writes(), 2U + 1U + 17U + 2U);

    // A second window on the same panel reads back every change.
    ConfigWindow again;
    again.panel = w.panel;
    auto& g = again.form;
    again.visit(g.frame.TeTabSheet2);
    ASSERT_TRUE(again.settle());
    EXPECT_TRUE(g.parameters.RB_C11.checked());
    EXPECT_TRUE(g.parameters.CB_D0.checked());
    again.visit(g.frame.TeTabSheet1);
    g.loops.BUTT_C1.click();
    ASSERT_TRUE(again.settle());
    EXPECT_EQ(g.loops.CBox(3, 0).text(), "АКТИВ");
    again.visit(g.frame.TeTabSheet4);
    ASSERT_TRUE(again.settle());
    EXPECT_FALSE(g.aspt.CB_X(4, 9).checked());
    EXPECT_TRUE(g.aspt.CB_X(4, 1).checked());
    EXPECT_TRUE(g.aspt.CB_X(17, 5).checked());
    again.visit(g.frame.TeTabSheet6);
    ASSERT_TRUE(again.settle());
    EXPECT_TRUE(g.calibration.RB_D0.checked());
    EXPECT_EQ(again.writes(), 0U);
}

// A port that fails at a step of an operation ends it, and the window is usable again.
TEST(ConfigPages, APortFailureDuringAnOperationRestoresTheWindow) {
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ConfigWindow w;
        auto& f = w.form;
        w.visit(page == 0 ? f.frame.TeTabSheet1 : f.frame.TeTabSheet4);
        if (page == 0) {
            f.loops.BUTT_C1.click();
        }
        ASSERT_TRUE(w.loop.advanceUntil([&] { return w.line.requests().size() >= 1; }, 5000));
        EXPECT_FALSE(f.frame.TePageControl1.enabled());
        w.line.setFailOpen(true);
        ASSERT_TRUE(w.settle());
        EXPECT_TRUE(f.frame.TePageControl1.enabled());
        EXPECT_TRUE(f.frame.CustomItem2.enabled());
        EXPECT_TRUE(f.frame.CustomItem4.enabled());
        EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);
    }
}
