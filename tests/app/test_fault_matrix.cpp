// Every operation of the window against every fault the line can show, as one table: each
// cell checks what the technician is told, that the operation ends (or goes on, for those
// that retry), that the window is usable again once idle, that the next action is answered,
// and for a download that the file keeps every line read before the fault.

#include "support/packed_image.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tarem;
using Fault = sim::SimulatedLine::Fault;

namespace {

constexpr const char* ArchivePath = "/home/user/archive.txt";
constexpr const char* ImagePath = "/home/user/firmware.hex";

enum class LineFault {
    NoAnswer,
    Noise,
    BadCrc,
    Split,
    Late,
    Exception,
    OtherAddress,
    NoData, // a read's answer with a byte count of 0 and a valid CRC, to whatever was asked
    WrongBaud,
    FailOpen,
    FailWrite,
    Vanish,
};

// How an operation treats a failed exchange.
enum class Class {
    Single,   // one exchange: the traffic log's result line
    Steps,    // several exchanges that end at a failure (or skip a block and go on)
    Polling,  // goes on until stopped
    Retrying, // the archive readings: counted in the status bar, retried
    Search,   // a failed probe moves on to the next address
    Upgrade,  // bootloader frames: counted in the status bar, retried
};

struct FaultWindow : test::Window {
    std::set<std::string> seen; // every line the log or the status bar ever showed

