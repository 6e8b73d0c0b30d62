// The settings by their window names: the names and texts a value is given by, and the
// user's choices on the controls, on the window model and a simulated panel in virtual time.

#include "app/settings.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarem::app {
namespace {

TEST(SettingNames, ValuesAreTakenAsNumbersOrAsTheWindowShowsThem) {
    struct Case {
        std::string key;
        std::string word;
        std::optional<std::uint16_t> value;
    };
    const std::vector<Case> cases{
        {"aspt-outputs", "ЗАМКНУТЫ *", 255},
        {"aspt-outputs", "ЗАМКНУТЫ", 255}, // the star marks the factory setting only
        {"aspt-outputs", "РАЗОМКНУТЫ", 0},
        {"aspt-outputs", "1", std::nullopt}, // the page never writes 1
        {"fire-signal", "ПОСТ./ 0,5 Гц", 3},
        {"security-signal", "ПОСТ./ 0,5 Гц", std::nullopt}, // the security output has three
        {"fire-duration", "0", std::nullopt},
        {"fire-duration", "5 МИН.", 2},
        {"sound-blocked", "on", 1},
        {"sound-blocked", "off", 0},
        {"sound-blocked", "ВКЛ.", std::nullopt},
        {"pcn-fire", "-1", std::nullopt},
        {"pcn-fire", "65537", std::nullopt},
    };
    for (const Case& c : cases) {
        const int index = FindParameter(c.key);
        ASSERT_GE(index, 0) << c.key;
        EXPECT_EQ(ParseParameterValue(static_cast<std::size_t>(index), c.word), c.value)
            << c.key << " " << c.word;
    }
    const int type = FindLoopAttribute("ТИП");
    EXPECT_EQ(type, FindLoopAttribute("LoopType"));
    EXPECT_EQ(ParseLoopValue(type, "ТЕХНОЛОГ. -NC"), 7); // the list's text ends in a blank
    EXPECT_EQ(ParseLoopValue(type, "8"), 8);
    EXPECT_EQ(ParseLoopValue(type, "9"), -1);
    EXPECT_EQ(ParseLoopValue(FindLoopAttribute("ВР. ИНТЕГР."), "80 МСЕК."), 1);
    EXPECT_EQ(FindLoopAttribute("тип"), -1);
}

struct SettingsWindow : test::Window {
    SettingsWindow() { form.FormCreate(1080); }

