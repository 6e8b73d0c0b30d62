/*
 * Drives the status page's command buttons on a simulated panel and checks the head of each
 * written request and the line that closes its exchange. Each button sends one fixed write. The
 * loop buttons send to a register and value chosen by the checked mode box, with the loop number
 * added to the value. The mode boxes act as a choice of at most one, and with none checked a loop
 * button does nothing. Every command is dropped while another operation mode is set.
 */
#include "status_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;
using test::StatusFixture;
using test::writeHead;

namespace {

TEST(Commands, EachButtonSendsItsWrite) {
    struct Case {
        std::string_view button;
        std::vector<std::uint8_t> frame;
        std::string_view closing;
    };
    // Writes to address 247 end with the OK line. BUTT_A9's write to address 0 gets no answer and
    // ends with the time-out line.
    const std::vector<Case> cases{
        {"BUTT_A7", writeHead(247, 33, 0xAA55), "   : ОК."},
        {"BUTT_A8", writeHead(247, 33, 0xAA01), "   : ОК."},
        {"BUTT_A6", writeHead(247, 32, 0xA55A), "   : ОК."},
        {"BUTT_A9", writeHead(0, 0, 0xA55A), "   : TIME OUT."},
    };
    for (const Case& c : cases) {
        StatusFixture f;
        // find looks the widget up by name, and the reference dynamic_cast throws std::bad_cast if
        // it is not a Button.
        dynamic_cast<ui::Button&>(*f.frame.Form1.find(c.button)).click();
        ASSERT_EQ(f.requests().size(), 1U) << c.button;
        EXPECT_EQ(test::head(f.requests()[0]), c.frame) << c.button;
        ASSERT_TRUE(f.advanceToEnd(1));
        EXPECT_EQ(f.log().back(), c.closing) << c.button;
        // RequestKind returns to 0 once the exchange has ended.
        EXPECT_EQ(f.link.state.RequestKind, 0);
    }
}

TEST(Commands, LoopButtonSendsTheCheckedModesCommand) {
    // CB_Y0 writes register 33 and CB_Y1 writes register 34 with the same value. CB_Y2 writes
    // register 34 with another value.
    const std::vector<std::tuple<std::string_view, std::uint16_t, std::uint16_t>> cases{
        {"CB_Y0", 33, 0xAA6F}, {"CB_Y1", 34, 0xAA6F}, {"CB_Y2", 34, 0x556F}};
    for (const auto& [box, reg, value] : cases) {
        StatusFixture f;
        dynamic_cast<ui::CheckBox&>(*f.frame.Form1.find(box)).setChecked(true);
        f.page.BUTT_X4D.click();
        ASSERT_EQ(f.requests().size(), 1U) << box;
        EXPECT_EQ(test::head(f.requests()[0]), writeHead(247, reg, value)) << box;
        ASSERT_TRUE(f.advanceToEnd(1));
        EXPECT_EQ(f.log().back(), "   : ОК.");
    }
}

// BUTT_X<column><row>: rows A to D hold loops 1-4, 5-8, 9-12 and 13-16.
TEST(Commands, EveryLoopButtonSendsItsLoopNumber) {
    StatusFixture f;
    f.page.CB_Y1.setChecked(true);
    for (char row = 'A'; row <= 'D'; ++row) {
        for (int column = 1; column <= 4; ++column) {
            const std::string name = "BUTT_X" + std::to_string(column) + row;
            // Row C, column 2 gives loop 10, so register 34, the CB_Y1 register, gets the value
            // 0xAA60 + 9 = 0xAA69.
            const int loop = (row - 'A') * 4 + column;
            auto& button = dynamic_cast<ui::Button&>(*f.frame.Form1.find(name));
            EXPECT_EQ(button.caption(), "ШС" + std::to_string(loop));
            // The requests are cleared so each click's request is checked alone. The 1000 ms
            // advance below lets the exchange end before the next click.
            f.line.clearRequests();
            button.click();
            ASSERT_EQ(f.requests().size(), 1U) << name;
            EXPECT_EQ(test::head(f.requests()[0]),
                      writeHead(247, 34, static_cast<std::uint16_t>(0xAA60 + loop - 1)))
                << name;
            f.loop.advance(1000);
        }
    }
}

TEST(Commands, ModeBoxesAreAChoiceOfAtMostOne) {
    StatusFixture f;
    auto& p = f.page;
    auto checks = [&] {
        return std::vector<bool>{p.CB_Y0.checked(), p.CB_Y1.checked(), p.CB_Y2.checked()};
    };
    p.CB_Y1.click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));
    p.CB_Y2.click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    // Clicking a checked box unchecks it, leaving no box checked.
    p.CB_Y2.click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false}));

    const auto logBefore = f.log();
    p.BUTT_X1A.click();
    f.loop.advance(1000);
    // With no mode box checked, the loop button writes neither a request nor a log line.
    EXPECT_TRUE(f.requests().empty());
    EXPECT_EQ(f.log(), logBefore);
}

TEST(Commands, IgnoredWhileAnotherOperationRuns) {
    StatusFixture f;
    f.link.state.OperationMode = 67; // the archive download
    // Every button is ignored while mode 67 is set, and so is starting polling afterwards: no
    // request goes out, the mode stays 67, and BUTT_A1 keeps its idle caption.
    for (ui::Button* b : {&f.page.BUTT_A7, &f.page.BUTT_A8, &f.page.BUTT_A6, &f.frame.BUTT_A9,
                          &f.page.BUTT_X1A, &f.page.BUTT_A1}) {
        b->click();
    }
    f.page.CB_X0.setChecked(true);
    f.page.BUTT_A1.click();
    f.loop.advance(1000);
    EXPECT_TRUE(f.requests().empty());
    EXPECT_EQ(f.mode(), 67);
    EXPECT_EQ(f.page.BUTT_A1.caption(), "&ЗАПРОС ПАРАМЕТРОВ");
}

} // namespace
