/*
 * Drives the status page through StatusFixture, which joins the window frame, the page, a
 * simulated panel and line, and a loop whose time the tests advance by hand. requests(), ends()
 * and log() record the frames sent, the lines that finish an exchange and the memo text; they are
 * checked after BUTT_A1 is clicked and the loop is advanced. The tests cover the page's initial
 * captions and placeholders, the layout of its 29 children, a successful read, refused answers
 * that must leave the page unchanged, and the answer timeout chosen by DelayCBox.
 */
#include "status_fixture.h"
#include "status_frames.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tarem;
using test::StatusFixture;

namespace {

// Flattens the grid row by row; cell takes the column first. With three columns, index 3 is
// cell(0, 1), the first loop name.
std::vector<std::string> cells(const ui::Grid& g) {
    std::vector<std::string> all;
    for (int r = 0; r < g.rows(); ++r) {
        for (int c = 0; c < g.columns(); ++c) {
            all.push_back(g.cell(c, r));
        }
    }
    return all;
}

TEST(StatusPage, StartsWithFixedTextsAndPlaceholdersAndSendsNothing) {
    StatusFixture f;
    auto& p = f.page;
    EXPECT_EQ(p.StatusGroup.caption(), "  СТАТУС  ");
    EXPECT_EQ(p.StatusGroup.parent(), &f.frame.TeTabSheet3);
    EXPECT_EQ(p.TeLabel1.caption(), "ВРЕМЯ -> 00:00:00   dT = 0 сек.");
    EXPECT_EQ(p.BUTT_A1.caption(), "&ЗАПРОС ПАРАМЕТРОВ");
    EXPECT_FALSE(p.CB_X0.checked());
    EXPECT_FALSE(p.DelayCBox.checked());
    EXPECT_TRUE(p.CB_Y0.checked());
    EXPECT_FALSE(p.CB_Y1.checked());
    EXPECT_FALSE(p.CB_Y2.checked());
    EXPECT_EQ(p.BUTT_A6.caption(), "");
    EXPECT_EQ(p.BUTT_A6.picture(), "sound-off");

    // Grid A has 9 rows of 3 cells, 27 in all. Row 0 is the header, column 0 names loops 1–8, and
    // the two value columns hold the "  -?" placeholder.
    const std::vector<std::string> a{"",     " СТАТУС ШС", " АСПТ", " ШС1", "  -?", "  -?", " ШС2",
                                     "  -?", "  -?",       " ШС3",  "  -?", "  -?", " ШС4", "  -?",
                                     "  -?", " ШС5",       "  -?",  "  -?", " ШС6", "  -?", "  -?",
                                     " ШС7", "  -?",       "  -?",  " ШС8", "  -?", "  -?"};
    EXPECT_EQ(cells(p.StatusGrid_A), a);
    EXPECT_EQ(p.StatusGrid_B.cell(0, 1), " ШС9");
    EXPECT_EQ(p.StatusGrid_B.cell(0, 8), " ШС16");
    EXPECT_EQ(p.StatusGrid_B.cell(1, 0), " СТАТУС ШС");
    EXPECT_EQ(p.StatusGrid_C.cell(0, 0), "1.");
    EXPECT_EQ(p.StatusGrid_C.cell(1, 0), " РЕЛЕ ПЦН \"НОРМА\"");
    EXPECT_EQ(p.StatusGrid_C.cell(1, 4), " РЕЛЕ ВИУ \"ТРЕВОГА\"");
    EXPECT_EQ(p.StatusGrid_C.cell(1, 5), " ШС \"ВНЕШН.\"");
    EXPECT_EQ(p.StatusGrid_C.cell(0, 8), "9.");
    // The comparison is byte-exact, so Cyrillic look-alikes of those letters would fail.
    EXPECT_EQ(p.StatusGrid_C.cell(1, 8), " ПИТАНИЕ AKБ 12V") << "A, K and V are Latin";
    for (const ui::Grid* g : {&p.StatusGrid_A, &p.StatusGrid_B, &p.StatusGrid_C}) {
        EXPECT_EQ(g->fixedColumns(), 1);
        EXPECT_EQ(g->fixedRows(), 0);
        // Grids A and B start at row 1 because row 0 holds their headers; grid C has no header row
        // and starts at 0.
        for (int r = g == &p.StatusGrid_C ? 0 : 1; r < 9; ++r) {
            EXPECT_EQ(g->cell(2, r), "  -?") << g->name() << " row " << r;
        }
    }
    // Five seconds pass without a click, and nothing may go out on the line by itself.
    f.loop.advance(5000);
    EXPECT_TRUE(f.requests().empty());
}

TEST(StatusPage, ControlsLieInsideTheGroupWithoutOverlapping) {
    StatusFixture f;
    const ui::Rect group = f.page.StatusGroup.geometry();
    EXPECT_LE(group.x + group.width, 860);
    EXPECT_LE(group.y + group.height, 400);
    const auto& children = f.page.StatusGroup.children();
    EXPECT_EQ(children.size(), 29U);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ui::Rect r = children[i]->geometry();
        EXPECT_GT(r.width, 0) << children[i]->name();
        EXPECT_GT(r.height, 0) << children[i]->name();
        // Child geometry is relative to the group: each child must fit inside the group's width
        // and height and start at least 16 pixels below its top.
        EXPECT_TRUE(r.x >= 0 && r.y >= 16 && r.x + r.width <= group.width &&
                    r.y + r.height <= group.height)
            << children[i]->name();
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const ui::Rect s = children[j]->geometry();
            // Edges are half-open, so two controls that only touch count as apart.
            const bool apart = r.x + r.width <= s.x || s.x + s.width <= r.x ||
                               r.y + r.height <= s.y || s.y + s.height <= r.y;
            EXPECT_TRUE(apart) << children[i]->name() << " overlaps " << children[j]->name();
        }
    }
}

