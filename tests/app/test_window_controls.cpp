/*
 * Checks the window model's layout and starting state: every control fits inside its parent
 * without overlapping its siblings, each named control exists with the expected kind, and the
 * indexed accessors for the loop lists and matrix check boxes return those same controls. It also
 * checks the starting texts, entries, checks and enabled flags of the loop, matrix, parameter,
 * calibration and archive pages. Controls are found by name through the main form's find and cast
 * with dynamic_cast, so a control of the wrong kind turns up as null. Each test builds its own
 * test::Window, and only the parameter test calls FormCreate.
 */
#include "window_fixture.h"

#include "ui/combo_box.h"
#include "ui/grid.h"
#include "ui/memo.h"
#include "ui/toggles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using namespace tarem;

namespace {

// Gives null both when no control has the name and when it is of another kind, so each EXPECT_NE
// below tests the name and the kind at once.
template <typename T> T* named(app::TForm1& f, const std::string& name) {
    return dynamic_cast<T*>(f.frame.Form1.find(name));
}

// Rectangles are half-open, so controls that only touch at an edge do not overlap: with a at x 0,
// width 10, and b at x 10, the test 10 < 10 fails.
bool overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Every visible-size control lies inside its parent, and no two siblings overlap, except
// the two logs, which share their place by design.
void expectClean(const ui::Control& parent) {
    // The bounds check compares the child's origin with 0 and its far edge with the parent's width
    // and height, so it treats child geometry as relative to the parent.
    const ui::Rect outer = parent.geometry();
    const auto& children = parent.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ui::Control& child = *children[i];
        const ui::Rect r = child.geometry();
        EXPECT_TRUE(r.width > 0 && r.height > 0) << child.name() << " has no size";
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= outer.width &&
                    r.y + r.height <= outer.height)
            << child.name() << " leaves " << parent.name();
        // Starting j after i compares each unordered pair of siblings once.
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const ui::Control& other = *children[j];
            const std::set<std::string> pair{child.name(), other.name()};
            // A pair is skipped when its earlier child is a tab sheet, so sibling pages that share
            // one area are not reported.
            if (pair == std::set<std::string>{"TeMemo1", "TeMemo2"} ||
                dynamic_cast<const ui::TabSheet*>(&child) != nullptr) {
                continue;
            }
            EXPECT_FALSE(overlap(r, other.geometry()))
                << child.name() << " overlaps " << other.name();
        }
        // Recursion checks every level of the tree, each control against its own parent.
        expectClean(child);
    }
}

} // namespace

TEST(WindowControls, EveryControlFitsItsParentWithoutOverlap) {
    test::Window w;
    // The window's size is fixed at 866 by 710 before FormCreate, so a change to the layout shows
    // up here first.
    EXPECT_EQ(w.form.frame.Form1.geometry(), (ui::Rect{0, 0, 866, 710}));
    expectClean(w.form.frame.Form1);
}

