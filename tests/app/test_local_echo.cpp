// A 2-wire RS-485 adapter hears its own transmission: every request comes back before its
// answer. With local echo on, the tool takes the echo off; without it, one line says the
// adapter echoes. An echo that is not the request is a collision, and with no panel behind
// the adapter a write's echo must never pass for its answer.

#include "window_fixture.h"

#include "link/traffic_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarem;
using ::testing::Contains;
using ::testing::Not;

namespace {

// Registers itself with the link as an observer, so the link holds a reference to this object.
// Copying is deleted so that no copy stands in for it, and the destructor unregisters while the
// form is still alive.
struct EchoWindow : test::Window, link::Link::ExchangeObserver {
    explicit EchoWindow(bool localEcho) {
        form.FormCreate(1080);
        line.setEcho(true);
        line.setLocalEcho(localEcho);
        form.link.addObserver(*this);
    }
    ~EchoWindow() override { form.link.removeObserver(*this); }
    EchoWindow(const EchoWindow&) = delete;
    EchoWindow& operator=(const EchoWindow&) = delete;

    void requestLogged() override {}
    void exchangeEnded(const link::ExchangeResult& result) override { ends.push_back(result.end); }
    void lineEvent(link::LineEvent event) override { events.push_back(event); }

    // Runs simulated time until the link is idle, giving up after 20000 ms; false means the
    // exchange never ended.
    bool settle() {
        return loop.advanceUntil([this] { return form.link.Idle(); }, 20000);
    }
    const std::vector<std::string>& log() const { return form.frame.TeMemo1.lines(); }

    std::vector<link::ExchangeEnd> ends;
    std::vector<link::LineEvent> events;
};

void statusRead(EchoWindow& w) {
    w.form.status.BUTT_A1.click();
}
void reset(EchoWindow& w) {
    w.form.status.BUTT_A7.click(); // СБРОС
}

} // namespace

TEST(LocalEcho, TheEchoIsTakenOffAndAnAdapterThatEchoesIsNamed) {
    struct Case {
        const char* what;
        bool localEcho;
        void (*action)(EchoWindow&);
        bool echoLine;
    };
    // Both a read and a write, each with and without local echo; the echo line is expected only
    // where local echo is off.
    const Case cases[] = {
        {"status read, local echo", true, statusRead, false},
        {"write, local echo", true, reset, false},
        {"status read, no local echo", false, statusRead, true},
        {"write, no local echo", false, reset, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EchoWindow w(c.localEcho);
        c.action(w);
        ASSERT_TRUE(w.settle());
        // Exactly one end per action: the echo must neither end the exchange by itself nor start a
        // second one.
        ASSERT_EQ(w.ends.size(), 1U);
        EXPECT_EQ(w.ends[0], link::ExchangeEnd::Ok);
        EXPECT_EQ(w.log().back(), link::msg::Ok);
        if (c.echoLine) {
            EXPECT_THAT(w.log(), Contains(std::string(link::msg::EchoHeard)));
            EXPECT_THAT(w.events, Contains(link::LineEvent::EchoHeard));
        } else {
            EXPECT_THAT(w.log(), Not(Contains(std::string(link::msg::EchoHeard))));
            // With local echo on, the echo raises no line event at all.
            EXPECT_TRUE(w.events.empty());
        }
    }
}

TEST(LocalEcho, AnEchoAloneIsNoAnswerAndADifferentEchoIsACollision) {
    {
        SCOPED_TRACE("no panel behind the adapter");
        EchoWindow w(true);
        // The panel stays silent, so only the write's echo comes back; the exchange must time out
        // rather than take the echo as its answer.
        w.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
        reset(w);
        ASSERT_TRUE(w.settle());
        ASSERT_EQ(w.ends.size(), 1U);
        EXPECT_EQ(w.ends[0], link::ExchangeEnd::Timeout);
        EXPECT_EQ(w.log().back(), link::msg::Timeout);
    }
    {
        SCOPED_TRACE("collision");
        EchoWindow w(true);
        // The echo that comes back differs from the request sent, which ends the exchange as a
        // collision.
        w.line.queueFault(sim::SimulatedLine::Fault::EchoCollision);
        reset(w);
        ASSERT_TRUE(w.settle());
        ASSERT_EQ(w.ends.size(), 1U);
        EXPECT_EQ(w.ends[0], link::ExchangeEnd::EchoCollision);
        EXPECT_EQ(w.log().back(), link::msg::EchoCollision);
    }
}