TEST(StatusPage, SingleReadShowsThePanelStateAndClock) {
    StatusFixture f;
    // Loop 2 shows in grid A row 2 and loop 16 in grid B row 8. A panel time of 9:05:03 against a
    // PC time of 9:05:10 gives dT = 7.
    f.panel.setLoopState(2, 5);
    f.panel.setLoopState(16, 129);
    f.panel.setClock(9, 5, 3, 1, 6, 25, 0);
    f.clock.set({2025, 6, 1, 9, 5, 10, 0});

    f.page.BUTT_A1.click();
    ASSERT_EQ(f.requests().size(), 1U);
    EXPECT_EQ(test::head(f.requests()[0]), test::StatusRead);
    // Reading the page before the exchange has ended would see the placeholders.
    ASSERT_TRUE(f.advanceToEnd(1));

    EXPECT_EQ(f.log().back(), "   : ОК.");
    EXPECT_EQ(f.page.StatusGrid_A.cell(1, 2), "  тревога");
    EXPECT_EQ(f.page.StatusGrid_A.cell(1, 1), "  норма");
    EXPECT_EQ(f.page.StatusGrid_B.cell(1, 8), "  снято с охраны");
    EXPECT_EQ(f.page.StatusGrid_B.cell(0, 8), " ШС16");
    EXPECT_EQ(f.page.TeLabel1.caption(), "ВРЕМЯ ->  9: 5: 3   dT =      7 сек.");
    ASSERT_TRUE(f.page.PanelClock.has_value()) << "the clock line's values for other front ends";
    const monitor::TimeOfDay& shown = f.page.PanelClock->panel;
    EXPECT_EQ(std::tuple(shown.hour, shown.minute, shown.second), std::tuple(9, 5, 3));
    EXPECT_EQ(f.page.PanelClock->difference, 7);
    // After a completed read the link's request kind, its update guard and the fixture mode are
    // all back to 0.
    EXPECT_EQ(f.link.state.RequestKind, 0);
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);
    EXPECT_EQ(f.mode(), 0);
}

TEST(StatusPage, RefusedAnswerLeavesThePageAsItWas) {
    struct Case {
        std::vector<std::uint8_t> answer;
        std::string_view line;
    };
    const std::vector<Case> cases{
        {test::StatusBlock().set(3, 5).frame(31), "   : НЕВЕРНАЯ ДЛИНА ОТВЕТА."},
        {test::StatusBlock().set(3, 5).frame(33), "   : НЕВЕРНАЯ ДЛИНА ОТВЕТА."},
        {test::StatusBlock().set(3, 5).set(0, 24).frame(), "   : НЕВЕРНЫЙ ID УСТРОЙСТВА."},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so a refusal cannot be masked by an earlier case's texts.
        StatusFixture f;
        const auto before = std::vector{cells(f.page.StatusGrid_A), cells(f.page.StatusGrid_B),
                                        cells(f.page.StatusGrid_C)};
        f.line.queueAnswer(c.answer);
        f.page.BUTT_A1.click();
        f.loop.advance(2000);

        ASSERT_GE(f.log().size(), 2U);
        EXPECT_EQ(f.log().back(), c.line);
        // Entry 1 starts with "RX : ", so the raw answer is logged before the refusal line that
        // ends the log.
        EXPECT_EQ(f.log()[1].substr(0, 5), "RX : ");
        EXPECT_TRUE(f.ends().empty()) << "no ОК. line";
        const auto after = std::vector{cells(f.page.StatusGrid_A), cells(f.page.StatusGrid_B),
                                       cells(f.page.StatusGrid_C)};
        EXPECT_EQ(after, before);
        EXPECT_EQ(f.page.TeLabel1.caption(), "ВРЕМЯ -> 00:00:00   dT = 0 сек.");
        EXPECT_FALSE(f.page.PanelClock.has_value());
    }
}

TEST(StatusPage, DelayBoxLengthensTheWaitForTheAnswer) {
    // Unchecked, TIME OUT comes 500 ms after the request; checked, it comes after 6500 ms, both
    // measured on the fixture's clock.
    for (const auto& [checked, waitMs] : {std::pair{false, 500}, std::pair{true, 6500}}) {
        StatusFixture f;
        f.page.DelayCBox.setChecked(checked);
        f.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
        f.page.BUTT_A1.click();
        ASSERT_TRUE(f.advanceToEnd(1));
        EXPECT_EQ(f.ends()[0].text, "   : TIME OUT.");
        EXPECT_EQ(f.ends()[0].timeMs - f.requests()[0].timeMs, waitMs) << checked;
    }
}

} // namespace
