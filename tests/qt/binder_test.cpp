// The binder over a bare window frame and a few controls of every kind.

#include "qt/binder.h"
#include "qt/fonts.h"
#include "qt/log_view.h"
#include "qt/status_bar_widget.h"
#include "ui/combo_box.h"
#include "ui/grid.h"
#include "ui/toggles.h"
#include "ui/window_frame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace tarem {
namespace {

using ::testing::ElementsAre;

// A frame with one control of each kind on its pages.
struct Model {
    // Gives each control a geometry so the binder's widgets can be compared with it; the page
    // control, memos and status bar stack down to 710 pixels.
    Model() {
        frame.TePageControl1.setGeometry(0, 32, 866, 456);
        frame.TeMemo1.setGeometry(0, 490, 866, 196);
        frame.TeMemo2.setGeometry(0, 490, 866, 196);
        frame.StatusBar1.setGeometry(0, 686, 866, 24);
        frame.TeProgressBar1.setGeometry(8, 8, 600, 16);
        frame.BUTT_A9.setGeometry(830, 2, 32, 28);
        group.setGeometry(4, 4, 400, 200);
        button.setGeometry(8, 20, 200, 30);
        check.setGeometry(8, 60, 120, 20);
        rb0.setGeometry(8, 90, 120, 20);
        rb1.setGeometry(8, 110, 120, 20);
        grid.setGeometry(420, 4, 300, 80);
        combo.setGeometry(8, 8, 120, 24);
        spin.setGeometry(8, 40, 80, 24);
        label.setGeometry(100, 44, 150, 16);
    }

    ui::WindowFrame frame;
    // Controls are built with a name, a parent and a caption. The name becomes the widget's object
    // name, which the tests look widgets up by.
    ui::GroupBox group{"Group", &frame.TeTabSheet3, "  СТАТУС  "};
    ui::Button button{"Button", &group, "&ЗАПРОС ПАРАМЕТРОВ"};
    ui::CheckBox check{"Check", &group, "В ЦИКЛЕ"};
    // Radio buttons join this group. Checking one unchecks the other, and clear() leaves neither
    // checked.
    ui::RadioGroup radios;
    ui::RadioButton rb0{"Radio0", &group, radios, "ВСПЫШКА"};
    ui::RadioButton rb1{"Radio1", &group, radios, "БЕЗ ИНДИКАЦИИ"};
    ui::Grid grid{"Grid", &frame.TeTabSheet3, 3, 2};
    ui::ComboBox combo{"Combo", &frame.TeTabSheet2, {"1200", "2400", "9600"}, 2};
    ui::SpinEdit spin{"Spin", &frame.TeTabSheet2, 1, 247, 247};
    // A doubled ampersand stands for one literal ampersand rather than a mnemonic mark.
    ui::Label label{"Label", &frame.TeTabSheet2, "АДРЕС && ПРИБОРА"};
};

// Builds a Binder that mirrors Form1 onto host and binds the model's menu bar into the window's.
// Members are destroyed in reverse order: the binder first, then the window, which deletes host as
// its central widget, and the model last.
class BinderTest : public ::testing::Test {
protected:
    BinderTest() {
        window.setCentralWidget(host);
        binder = std::make_unique<qt::Binder>(model.frame.Form1, *host);
        binder->bindMenus(model.frame.TeMenuBar1, *window.menuBar());
        window.show();
    }