TEST(WindowControls, EveryNamedControlExistsWithItsKind) {
    test::Window w;
    app::TForm1& f = w.form;
    std::vector<std::string> buttons{"BUTT_A2",    "BUTT_A3",   "TimeSet_Butt", "BUTT_B1",
                                     "BUTT_C1",    "TeButton1", "TeButton2",    "TeButton3",
                                     "BUTT_K1",    "BUTT_K2",   "File_ButtA",   "File_ButtB",
                                     "File_ButtC", "File_ButtD"};
    // Adds sixteen calibration buttons: BUTT_K_A1 to BUTT_K_A40 and BUTT_K_P1 to BUTT_K_P40, in
    // the listed steps.
    for (const char* kind : {"A", "P"}) {
        for (const char* n : {"1", "2", "3", "4", "10", "20", "30", "40"}) {
            buttons.push_back(std::string("BUTT_K_") + kind + n);
        }
    }
    for (const auto& name : buttons) {
        EXPECT_NE(named<ui::Button>(f, name), nullptr) << name;
    }
    std::vector<std::string> radios{"RB_B0",  "RB_B1", "RB_B2", "RB_B3", "RB_B4", "RB_B5", "RB_C10",
                                    "RB_C11", "RB_E1", "RB_E2", "RB_F0", "RB_F1", "RB_D0", "RB_D1"};
    // RB_C0 to RB_C9 join RB_C10 and RB_C11, making twelve RB_C buttons.
    for (int i = 0; i <= 9; ++i) {
        radios.push_back("RB_C" + std::to_string(i));
    }
    for (const auto& name : radios) {
        EXPECT_NE(named<ui::RadioButton>(f, name), nullptr) << name;
    }
    for (const char* name : {"CB_C1", "CB_C2", "CB_D0", "CB_D1", "CB_D2"}) {
        EXPECT_NE(named<ui::CheckBox>(f, name), nullptr) << name;
    }
    for (const char* name :
         {"ADC1_Grid", "ADC2_Grid", "LA1_Grid", "LP1_Grid", "LA2_Grid", "LP2_Grid", "FileGrid"}) {
        EXPECT_NE(named<ui::Grid>(f, name), nullptr) << name;
    }
    for (const char* name : {"TeGroupBox10", "TeGroupBox11", "TeGroupBox6", "TeGroupBox12",
                             "TeGroupBox15", "TeGroupBox16", "TeGroupBox3"}) {
        EXPECT_NE(named<ui::GroupBox>(f, name), nullptr) << name;
    }
    for (const char* name : {"TeLabel4", "TeLabel5", "TeLabel73", "TeLabel74"}) {
        EXPECT_NE(named<ui::Label>(f, name), nullptr) << name;
    }
    EXPECT_NE(named<ui::ComboBox>(f, "TeSComboBox1"), nullptr);
    EXPECT_NE(named<ui::SpinEdit>(f, "TeSpinEdit1"), nullptr);
    EXPECT_NE(named<ui::SpinEdit>(f, "TeSpinEdit2"), nullptr);
    EXPECT_NE(named<ui::ProgressBar>(f, "TeProgressBar2"), nullptr);
    // CBox(loop, column) must return the very object found by name, with loops numbered 1 to 16
    // and columns 0 to 7, which makes 128 lists.
    for (int loop = 1; loop <= 16; ++loop) {
        for (int column = 0; column < 8; ++column) {
            const auto name = "CBox" + std::to_string(loop) + "_" + std::to_string(column);
            EXPECT_EQ(named<ui::ComboBox>(f, name), &f.loops.CBox(loop, column)) << name;
        }
    }
    // The matrix is 17 columns by 16 outputs, 272 check boxes, and CB_X counts both from 1.
    for (int column = 1; column <= 17; ++column) {
        for (int output = 1; output <= 16; ++output) {
            const auto name = "CB_X" + std::to_string(column) + "_" + std::to_string(output);
            EXPECT_EQ(named<ui::CheckBox>(f, name), &f.aspt.CB_X(column, output)) << name;
        }
    }
}

TEST(WindowControls, LoopListsShowTheirInitialEntries) {
    test::Window w;
    // By column: the entry every list shows before any read, and how many it offers.
    const std::pair<const char*, std::size_t> initial[] = {
        {"АКТИВ С ВНИМ.", 9}, {"ОТКЛ.", 2}, {"ОТКЛ.", 3},     {"С ЗАД.-30 СЕК.", 18},
        {"ОТКЛ.", 4},         {"ОТКЛ.", 4}, {"600 МСЕК.", 3}, {"ВКЛ.", 2}};
    for (int loop = 1; loop <= 16; ++loop) {
        for (int column = 0; column < 8; ++column) {
            const ui::ComboBox& box = w.form.loops.CBox(loop, column);
            EXPECT_EQ(box.text(), initial[column].first) << box.name();
            EXPECT_EQ(box.items().size(), initial[column].second) << box.name();
        }
    }
    const auto& f = w.form.loops;
    EXPECT_EQ(f.CBox(1, 0).dropDownCount(), 9);
    EXPECT_EQ(f.CBox(1, 3).dropDownCount(), 18);
    // Entry texts are compared exactly, blanks included: item 7 ends in a blank and item 1 of
    // column 6 starts with two.
    EXPECT_EQ(f.CBox(1, 0).items()[7], "ТЕХНОЛОГ. -NC ");
    EXPECT_EQ(f.CBox(1, 0).items()[6], "ТЕХНОЛОГ. -R");
    EXPECT_EQ(f.CBox(1, 3).items()[13], "С ЗАД.-120 СЕК.");
    EXPECT_EQ(f.CBox(1, 3).items()[17], "ВИ: \"ВЫХОД\"");
    EXPECT_EQ(f.CBox(1, 6).items()[1], "  80 МСЕК.");
    EXPECT_EQ(f.CBox(1, 7).items()[1], "ОТКЛ.");
}