    FaultWindow() {
        form.FormCreate(1080);
        form.frame.TeMemo1.changed().subscribe([this] { remember(); });
        form.frame.TeMemo2.changed().subscribe([this] { remember(); });
        form.frame.StatusBar1.changed().subscribe([this] { remember(); });
        for (std::uint8_t i = 0; i < 20; ++i) {
            panel.addEvent({static_cast<std::uint8_t>(i % 16 + 1), 3, 5, 9, 5, i, 3, 12, 24});
        }
    }
    void remember() {
        for (const auto& l : form.frame.TeMemo1.lines()) {
            seen.insert(l);
        }
        for (const auto& l : form.frame.TeMemo2.lines()) {
            seen.insert(l);
        }
        seen.insert(form.frame.StatusBar1.panelText(2));
    }
    bool sawStart(const std::string& prefix) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    bool settle(int limitMs = 120000) {
        return loop.advanceUntil([this] { return form.link.Idle(); }, limitMs);
    }
    void show(ui::TabSheet& page) {
        form.frame.TePageControl1.selectPage(form.frame.TeTabSheet3);
        form.frame.TePageControl1.selectPage(page);
    }
};

struct Operation {
    const char* name;
    Class kind;
    std::function<void(FaultWindow&)> start;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops{
        {"status read", Class::Single, [](FaultWindow& w) { w.form.status.BUTT_A1.click(); }},
        {"command", Class::Single, [](FaultWindow& w) { w.form.status.BUTT_A7.click(); }},
        {"parameter write", Class::Single,
         [](FaultWindow& w) {
             w.show(w.form.frame.TeTabSheet2);
             w.settle();
             w.form.parameters.RB_B1.click();
         }},
        {"parameter read", Class::Single,
         [](FaultWindow& w) { w.form.frame.TePageControl1.selectPage(w.form.frame.TeTabSheet2); }},
        {"address change", Class::Single,
         [](FaultWindow& w) {
             w.form.connection.TeSpinEdit2.setValue(247);
             w.form.connection.BUTT_B1.click();
         }},
        {"clock", Class::Single, [](FaultWindow& w) { w.form.parameters.TimeSet_Butt.click(); }},
        {"loop write", Class::Single,
         [](FaultWindow& w) {
             w.form.loops.CBox(2, 1).setItemIndex(w.form.loops.CBox(2, 1).itemIndex() == 1 ? 2 : 1);
         }},
        {"model read", Class::Single,
         [](FaultWindow& w) { w.form.frame.TePageControl1.selectPage(w.form.frame.TeTabSheet6); }},
        {"archive count", Class::Single, [](FaultWindow& w) { w.form.archive.File_ButtC.click(); }},
        {"archive clear", Class::Single, [](FaultWindow& w) { w.form.archive.File_ButtD.click(); }},
        {"polling", Class::Polling,
         [](FaultWindow& w) {
             w.form.status.CB_X0.click();
             w.form.status.BUTT_A1.click();
         }},
        {"command during polling", Class::Polling,
         [](FaultWindow& w) {
             w.form.status.CB_X0.click();
             w.form.status.BUTT_A1.click();
             w.loop.advance(30);
             w.form.status.BUTT_A8.click();
         }},
        {"loop read", Class::Steps, [](FaultWindow& w) { w.form.loops.BUTT_C1.click(); }},
        {"matrix read", Class::Steps,
         [](FaultWindow& w) { w.form.frame.TePageControl1.selectPage(w.form.frame.TeTabSheet4); }},
        {"matrix write", Class::Steps, [](FaultWindow& w) { w.form.aspt.TeButton1.click(); }},
        {"model preset", Class::Steps,
         [](FaultWindow& w) {
             w.show(w.form.frame.TeTabSheet6);
             w.settle();
             w.form.calibration.RB_D1.click();
         }},
        {"factory reset", Class::Steps, [](FaultWindow& w) { w.form.parameters.BUTT_A3.click(); }},
        {"archive last 20", Class::Retrying,
         [](FaultWindow& w) { w.form.archive.File_ButtB.click(); }},
        {"archive download", Class::Retrying,
         [](FaultWindow& w) {
             w.dialogs.chosenFiles.push_back(ArchivePath);
             w.form.archive.File_ButtA.click();
         }},
        {"search", Class::Search, [](FaultWindow& w) { w.form.frame.CustomItem5.click(); }},
        {"upgrade", Class::Upgrade,
         [](FaultWindow& w) {
             w.panel.enterBootloader();
             w.files.files[ImagePath] = test::PackedImage(64);
             w.dialogs.chosenFiles.push_back(ImagePath);
             w.form.frame.CustomItem13.click();
         }},
    };
    return ops;
}

// Sets the fault up before the operation starts; Vanish strikes once its first request is out.
void inject(FaultWindow& w, LineFault f) {
    switch (f) {
    case LineFault::NoAnswer:
        w.line.queueFault(Fault::NoAnswer);
        break;
    case LineFault::Noise:
        w.line.queueFault(Fault::StrayLeadingBytes);
        break;
    case LineFault::BadCrc:
        w.line.queueFault(Fault::BadCrc);
        break;
    case LineFault::Split:
        w.line.queueFault(Fault::SplitAnswer);
        break;
    case LineFault::Late:
        w.line.queueFault(Fault::LateAnswer);
        break;
    case LineFault::Exception:
        w.line.queueFault(Fault::ExceptionAnswer);
        break;
    case LineFault::OtherAddress:
        w.line.queueAnswer(link::WithCrc({0x05, 0x03, 0x02, 0x00, 0x16}));
        break;
    case LineFault::NoData:
        w.line.queueAnswer(link::WithCrc({0xF7, 0x03, 0x00}));
        break;
    case LineFault::WrongBaud:
        w.panel.setBaudRate(19200);
        break;
    case LineFault::FailOpen:
        w.line.setFailOpen(true);
        break;
    case LineFault::FailWrite:
        w.line.setFailWrite(true);
        break;
    case LineFault::Vanish:
        break;
    }
}

void clearFaults(FaultWindow& w) {
    w.panel.setBaudRate(9600);
    w.line.setFailOpen(false);
    w.line.setFailWrite(false);
}

constexpr const char* PortError = "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM1";
constexpr const char* ArchiveErrors = "ЧТЕНИЕ АРХИВА : ОШИБКИ -> ";

// What the technician must have been shown, by the operation's class.
std::string expectedLine(Class c, LineFault f) {
    const bool portFault =
        f == LineFault::FailOpen || f == LineFault::FailWrite || f == LineFault::Vanish;
    if (c == Class::Search && !portFault) {
        // Only the panel at 247 answers: a fault on an earlier probe changes nothing, and a
        // panel at another rate is not found.
        return f == LineFault::WrongBaud ? "   : ПРИБОР <ТАРЕМ-16И> НЕ ОБНАРУЖЕН..."
                                         : "   : ОБНАРУЖЕН ПРИБОР";
    }
    if (c == Class::Upgrade) {
        if (portFault) {
            return "   : ОСТАНОВЛЕНО - ОШИБКА ОТКРЫТИЯ ПОРТА COM1";
        }
        // The bootloader answers at its own rate and takes no split: nothing fails there.
        return f == LineFault::WrongBaud || f == LineFault::Split
                   ? "   : OK."
                   : "UPGRADE PROCESS : ОШИБКИ -> 01";
    }
    const bool retrying = c == Class::Retrying;
    switch (f) {
    case LineFault::NoAnswer:
    case LineFault::Late:
        return retrying ? ArchiveErrors : "   : TIME OUT.";
    case LineFault::WrongBaud:
        return retrying ? "   : ОШИБКА -> Нет ответа от прибора." : "   : TIME OUT.";
    case LineFault::BadCrc:
    case LineFault::Split:
        return retrying ? ArchiveErrors : "   : CRC ERROR.";
    case LineFault::Noise:
        return "   : ОК.";
    case LineFault::Exception:
        return retrying ? ArchiveErrors : "   : ОШИБКА.";
    case LineFault::NoData:
        // "НЕВЕРНЫЙ ОТВЕТ.", or the status block's own "НЕВЕРНАЯ ДЛИНА ОТВЕТА."
        return retrying ? ArchiveErrors : "   : НЕВЕРН";
    case LineFault::FailOpen:
    case LineFault::FailWrite:
    case LineFault::Vanish:
        return PortError;
    case LineFault::OtherAddress:
        return ""; // decoders judge such an answer by what they need; checked below
    }
    return "";
}

struct Cell {
    const Operation* op;
    LineFault fault;
};

std::string cellName(const Cell& c) {
    static constexpr const char* Names[] = {"no answer",  "noise",     "bad CRC",       "split",
                                            "late",       "exception", "other address", "no data",
                                            "wrong baud", "fail open", "fail write",    "vanish"};
    return std::string(c.op->name) + " / " + Names[static_cast<int>(c.fault)];
}

} // namespace

