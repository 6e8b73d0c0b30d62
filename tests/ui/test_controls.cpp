/*
 * Exercises the ui controls through their handlers: each test attaches a handler that logs, drives
 * the control by code or by a simulated user action, then compares the log with the expected
 * sequence. Together the tests pin down that handlers run only on a real change of state, that a
 * disabled control or disabled parent blocks user input but not code, and that out-of-range values
 * are clamped or shown as no entry.
 */
#include "ui/combo_box.h"
#include "ui/menu_item.h"
#include "ui/page_control.h"
#include "ui/toggles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarem::ui;

TEST(CheckBox, HandlerRunsOncePerRealChangeByUserOrCode) {
    Control root("root", nullptr);
    CheckBox box("CB", &root);
    std::vector<bool> seen;
    box.onClick = [&](Object& sender) { seen.push_back(static_cast<CheckBox&>(sender).checked()); };
    box.setChecked(true);
    box.setChecked(true); // no change, no event
    box.click();
    root.setEnabled(false);
    box.click();          // a disabled parent keeps the user's click out
    box.setChecked(true); // code still changes it
    // Trace: the first setChecked(true) logs true, the repeat logs nothing, click() flips to
    // false, the click under the disabled root is dropped, and the last setChecked(true) logs true
    // again.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST(RadioButton, OnlyTheButtonThatBecomesCheckedRunsItsHandler) {
    RadioGroup group;
    RadioButton a("A", nullptr, group);
    RadioButton b("B", nullptr, group);
    std::vector<std::string> clicks;
    for (RadioButton* r : {&a, &b}) {
        r->onClick = [&](Object& s) { clicks.push_back(s.name()); };
    }
    a.setChecked(true);
    b.click();
    b.click(); // already checked: nothing
    EXPECT_FALSE(a.checked());
    // Checking b unchecks a through the shared group without running A's handler, so the log holds
    // only A's setChecked and B's first click.
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
    b.setChecked(false); // none selected is valid and runs nothing
    EXPECT_EQ(group.selected(), nullptr);
    EXPECT_EQ(clicks.size(), 2U);
}

TEST(ComboBox, IndexBeyondTheItemsShowsNoEntry) {
    ComboBox box("CBox1_0", nullptr, {"a", "b", "c"}, 1);
    int changes = 0;
    box.onChange = [&](Object&) { ++changes; };
    box.setItemIndex(9);
    // Index 9 is past the three items, so the index becomes -1 with empty text; that is the first
    // change, -5 leaves it at -1, and 2 makes the second.
    EXPECT_EQ(box.itemIndex(), -1);
    EXPECT_EQ(box.text(), "");
    box.setItemIndex(-5); // still none: no change
    box.setItemIndex(2);
    EXPECT_EQ(box.text(), "c");
    EXPECT_EQ(changes, 2);
}

// The user's choice of a value: the handler runs only when the control showed another one,
// and not at all while the control is disabled.
TEST(UserChoice, RunsTheHandlerOnlyOnARealChangeOfAnEnabledControl) {
    Control root("root", nullptr);
    CheckBox box("CB", &root);
    ComboBox combo("CBox1_0", &root, {"a", "b", "c"}, 1);
    std::vector<std::string> seen;
    box.onClick = [&](Object&) { seen.push_back(box.checked() ? "on" : "off"); };
    combo.onChange = [&](Object&) { seen.push_back(combo.text()); };
    box.choose(false); // shown already
    combo.choose(1);
    box.choose(true);
    box.choose(true);
    combo.choose(2);
    combo.choose(3);  // no such entry: the list keeps its choice
    combo.choose(-1); // the user cannot pick "none"
    root.setEnabled(false);
    box.choose(false);
    combo.choose(0);
    // Only the first choose(true) and combo.choose(2) change what was shown: choose(false) and
    // choose(1) match the starting state, 3 and -1 are refused, and the disabled root blocks the
    // last two.
    EXPECT_EQ(seen, (std::vector<std::string>{"on", "c"}));
    EXPECT_TRUE(box.checked());
    EXPECT_EQ(combo.itemIndex(), 2);
}

TEST(SpinEdit, ValueStaysInRangeAndChangeFiresOnce) {
    SpinEdit spin("TeSpinEdit1", nullptr, 1, 247, 247);
    int changes = 0;
    spin.onChange = [&](Object&) { ++changes; };
    spin.setValue(300);
    // With range 1 to 247 and start value 247, 300 clamps to 247 and is no change; 0 clamps to 1,
    // the one change counted.
    EXPECT_EQ(spin.value(), 247);
    spin.setValue(0);
    EXPECT_EQ(spin.value(), 1);
    EXPECT_EQ(changes, 1);
}

TEST(MenuItem, RebuildingOwnedItemsKeepsFixedOnesAndLeavesNoDuplicates) {
    MenuItem menu("PORT1");
    MenuItem fixed("fixed");
    menu.add(fixed);
    for (int round = 0; round < 2; ++round) {
        menu.clearOwned();
        menu.addOwned("p1", "COM1");
        menu.addOwned("p2", "COM3");
    }
    // Two rounds of clearOwned followed by two addOwned leave the fixed item plus p1 and p2, so
    // clearOwned removes only owned items and rebuilding adds no duplicates.
    ASSERT_EQ(menu.items().size(), 3U);
    EXPECT_EQ(menu.items()[0], &fixed);
    EXPECT_EQ(menu.items()[2]->caption(), "COM3");
    menu.setEnabled(false);
    int clicks = 0;
    menu.items()[1]->onClick = [&](Object&) { ++clicks; };
    // The menu itself is disabled, so a click on its owned item runs no handler.
    menu.items()[1]->click();
    EXPECT_EQ(clicks, 0);
}

TEST(PageControl, ShowHandlerRunsOnChangeAndHidingTheShownPageMovesOn) {
    PageControl pages("TePageControl1", nullptr);
    TabSheet first("P1", &pages, "one");
    TabSheet second("P2", &pages, "two");
    pages.addPage(first);
    pages.addPage(second);
    std::vector<std::string> shown;
    for (TabSheet* p : {&first, &second}) {
        p->onShow = [&](Object& s) { shown.push_back(s.name()); };
    }
    pages.selectPage(second);
    pages.selectPage(second);
    // Hiding the active page makes first active, which runs P1's show handler; the repeated
    // selectPage of the already active page logged nothing.
    pages.setPageVisible(second, false);
    EXPECT_EQ(pages.activePage(), &first);
    pages.setEnabled(false);
    pages.setPageVisible(second, true);
    pages.selectPage(second); // disabled: ignored
    EXPECT_EQ(shown, (std::vector<std::string>{"P2", "P1"}));
}