TEST(WindowControls, MatrixStartsOnTheDiagonalWithAnEmptyGroupColumn) {
    test::Window w;
    // Output n is checked only in column n, so column 17 has nothing checked; this is the empty
    // group column.
    for (int column = 1; column <= 17; ++column) {
        for (int output = 1; output <= 16; ++output) {
            EXPECT_EQ(w.form.aspt.CB_X(column, output).checked(), column == output)
                << column << "_" << output;
        }
    }
}

TEST(WindowControls, ParameterOptionsStartUnselected) {
    test::Window w;
    // FormCreate runs here, so the options are checked after the window's own setup rather than
    // only as built.
    w.form.FormCreate(1080);
    std::vector<const ui::Control*> options;
    // The generic lambda is passed itself because a lambda cannot name itself; it collects every
    // radio button and check box at any depth under a page.
    auto collect = [&options](const ui::Control& c, auto& self) -> void {
        if (dynamic_cast<const ui::RadioButton*>(&c) != nullptr ||
            dynamic_cast<const ui::CheckBox*>(&c) != nullptr) {
            options.push_back(&c);
        }
        for (const ui::Control* child : c.children()) {
            self(*child, self);
        }
    };
    collect(w.form.frame.TeTabSheet2, collect);
    collect(w.form.frame.TeTabSheet6, collect);
    // The two pages hold 29 options: 27 for parameters and two for the device types.
    EXPECT_EQ(options.size(), 27U + 2U) << "the parameters and the two device types";
    for (const ui::Control* c : options) {
        const auto* radio = dynamic_cast<const ui::RadioButton*>(c);
        const auto* box = dynamic_cast<const ui::CheckBox*>(c);
        // Every collected control is one of the two kinds, so exactly one cast succeeds and the
        // conditional never dereferences null.
        EXPECT_FALSE(radio != nullptr ? radio->checked() : box->checked()) << c->name();
    }
}

TEST(WindowControls, CalibrationGroupsOutsideTheDeviceTypeAreDisabledThroughout) {
    test::Window w;
    auto& page = w.form.calibration;
    // Each control and all its descendants must carry the given enabled flag, so a single child
    // left enabled inside a disabled group fails.
    auto walk = [](const ui::Control& c, bool enabled, auto& self) -> void {
        EXPECT_EQ(c.enabled(), enabled) << c.name();
        for (const ui::Control* child : c.children()) {
            self(*child, enabled, self);
        }
    };
    walk(page.TeGroupBox10, true, walk);
    walk(page.TeGroupBox11, false, walk);
    walk(page.TeGroupBox6, false, walk);
    EXPECT_EQ(page.BUTT_K_A40.caption(), "0,410 кОм");
    EXPECT_EQ(page.BUTT_K_P1.caption(), "9,600 кОм");
}

TEST(WindowControls, ArchivePageStartsIdle) {
    test::Window w;
    const auto& page = w.form.archive;
    // Seven columns and 21 rows, with one fixed row and one fixed column, leave 20 record rows,
    // matching the caption checked below.
    EXPECT_EQ(page.FileGrid.columns(), 7);
    EXPECT_EQ(page.FileGrid.rows(), 21);
    EXPECT_EQ(page.FileGrid.fixedColumns(), 1);
    EXPECT_EQ(page.FileGrid.fixedRows(), 1);
    EXPECT_FALSE(page.TeProgressBar2.visible());
    EXPECT_EQ(page.File_ButtB.caption(), "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ");
}