TEST(FaultMatrix, EveryOperationUnderEveryLineFault) {
    constexpr LineFault Faults[] = {
        LineFault::NoAnswer,  LineFault::Noise,     LineFault::BadCrc,       LineFault::Split,
        LineFault::Late,      LineFault::Exception, LineFault::OtherAddress, LineFault::NoData,
        LineFault::WrongBaud, LineFault::FailOpen,  LineFault::FailWrite,    LineFault::Vanish};
    for (const Operation& op : operations()) {
        for (const LineFault fault : Faults) {
            const Cell cell{&op, fault};
            SCOPED_TRACE(cellName(cell));
            FaultWindow w;
            inject(w, fault);
            const std::size_t before = w.line.requests().size();
            op.start(w);
            if (fault == LineFault::Vanish) {
                // The adapter is pulled once the first request is on the line.
                ASSERT_TRUE(
                    w.loop.advanceUntil([&] { return w.line.requests().size() > before; }, 2000));
                w.line.setFailOpen(true);
                w.line.setFailWrite(true);
            }
            const int runMs = op.kind == Class::Polling ? 6000 : 200000;
            if (op.kind == Class::Polling) {
                w.loop.advance(runMs);
                // Polling goes on through a fault of the line, and ends when the port fails.
                const bool portFault = fault == LineFault::FailOpen ||
                                       fault == LineFault::FailWrite || fault == LineFault::Vanish;
                EXPECT_EQ(w.form.link.state.OperationMode, portFault ? 0 : link::mode::Polling);
                clearFaults(w);
                if (w.form.link.state.OperationMode == link::mode::Polling) {
                    w.form.status.BUTT_A1.click(); // stop
                }
            }
            ASSERT_TRUE(w.settle(runMs)) << "the operation never ended";

            // What the technician was told.
            const std::string expected = expectedLine(op.kind, fault);
            const bool vanishAfterLastStep =
                fault == LineFault::Vanish && op.kind != Class::Steps &&
                op.kind != Class::Retrying && op.kind != Class::Polling;
            if (!expected.empty() && !vanishAfterLastStep) {
                EXPECT_TRUE(w.sawStart(expected)) << "never showed: " << expected;
            }

            // The window is usable again.
            auto& f = w.form.frame;
            EXPECT_TRUE(f.TePageControl1.enabled());
            for (ui::TabSheet* page : {&f.TeTabSheet1, &f.TeTabSheet2, &f.TeTabSheet3,
                                       &f.TeTabSheet4, &f.TeTabSheet5, &f.TeTabSheet6}) {
                EXPECT_TRUE(page->enabled() && page->visible()) << page->name();
            }
            EXPECT_TRUE(f.CustomItem1.enabled() && f.CustomItem2.enabled() &&
                        f.CustomItem4.enabled());
            EXPECT_TRUE(f.TeMemo1.visible());
            EXPECT_FALSE(f.TeMemo2.visible());
            // A search that found the panel leaves the port open for the next exchange.
            if (op.kind != Class::Search) {
                EXPECT_FALSE(w.line.isOpen()) << "an idle tool holds no open port";
            }

            // A download keeps every line it read; the file is closed.
            if (std::string(op.name) == "archive download") {
                const std::string text = w.files.text(ArchivePath);
                if (w.files.files.count(ArchivePath) != 0 && !text.empty()) {
                    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "whole lines only";
                }
                EXPECT_EQ(w.files.openFiles, 0);
            }

            // The next action, a moment later, is answered.
            clearFaults(w);
            w.loop.advance(1000);
            if (w.panel.inBootloader() || w.form.link.state.DeviceAddress != 247) {
                // The upgrade never ran and the panel still waits in its bootloader, or the
                // search moved the tool to the address that answered or was polled last.
                continue;
            }
            w.form.frame.TePageControl1.selectPage(f.TeTabSheet3);
            if (w.form.status.CB_X0.checked()) {
                w.form.status.CB_X0.click(); // a single read, not polling
            }
            w.form.status.BUTT_A1.click();
            ASSERT_TRUE(w.settle());
            EXPECT_EQ(f.TeMemo1.lines().back(), "   : ОК.") << "the next status read";
        }
    }
}