    bool settle() {
        return loop.advanceUntil([this] { return form.link.Idle(); }, 20000);
    }
    // Reads what the configuration pages show, with their own read buttons.
    bool readAll() {
        for (ui::Button* read : {&form.parameters.BUTT_A2, &form.loops.BUTT_C1,
                                 &form.aspt.TeButton2, &form.calibration.TeButton3}) {
            read->click();
            if (!settle()) {
                return false;
            }
        }
        return true;
    }
    // The register and value of each single-register write from request `from` on.
    std::vector<std::pair<int, int>> writes(std::size_t from = 0) const {
        std::vector<std::pair<int, int>> out;
        const auto& requests = line.requests();
        for (std::size_t k = from; k < requests.size(); ++k) {
            const auto& b = requests[k].bytes;
            if (b.size() >= 6 && b[1] == 6) {
                out.emplace_back(b[2] << 8 | b[3], b[4] << 8 | b[5]);
            }
        }
        return out;
    }
};

std::size_t parameter(std::string_view key) {
    const int index = FindParameter(key);
    EXPECT_GE(index, 0) << key;
    return static_cast<std::size_t>(index);
}

// A choice of the value the control shows already sends nothing; any other is one write of
// the value the control stands for. The model is written through the unlock and preset.
TEST(UserChoices, SendOnlyWhatTheControlsDoNotShowAlready) {
    SettingsWindow w;
    w.panel.setReg(386, 2);
    w.panel.setReg(394, 1);
    w.panel.setReg(256 + 4, 4);
    ASSERT_TRUE(w.readAll());
    struct Case {
        const char* what;
        std::function<void(TForm1&)> choose;
        std::vector<std::pair<int, int>> writes;
    };
    const std::vector<Case> cases{
        {"radio button shown",
         [](TForm1& f) { ChooseParameter(f, parameter("fire-signal"), 2); },
         {}},
        {"radio button",
         [](TForm1& f) { ChooseParameter(f, parameter("fire-signal"), 4); },
         {{386, 4}}},
        {"check box shown",
         [](TForm1& f) { ChooseParameter(f, parameter("sound-blocked"), 1); },
         {}},
        {"check box",
         [](TForm1& f) { ChooseParameter(f, parameter("sound-blocked"), 0); },
         {{394, 0}}},
        {"255 for closed",
         [](TForm1& f) { ChooseParameter(f, parameter("aspt-outputs"), 0); },
         {{398, 0}}},
        {"list shown", [](TForm1& f) { ChooseLoopAttribute(f, 5, 0, 4); }, {}},
        {"list", [](TForm1& f) { ChooseLoopAttribute(f, 5, 0, 2); }, {{256 + 4, 2}}},
        {"model shown", [](TForm1& f) { ChooseModel(f, 16); }, {}},
        {"model", [](TForm1& f) { ChooseModel(f, 8); }, {{131, 0x5C2E}, {0, 23}}},
    };
    for (const Case& c : cases) {
        const std::size_t before = w.line.requests().size();
        c.choose(w.form);
        ASSERT_TRUE(w.settle()) << c.what;
        EXPECT_EQ(w.writes(before), c.writes) << c.what;
    }
    EXPECT_EQ(w.panel.reg(386), 4);
    EXPECT_EQ(w.panel.reg(0), 23);
}

// What restore does: the panel read, its differences from the wanted settings chosen on
// their controls one by one, the matrix written as a whole. Every difference is one write,
// and the panel then reads back as wanted.
TEST(UserChoices, ChoosingEachDifferenceMakesThePanelsSettingsTheWanted) {
    SettingsWindow w;
    w.panel.setReg(392, 1);
    w.panel.setReg(401, 0x0002); // the matrix's column ШС 2
    ASSERT_TRUE(w.readAll());
    Settings wanted = ShownSettings(w.form);
    wanted.parameters[parameter("pcn-delay")] = 0;
    wanted.parameters[parameter("security-signal")] = 2;
    wanted.parameters[parameter("fire-sound-off")] = std::nullopt; // not shown: left alone
    wanted.loops[6][3] = 17;
    wanted.loops[15][7] = -1;
    wanted.matrix[1] = 0x0102;

    const auto differences = Differences(w.form, ShownSettings(w.form), wanted);
    std::vector<std::string> lines;
    for (const Difference& d : differences) {
        lines.push_back(d.name + ": " + d.from + " -> " + d.to);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ЗАДЕРЖКА ВЫДАЧИ ТРЕВОГИ: РАЗОМКН. -> ЗАМК. *",
                         "ТИП СИГНАЛА ОХР.: 0,5 Гц * -> ПОСТ.",
                         "ШС 7 АСПТ: С ЗАД.-30 СЕК. -> ВИ: \"ВЫХОД\"",
                         "АСПТ9 ШС 2: off -> on",
                     }));

    const std::size_t before = w.line.requests().size();
    for (const Difference& d : differences) {
        if (d.kind == Difference::Kind::Parameter) {
            const auto i = static_cast<std::size_t>(d.index);
            ChooseParameter(w.form, i, *wanted.parameters[i]);
        } else if (d.kind == Difference::Kind::LoopAttribute) {
            ChooseLoopAttribute(w.form, d.index, d.column,
                                wanted.loops[static_cast<std::size_t>(d.index - 1)]
                                            [static_cast<std::size_t>(d.column)]);
        }
        ASSERT_TRUE(w.settle()) << d.name;
    }
    EXPECT_EQ(w.writes(before),
              (std::vector<std::pair<int, int>>{{392, 0}, {387, 2}, {288 + 6, 17}}));
    ChooseMatrix(w.form, wanted.matrix);
    w.form.aspt.TeButton1.click();
    ASSERT_TRUE(w.settle());

    SettingsWindow again;
    again.panel = w.panel;
    ASSERT_TRUE(again.readAll());
    const Settings back = ShownSettings(again.form);
    EXPECT_TRUE(Differences(again.form, back, wanted).empty());
    EXPECT_EQ(back.matrix, wanted.matrix);
}

} // namespace
} // namespace tarem::app
