// A randomised scenario against the simulated panel: random clicks on every control a user can
// reach, menu choices, line faults and pauses. After every step the tool is either idle with
// its window usable, or one of its three timers runs and will move it on; it never rests in an
// operation that nothing will end. A failure names the seed and the shortest step list found.

#include "support/packed_image.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tarem;

namespace {

enum class Kind { Control, Menu, MenuBarPress, Fault, FailOpen, FailWrite, Wait, DialogAnswer };

constexpr const char* ArchivePath = "/home/user/archive.txt";
constexpr const char* ImagePath = "/home/user/firmware.hex";

struct Step {
    Kind kind;
    std::uint32_t a;
    std::uint32_t b;
};

bool takesInput(ui::Control& c) {
    return dynamic_cast<ui::Button*>(&c) != nullptr || dynamic_cast<ui::CheckBox*>(&c) != nullptr ||
           dynamic_cast<ui::RadioButton*>(&c) != nullptr ||
           dynamic_cast<ui::ComboBox*>(&c) != nullptr ||
           dynamic_cast<ui::SpinEdit*>(&c) != nullptr || dynamic_cast<ui::TabSheet*>(&c) != nullptr;
}

// The controls a user can operate, in the order of the window's tree.
void collectControls(ui::Control& c, std::vector<ui::Control*>& out) {
    if (takesInput(c)) {
        out.push_back(&c);
    }
    for (ui::Control* child : c.children()) {
        collectControls(*child, out);
    }
}

void collectMenuItems(ui::MenuItem& m, std::vector<ui::MenuItem*>& out) {
    for (ui::MenuItem* item : m.items()) {
        if (item->items().empty()) {
            out.push_back(item);
        } else {
            collectMenuItems(*item, out);
        }
    }
}

// What a user can do to one control; false when it takes no input.
bool operate(test::Window& w, ui::Control& c, std::uint32_t value) {
    if (!c.visible() || !c.effectivelyEnabled()) {
        return false;
    }
    if (auto* b = dynamic_cast<ui::Button*>(&c)) {
        b->click();
    } else if (auto* box = dynamic_cast<ui::CheckBox*>(&c)) {
        box->click();
    } else if (auto* radio = dynamic_cast<ui::RadioButton*>(&c)) {
        radio->click();
    } else if (auto* combo = dynamic_cast<ui::ComboBox*>(&c)) {
        if (combo->items().empty()) {
            return false;
        }
        combo->setItemIndex(static_cast<int>(value % combo->items().size()));
    } else if (auto* spin = dynamic_cast<ui::SpinEdit*>(&c)) {
        const auto span = static_cast<std::uint32_t>(spin->maxValue() - spin->minValue() + 1);
        spin->setValue(spin->minValue() + static_cast<int>(value % span));
    } else if (auto* page = dynamic_cast<ui::TabSheet*>(&c)) {
        w.form.frame.TePageControl1.setActivePage(*page);
    } else {
        return false;
    }
    return true;
}

void apply(test::Window& w, const Step& s) {
    switch (s.kind) {
    case Kind::Control: {
        std::vector<ui::Control*> controls;
        collectControls(w.form.frame.Form1, controls);
        operate(w, *controls[s.a % controls.size()], s.b);
        break;
    }
    case Kind::Menu: {
        std::vector<ui::MenuItem*> items;
        collectMenuItems(w.form.frame.TeMenuBar1, items);
        if (!items.empty()) {
            items[s.a % items.size()]->click();
        }
        break;
    }
    case Kind::MenuBarPress:
        w.form.TeMenuBar1MouseDown();
        break;
    case Kind::Fault:
        w.line.queueFault(static_cast<sim::SimulatedLine::Fault>(s.a % 6));
        break;
    case Kind::FailOpen:
        w.line.setFailOpen(s.a % 4 == 0);
        break;
    case Kind::FailWrite:
        w.line.setFailWrite(s.a % 4 == 0);
        break;
    case Kind::Wait:
        w.loop.advance(1 + static_cast<std::int64_t>(s.a % 3000));
        break;
    case Kind::DialogAnswer:
        // What the next dialog will be answered: a file (the archive's, or an image, which a
        // download may also overwrite), a cancel, or a Yes or No.
        switch (s.a % 4) {
        case 0:
            w.dialogs.chosenFiles.emplace_back(ArchivePath);
            break;
        case 1:
            w.dialogs.chosenFiles.emplace_back(ImagePath);
            break;
        case 2:
            w.dialogs.chosenFiles.emplace_back(std::nullopt);
            break;
        default:
            w.dialogs.answers.push_back(s.b % 2 == 0);
            break;
        }
        break;
    }
}

// A panel with an archive and a firmware image on disk, so downloads and upgrades can run.
void prepare(test::Window& w) {
    w.form.FormCreate(1080);
    for (std::uint8_t i = 0; i < 45; ++i) {
        w.panel.addEvent({static_cast<std::uint8_t>(i % 16 + 1), 3, 5, 9, 5, i, 3, 12, 24});
    }
    w.files.files[ImagePath] = test::PackedImage(32);
}

// What is wrong after a step, or nothing.
std::optional<std::string> stall(test::Window& w) {
    const auto& link = w.form.link;
    if (link.Timer_Rx.running() || link.Timer_Programm.running() || link.Timer_Wait.running()) {
        return std::nullopt;
    }
    if (link.state.OperationMode != link::mode::Idle) {
        return "operation " + std::to_string(link.state.OperationMode) + " rests with no timer";
    }
    auto& f = w.form.frame;
    if (!f.TePageControl1.enabled() || !f.CustomItem1.enabled() || !f.CustomItem2.enabled() ||
        !f.CustomItem4.enabled()) {
        return std::string("idle with the pages or menus disabled");
    }
    return std::nullopt;
}

// Runs the steps on a fresh window; the index of the first step after which the tool stalls.
std::optional<std::size_t> firstStall(const std::vector<Step>& steps, std::string* why = nullptr) {
    test::Window w;
    prepare(w);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        apply(w, steps[i]);
        if (auto problem = stall(w)) {
            if (why != nullptr) {
                *why = *problem;
            }
            return i;
        }
    }
    return std::nullopt;
}

