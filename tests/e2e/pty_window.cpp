/*
 * Drives the whole window on the real Qt serial port and event loop. A change subscriber on
 * TeMemo1 copies every line the log receives into `shown`, so a line can still be checked after
 * the log is cleared. Helpers use the event loop to wait for idle. They also open and click the
 * port menu and check the window can be used. statusReadAnswered selects the status page, waits,
 * then clicks a single read and checks that it ends in the success line.
 */
#include "e2e/pty_window.h"

#include <QTest>

#include <algorithm>

namespace tarem::test {

namespace {
constexpr const char* Ok = "   : ОК.";
} // namespace

PtyWindow::PtyWindow(std::vector<std::string> ports) {
    lister.ports = std::move(ports);
    // Lines already in the log before the subscription are kept out of `shown`.
    log_ = form.frame.TeMemo1.lines();
    form.frame.TeMemo1.changed().subscribe([this] {
        // The lines given since the last change: those after the part kept, or all of
        // them when more than the last line was replaced (a new request).
        const auto& lines = form.frame.TeMemo1.lines();
        // `given` is the first new line that differs from the old log at the same index.
        auto given = std::mismatch(lines.begin(), lines.end(), log_.begin(), log_.end()).first;
        // Example: an old log of [a,b,c,d] becomes [a,x]; the first difference is at index 1 and 1
        // + 1 < 4, so both a and x are added as given lines.
        if (given - lines.begin() + 1 < static_cast<std::ptrdiff_t>(log_.size())) {
            given = lines.begin();
        }
        shown.insert(shown.end(), given, lines.end());
        log_ = lines;
    });
    // FormCreate runs after the subscription, so the lines it writes are recorded.
    form.FormCreate(1080);
}

bool PtyWindow::idle() const {
    return form.link.Idle();
}

bool PtyWindow::waitFor(const std::function<bool()>& condition, int limitMs) {
    return QTest::qWaitFor(condition, limitMs);
}

std::vector<std::string> PtyWindow::openPortMenu() {
    form.TeMenuBar1MouseDown();
    std::vector<std::string> captions;
    for (const ui::MenuItem* item : form.frame.PORT1.items()) {
        captions.push_back(item->caption());
    }
    return captions;
}

::testing::AssertionResult PtyWindow::clickPortItem(const std::string& caption) {
    for (ui::MenuItem* item : form.frame.PORT1.items()) {
        if (item->caption() == caption) {
            item->click();
            // Clicking the item is what selects the port, so a port name that does not match means
            // the click had no effect.
            if (port.portName() != caption) {
                return ::testing::AssertionFailure() << "the click did not choose " << caption;
            }
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "the port menu does not offer " << caption;
}

bool PtyWindow::showed(const std::string& prefix) const {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

std::size_t PtyWindow::showedCount(const std::string& line) const {
    return static_cast<std::size_t>(std::count(shown.begin(), shown.end(), line));
}

::testing::AssertionResult PtyWindow::usable() const {
    const auto& f = form.frame;
    if (!idle()) {
        return ::testing::AssertionFailure() << "an operation still runs";
    }
    if (!f.TePageControl1.enabled()) {
        return ::testing::AssertionFailure() << "the pages are disabled";
    }
    for (const ui::TabSheet* page : {&f.TeTabSheet1, &f.TeTabSheet2, &f.TeTabSheet3, &f.TeTabSheet4,
                                     &f.TeTabSheet5, &f.TeTabSheet6}) {
        if (!page->enabled() || !page->visible()) {
            return ::testing::AssertionFailure() << page->name() << " is hidden or disabled";
        }
    }
    for (const ui::MenuItem* menu : {&f.CustomItem1, &f.CustomItem2, &f.CustomItem4}) {
        if (!menu->enabled()) {
            return ::testing::AssertionFailure() << menu->caption() << " is disabled";
        }
    }
    // A visible TeProgressBar1 or a CustomItem5 caption other than "Start" counts as an operation
    // still shown.
    if (f.TeProgressBar1.visible() || f.CustomItem5.caption() != "Start") {
        return ::testing::AssertionFailure() << "the search or the upgrade still shows";
    }
    if (!f.TeMemo1.visible() || f.TeMemo2.visible()) {
        return ::testing::AssertionFailure() << "the traffic log is not in sight";
    }
    if (port.isOpen()) {
        return ::testing::AssertionFailure() << "the port is left open";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PtyWindow::statusReadAnswered() {
    form.frame.TePageControl1.selectPage(form.frame.TeTabSheet3);
    if (!waitForIdle()) {
        return ::testing::AssertionFailure() << "showing the status page never ended";
    }
    if (form.status.CB_X0.checked()) {
        // With polling on, the read would repeat and never end in a single success line.
        form.status.CB_X0.click(); // a single read, not polling
    }
    const std::size_t before = showedCount(Ok);
    form.status.BUTT_A1.click();
    if (!waitForIdle()) {
        return ::testing::AssertionFailure() << "the status read never ended";
    }
    // The success line has to be added exactly once and be the last line, so an error after it
    // also fails.
    if (showedCount(Ok) != before + 1 || form.frame.TeMemo1.lines().back() != Ok) {
        return ::testing::AssertionFailure()
               << "the status read ended in: " << form.frame.TeMemo1.lines().back();
    }
    return ::testing::AssertionSuccess();
}

} // namespace tarem::test
