/*
 * Checks FormCreate and the window handlers around it, using a test::Window with a simulated line,
 * event loop and port lister. The first test compares the start state after creation: status bar
 * panels, address 247, 9600 baud, the 150ms delay, grid labels, the active page and the log
 * headers. It also checks that creation sends no request. The other tests cover the fit to the
 * screen height, the port menu being rebuilt on each menu bar press, and the log being reset with
 * no traffic when the loop or archive page is shown.
 */
#include "window_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FormCreate, BringsTheWindowToItsStartStateWithoutSendingAnything) {
    test::Window w;
    // The ports are listed out of order; the checks below expect COM1 on both the status bar and
    // the simulated line, not the first-listed COM3.
    w.lister.ports = std::vector<std::string>{"COM3", "COM1"};
    app::TForm1& f = w.form;
    // Checked before FormCreate, so the grid labels asserted further down can only come from it.
    ASSERT_EQ(f.status.StatusGrid_A.cell(0, 1), "") << "building the window fills nothing";
    f.FormCreate(1080);

    struct Panel {
        const char* text;
        int width;
    };
    const Panel panels[] = {
        {"COM1", 50}, {"BaudRate = 9600", 100}, {"DEVICE : A = 247; Baud = 9600", 350}, {"", 1000}};
    ASSERT_EQ(f.frame.StatusBar1.panels().size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.frame.StatusBar1.panelText(i), panels[i].text) << i;
        EXPECT_EQ(f.frame.StatusBar1.panels()[i].width, panels[i].width) << i;
    }
    EXPECT_EQ(f.connection.TeLabel5.caption(), "АДРЕС ПРИБОРА - 247");
    EXPECT_EQ(f.connection.TeSpinEdit1.value(), 247);
    EXPECT_EQ(f.connection.TeSpinEdit2.value(), 247);
    EXPECT_EQ(f.link.state.DeviceAddress, 247);
    // Index 3 is the fourth of the eight baud items and matches the 9600 shown in the panels and
    // set on the line.
    EXPECT_EQ(f.link.state.BaudIndex, 3);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(f.frame.baudItems()[i]->checked(), i == 3) << "only BR_9600";
    }
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(f.frame.delayItems()[i]->checked(), i == 1) << "only \"150ms\"";
    }
    EXPECT_EQ(w.line.baudRate(), 9600U);
    EXPECT_EQ(w.line.portName(), "COM1");

    EXPECT_EQ(f.status.StatusGrid_A.cell(0, 1), " ШС1");
    EXPECT_EQ(f.status.StatusGrid_B.cell(0, 8), " ШС16");
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(f.calibration.ADC1_Grid.cell(0, row), "ШС" + std::to_string(row + 1));
        EXPECT_EQ(f.calibration.ADC2_Grid.cell(0, row), "ШС" + std::to_string(row + 9));
        EXPECT_EQ(f.calibration.ADC1_Grid.cell(1, row), "");
    }

    EXPECT_EQ(f.frame.TePageControl1.activePage(), &f.frame.TeTabSheet3);
    EXPECT_THAT(f.frame.TeMemo1.lines(), ElementsAre("TX :", "RX :"));
    EXPECT_EQ(f.link.state.OperationMode, 0);
    // Ten simulated seconds pass with no request on the line, so creating the window starts no
    // polling or other exchange.
    w.loop.advance(10000);
    EXPECT_THAT(w.line.requests(), IsEmpty());
}

TEST(FormCreate, ALowScreenMakesTheWindowScroll) {
    struct Case {
        int screenHeight;
        int frameHeight; // title bar, borders and menu bar around the 710-pixel client area
        bool scrollable;
        int height;
        int width;
    };
    // The window wants 710 plus frameHeight and gets at most screenHeight minus 25; when that cuts
    // it, it scrolls and gains 17 pixels of width. With a 52 frame on a 768 screen, 762 is wanted
    // and 743 allowed, so it scrolls; a 787 screen allows exactly 762.
    const Case cases[] = {
        {700, 0, true, 675, 866 + 17},
        {734, 0, true, 709, 866 + 17},
        {735, 0, false, 710, 866},
        {1080, 0, false, 710, 866},
        // A 768-pixel laptop screen: the client area alone would fit, the whole window not.
        {768, 52, true, 743, 866 + 17},
        {787, 52, false, 762, 866},
        {786, 52, true, 761, 866 + 17},
        {600, 52, true, 575, 866 + 17},
    };
    for (const Case& c : cases) {
        test::Window w;
        w.form.frameHeight = c.frameHeight;
        w.form.FormCreate(c.screenHeight);
        EXPECT_EQ(w.form.scrollable(), c.scrollable) << c.screenHeight;
        EXPECT_EQ(w.form.windowHeight(), c.height) << c.screenHeight;
        EXPECT_EQ(w.form.windowWidth(), c.width) << c.screenHeight;
    }
}

// With frame 60 the 768 screen allows 743 against 770 wanted; refitting with frame 20 wants 730,
// which fits, so the scrolling and the extra width go away.
TEST(FormCreate, FittingAgainWithTheRealFrameUndoesAnEarlierFit) {
    test::Window w;
    w.form.frameHeight = 60;
    w.form.FormCreate(768);
    ASSERT_TRUE(w.form.scrollable());
    w.form.frameHeight = 20;
    w.form.FitToScreen(768);
    EXPECT_FALSE(w.form.scrollable());
    EXPECT_EQ(w.form.windowHeight(), 730);
    EXPECT_EQ(w.form.windowWidth(), 866);
}

TEST(FormCreate, EachPressOnTheMenuBarRebuildsThePortList) {
    test::Window w;
    w.lister.ports = std::vector<std::string>{"COM1"};
    w.form.FormCreate(1080);
    w.lister.ports->push_back("COM5");
    // Pressed twice, so a rebuild that appended instead of replacing would show each port more
    // than once.
    w.form.TeMenuBar1MouseDown();
    w.form.TeMenuBar1MouseDown();
    std::vector<std::string> captions;
    for (const ui::MenuItem* item : w.form.frame.PORT1.items()) {
        captions.push_back(item->caption());
    }
    EXPECT_THAT(captions, ElementsAre("COM1", "COM5"));
}

TEST(FormCreate, ShowingTheLoopOrArchivePageOnlyResetsTheLog) {
    for (const char* page : {"TeTabSheet1", "TeTabSheet5"}) {
        test::Window w;
        w.form.FormCreate(1080);
        // A status read first fills the log, so the reset to the two header lines can be seen.
        w.form.status.BUTT_A1.click();
        w.loop.advance(2000);
        ASSERT_EQ(w.form.frame.TeMemo1.lines().back(), "   : ОК.");
        // Cleared so the later check counts only what selecting the page sends.
        w.line.clearRequests();

        auto* sheet = dynamic_cast<ui::TabSheet*>(w.form.frame.Form1.find(page));
        ASSERT_NE(sheet, nullptr);
        w.form.frame.TePageControl1.selectPage(*sheet);
        EXPECT_THAT(w.form.frame.TeMemo1.lines(), ElementsAre("TX :", "RX :"));
        w.loop.advance(2000);
        EXPECT_THAT(w.line.requests(), IsEmpty());
    }
}