    // Searches host's whole child tree by object name. A miss is reported under the control's name
    // and returns nullptr.
    template <class W> W* widget(const char* name) {
        W* w = host->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Menu actions live under the menu bar, not under host, so they are searched there.
    QAction* action(const char* name) {
        QAction* a = window.menuBar()->findChild<QAction*>(QString::fromUtf8(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    QTabWidget* tabs() { return widget<QTabWidget>("TePageControl1"); }

    Model model;
    QMainWindow window;
    QWidget* host = new QWidget;
    std::unique_ptr<qt::Binder> binder;
};

// Each kind is checked by class name through inherits(), so a subclass also passes. Position and
// height must equal the model geometry; width is not compared.
TEST_F(BinderTest, EveryControlHasAWidgetOfItsKindAtItsGeometry) {
    const std::vector<std::pair<const char*, const char*>> kinds{
        {"Group", "QGroupBox"},
        {"Button", "QPushButton"},
        {"Check", "QCheckBox"},
        {"Radio0", "QRadioButton"},
        {"Grid", "QTableWidget"},
        {"Combo", "QComboBox"},
        {"Spin", "QSpinBox"},
        {"Label", "QLabel"},
        {"TeMemo1", "tarem::qt::LogView"},
        {"TeProgressBar1", "QProgressBar"},
        {"TePageControl1", "QTabWidget"},
        {"BUTT_A9", "QPushButton"},
        {"StatusBar1", "QFrame"},
    };
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        QWidget* w = widget<QWidget>(name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(kind));
        const ui::Rect r = model.frame.Form1.find(name)->geometry();
        EXPECT_EQ(w->pos(), QPoint(r.x, r.y));
        EXPECT_EQ(w->height(), r.height);
    }
    // Inside the widget of the parent control; a page's controls on its page.
    EXPECT_EQ(widget<QWidget>("Button")->parentWidget()->objectName(), "Group");
    // TeTabSheet2 is the page at tab index 1.
    EXPECT_EQ(widget<QWidget>("Combo")->parentWidget(), tabs()->widget(1));
    // 866 is the width of the page control and memos; 710 is the status bar's top, 686, plus its
    // height, 24.
    EXPECT_EQ(host->size(), QSize(866, 710));
    EXPECT_EQ(window.windowTitle().toStdString(), model.frame.Form1.caption());
}

TEST_F(BinderTest, PagesAreTabsWithTheModelsCaptionsAndATabClickShowsThePage) {
    QStringList captions;
    for (int i = 0; i < tabs()->count(); ++i) {
        captions << tabs()->tabText(i);
    }
    EXPECT_EQ(captions, QStringList({"СТАТУС", "ПРОГРАММИРОВАНИЕ", "ПРОГРАММИРОВАНИЕ ШС",
                                     "ПРОГРАММИРОВАНИЕ АСПТ", "АРХИВ СОБЫТИЙ", "КАЛИБРОВКА"}));
    int shown = 0;
    // onShow must fire once when the page becomes active through a tab click.
    model.frame.TeTabSheet2.onShow = [&](ui::Object&) { ++shown; };
    QTabBar* bar = tabs()->tabBar();

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(model.frame.TePageControl1.activePage(), &model.frame.TeTabSheet2);
    EXPECT_EQ(shown, 1);

    // A disabled page control refuses the user's choice; the shown tab stays the model's.
    model.frame.TePageControl1.setEnabled(false);
    // The widget is re-enabled behind the model's back, so the click reaches the tab bar. The
    // model's disabled state must still keep TeTabSheet2 active and tab 1 shown.
    tabs()->setEnabled(true); // as if the widget had missed the change
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(model.frame.TePageControl1.activePage(), &model.frame.TeTabSheet2);
    EXPECT_EQ(tabs()->currentIndex(), 1);
}

TEST_F(BinderTest, UserActionsReachTheModelsHandlers) {
    std::vector<std::string> events;
    const auto record = [&](ui::Object& sender) { events.push_back(sender.name()); };
    model.button.onClick = record;
    model.check.onClick = record;
    model.rb1.onClick = record;
    model.combo.onChange = record;
    model.spin.onChange = record;
    model.spin.onKeyPress = [&](ui::Object& sender, int key) {
        events.push_back(sender.name() + " key " + std::to_string(key));
    };

    QTest::mouseClick(widget<QPushButton>("Button"), Qt::LeftButton);
    QTest::mouseClick(widget<QCheckBox>("Check"), Qt::LeftButton);
    QTest::mouseClick(widget<QRadioButton>("Radio1"), Qt::LeftButton);
    // Activates the page that holds the combo and the spin before keys are sent to them.
    model.frame.TePageControl1.setActivePage(model.frame.TeTabSheet2);
    QTest::keyClick(widget<QComboBox>("Combo"), Qt::Key_Up);
    auto* spin = widget<QSpinBox>("Spin");
    // Selecting all first makes "5" replace 247 rather than append to it. Return then reaches
    // onKeyPress as key 13, after one onChange for the new value.
    spin->selectAll();
    QTest::keyClicks(spin, "5");
    QTest::keyClick(spin, Qt::Key_Return);

    EXPECT_THAT(events, ElementsAre("Button", "Check", "Radio1", "Combo", "Spin", "Spin key 13"));
    EXPECT_TRUE(model.check.checked());
    EXPECT_TRUE(model.rb1.checked());
    EXPECT_EQ(model.combo.itemIndex(), 1);
    EXPECT_EQ(model.spin.value(), 5);
}

TEST_F(BinderTest, RadioButtonsShowTheModelsGroupEvenWithNoneSelected) {
    auto* r0 = widget<QRadioButton>("Radio0");
    auto* r1 = widget<QRadioButton>("Radio1");
    QTest::mouseClick(r1, Qt::LeftButton);
    // A second click on a checked radio button must not uncheck it.
    QTest::mouseClick(r1, Qt::LeftButton); // a click on the checked one leaves it checked
    EXPECT_TRUE(r1->isChecked());

    model.rb0.setChecked(true);
    EXPECT_TRUE(r0->isChecked());
    EXPECT_FALSE(r1->isChecked());

    // Clearing the model's group must also leave both widgets unchecked.
    model.radios.clear();
    EXPECT_FALSE(r0->isChecked());
    EXPECT_FALSE(r1->isChecked());
}

// Each setter must show in its widget. Only the model's own setItemIndex call may fire onChange,
// so comboChanges stays 1 rather than 2 from the widget's echo.
TEST_F(BinderTest, ModelChangesReachTheWidgetsWithoutEchoingBack) {
    int comboChanges = 0;
    model.combo.onChange = [&](ui::Object&) { ++comboChanges; };

    model.button.setCaption("ОСТАНОВИТЬ");
    model.check.setEnabled(false);
    model.label.setVisible(false);
    model.combo.setItemIndex(0);
    model.spin.setValue(12);
    model.grid.setCell(1, 1, "норма");
    model.frame.TeMemo1.add("   : ОК.");
    model.frame.TeMemo1.setColor(ui::Red);
    model.frame.TeProgressBar1.setPosition(100);
    model.frame.StatusBar1.setPanelText(0, "ttyUSB0");
    model.frame.TePageControl1.setPageVisible(model.frame.TeTabSheet5, false);
    model.frame.TePageControl1.setActivePage(model.frame.TeTabSheet6);

    EXPECT_EQ(widget<QPushButton>("Button")->text(), "ОСТАНОВИТЬ");
    EXPECT_FALSE(widget<QCheckBox>("Check")->isEnabled());
    EXPECT_TRUE(widget<QLabel>("Label")->isHidden());
    EXPECT_EQ(widget<QComboBox>("Combo")->currentIndex(), 0);
    EXPECT_EQ(comboChanges, 1);
    EXPECT_EQ(widget<QSpinBox>("Spin")->value(), 12);
    EXPECT_EQ(widget<QTableWidget>("Grid")->item(1, 1)->text(), "норма");
    auto* memo = widget<qt::LogView>("TeMemo1");
    // The memo already holds "TX :" and "RX :" lines, and add appends the new one below them.
    EXPECT_EQ(memo->text(), "TX :\nRX :\n   : ОК.");
    EXPECT_EQ(memo->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(widget<QProgressBar>("TeProgressBar1")->value(), 100);
    EXPECT_EQ(host->findChild<qt::StatusBarWidget*>("StatusBar1")->panelText(0), "ttyUSB0");
    // TeTabSheet5 is tab 4 and TeTabSheet6 is tab 5.
    EXPECT_FALSE(tabs()->isTabVisible(4));
    EXPECT_EQ(tabs()->currentIndex(), 5);
}

TEST_F(BinderTest, MenusFollowTheModelAndTheirActionsClickIt) {
    QStringList menus;
    for (QAction* a : window.menuBar()->actions()) {
        menus << a->text();
    }
    // The menus of the menu bar open with Alt and their first letter.
    EXPECT_EQ(menus, QStringList({"&Connection", "&Search", "&Upgrade"}));
    EXPECT_TRUE(action("CustomItem8")->isChecked());

    int clicks = 0;
    model.frame.BR_4800.onClick = [&](ui::Object&) {
        ++clicks;
        model.frame.BR_4800.setChecked(true);
    };
    // Triggering the action runs onClick once. The action's check mark follows what the handler
    // set on the model item.
    action("BR_4800")->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(action("BR_4800")->isChecked());

    model.frame.CustomItem4.setEnabled(false);
    EXPECT_FALSE(action("CustomItem4")->isEnabled());
    model.frame.CustomItem5.setCaption("Stop");
    EXPECT_EQ(action("CustomItem5")->text(), "Stop");
}

// A press on the menu bar rebuilds the port list before the menu opens; the rebuilt
// items replace the old ones.
TEST_F(BinderTest, PortMenuIsRebuiltOnAPressOnTheMenuBar) {
    ui::MenuItem& portMenu = model.frame.PORT1;
    std::string chosen;
    int rebuilds = 0;
    // The hook runs on each press of the menu bar, so the two presses below give two rebuilds.
    // clearOwned() and addOwned() must leave only the new items in the Qt submenu.
    qt::Binder::onMenuBarPress(*window.menuBar(), [&] {
        ++rebuilds;
        portMenu.clearOwned();
        for (const char* name : {"ttyS0", "ttyUSB0"}) {
            portMenu.addOwned(name, name).onClick = [&](ui::Object& s) { chosen = s.name(); };
        }
    });
    QMenuBar* bar = window.menuBar();
    const QPoint connection = bar->actionGeometry(bar->actions().front()).center();

    QTest::mousePress(bar, Qt::LeftButton, {}, connection);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, connection);
    QTest::mousePress(bar, Qt::LeftButton, {}, connection);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, connection);

    EXPECT_EQ(rebuilds, 2);
    QMenu* ports = action("PORT1")->menu();
    ASSERT_NE(ports, nullptr);
    QStringList items;
    for (QAction* a : ports->actions()) {
        items << a->text();
    }
    EXPECT_EQ(items, QStringList({"ttyS0", "ttyUSB0"}));
    // Triggering the last action must reach the onClick that addOwned attached to "ttyUSB0".
    ports->actions().back()->trigger();
    EXPECT_EQ(chosen, "ttyUSB0");
}

// 'Ж' is tested as a Cyrillic glyph in both fonts; the log font must also be fixed pitch.
TEST(Fonts, HaveCyrillicGlyphsAndTheLogsAreFixedPitch) {
    EXPECT_TRUE(QFontMetrics(qt::UiFont()).inFontUcs4(U'Ж'));
    EXPECT_TRUE(QFontMetrics(qt::LogFont()).inFontUcs4(U'Ж'));
    EXPECT_TRUE(QFontInfo(qt::LogFont()).fixedPitch());
}

} // namespace
} // namespace tarem