std::vector<Step> randomSteps(std::uint32_t seed, std::size_t count) {
    std::mt19937 rng(seed);
    // Weights: mostly clicks and pauses, some menu choices, now and then a line fault.
    std::discrete_distribution<int> kind({40, 12, 2, 8, 2, 2, 30, 4});
    std::vector<Step> steps;
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back(Step{static_cast<Kind>(kind(rng)), static_cast<std::uint32_t>(rng()),
                             static_cast<std::uint32_t>(rng())});
    }
    return steps;
}

// Drops whole chunks, then single steps, while the stall still shows.
std::vector<Step> shrink(std::vector<Step> steps) {
    for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t at = 0; at + chunk <= steps.size();) {
            std::vector<Step> fewer(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at));
            fewer.insert(fewer.end(), steps.begin() + static_cast<std::ptrdiff_t>(at + chunk),
                         steps.end());
            if (const auto i = firstStall(fewer)) {
                fewer.resize(*i + 1);
                steps = std::move(fewer);
            } else {
                at += chunk;
            }
        }
    }
    return steps;
}

std::string describe(const std::vector<Step>& steps) {
    static constexpr const char* Names[] = {"control",   "menu",       "menu bar press", "fault",
                                            "fail open", "fail write", "wait",           "dialog"};
    test::Window w;
    prepare(w);
    std::ostringstream out;
    for (const Step& s : steps) {
        out << "  " << Names[static_cast<int>(s.kind)] << " " << s.a << " " << s.b;
        if (s.kind == Kind::Control) {
            std::vector<ui::Control*> controls;
            collectControls(w.form.frame.Form1, controls);
            out << " (" << controls[s.a % controls.size()]->name() << ")";
        } else if (s.kind == Kind::Menu) {
            std::vector<ui::MenuItem*> items;
            collectMenuItems(w.form.frame.TeMenuBar1, items);
            if (!items.empty()) {
                out << " (" << items[s.a % items.size()]->name() << ")";
            }
        }
        out << "\n";
        apply(w, s);
    }
    return out.str();
}

} // namespace

TEST(NoStall, RandomClicksMenusAndLineFaultsNeverLeaveTheToolStuck) {
    std::vector<std::uint32_t> seeds{1, 2, 3, 4, 5, 6};
    if (const char* chosen = std::getenv("TAREM_STALL_SEED")) {
        seeds = {static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 10))};
    }
    for (const std::uint32_t seed : seeds) {
        const auto steps = randomSteps(seed, 3000);
        std::string why;
        if (const auto at = firstStall(steps, &why)) {
            std::vector<Step> prefix(steps.begin(),
                                     steps.begin() + static_cast<std::ptrdiff_t>(*at + 1));
            const auto shortest = shrink(prefix);
            ADD_FAILURE() << "seed " << seed << ": " << why << " after step " << *at << "; "
                          << shortest.size() << " steps show it:\n"
                          << describe(shortest);
        }
    }
}
