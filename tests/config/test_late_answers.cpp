// A read's answer that is still coming in, or waits for the silence that ends it, when the
// user starts the next read belongs to the earlier request. Taken for the new request's
// answer it would show another block's values, which a write would then send to the panel.

#include "config_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tarem;

namespace {

// How each exchange after a moment ended.
struct Ends final : link::Link::ExchangeObserver {
    explicit Ends(link::Link& l) : link(l) { link.addObserver(*this); }
    ~Ends() override { link.removeObserver(*this); }
    Ends(const Ends&) = delete;
    Ends& operator=(const Ends&) = delete;
    void requestLogged() override {}
    void exchangeEnded(const link::ExchangeResult& result) override { ends.push_back(result.end); }
    void lineEvent(link::LineEvent event) override {
        dropped += event == link::LineEvent::StaleAnswerDropped ? 1 : 0;
    }
    bool allOk() const {
        return std::all_of(ends.begin(), ends.end(),
                           [](link::ExchangeEnd e) { return e == link::ExchangeEnd::Ok; });
    }

    link::Link& link;
    std::vector<link::ExchangeEnd> ends;
    int dropped = 0;
};

// Distinct values in every register of first..first+count-1, shifted by `salt`, each a
// valid choice of the controls that show it.
void fill(test::ConfigFixture& f, std::uint16_t first, int count, int salt, int modulo) {
    for (int i = 0; i < count; ++i) {
        f.panel.setReg(static_cast<std::uint16_t>(first + i),
                       static_cast<std::uint16_t>((i * 7 + salt) % modulo));
    }
}

struct Scenario {
    const char* name;
    // The first read, which leaves its last answer coming in, and how many requests it sends.
    std::function<void(test::ConfigFixture&)> first;
    std::size_t firstRequests;
    // The read the user starts next, and the page it fills.
    std::function<void(test::ConfigFixture&)> next;
    std::function<std::vector<int>(test::ConfigFixture&)> shown;
    // Changes the panel between the two reads so that a stale value shows.
    std::function<void(test::ConfigFixture&)> change;
};

std::vector<Scenario> scenarios() {
    const auto loopPage = [](test::ConfigFixture& f) {
        return test::ConfigFixture::snapshot(f.frame.TeTabSheet1);
    };
    const auto matrix = [](test::ConfigFixture& f) {
        std::vector<int> out;
        for (int c = 1; c <= 17; ++c) {
            for (int a = 1; a <= 16; ++a) {
                out.push_back(f.aspt.CB_X(c, a).checked() ? 1 : 0);
            }
        }
        return out;
    };
    return {
        // ЗАПРОС on the loop page again, while the first read's last block is coming in.
        {"loop read after a loop read", [](test::ConfigFixture& f) { f.loops.BUTT_C1.click(); }, 8,
         [](test::ConfigFixture& f) { f.loops.BUTT_C1.click(); }, loopPage,
         [](test::ConfigFixture& f) { fill(f, 256, 128, 3, 4); }},
        // The АСПТ page shown while the parameters page's read is coming in: its matrix
        // must not be ticked from the parameter registers.
        {"matrix read after the parameters read",
         [](test::ConfigFixture& f) { f.frame.TePageControl1.selectPage(f.frame.TeTabSheet2); }, 1,
         [](test::ConfigFixture& f) { f.frame.TePageControl1.selectPage(f.frame.TeTabSheet4); },
         matrix, [](test::ConfigFixture& f) { fill(f, 400, 16, 11, 0x10000); }},
    };
}

} // namespace

// At every delay: the page shows what the panel holds now, or the exchange whose answer
// it could not take ends as a failure. Never another request's values under "ОК.".
TEST(LateAnswers, AnEarlierRequestsAnswerIsNeverDecodedAsTheNewOnes) {
    for (const Scenario& s : scenarios()) {
        for (int delayMs = 5; delayMs <= 300; delayMs += 5) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(delayMs) + " ms");
            test::ConfigFixture f;
            fill(f, 256, 128, 0, 4);
            fill(f, 384, 16, 1, 0x10000);
            fill(f, 400, 16, 5, 0x10000);
            s.first(f);
            ASSERT_TRUE(f.advanceToRequest(s.firstRequests));
            f.loop.advance(delayMs);
            s.change(f);
            const Ends ends(f.link);
            s.next(f);
            ASSERT_TRUE(f.settle());
            const auto shown = s.shown(f);

            // What a clean read of the panel as it is now shows.
            test::ConfigFixture clean;
            fill(clean, 256, 128, 0, 4);
            fill(clean, 384, 16, 1, 0x10000);
            fill(clean, 400, 16, 5, 0x10000);
            s.change(clean);
            s.next(clean);
            ASSERT_TRUE(clean.settle());
            if (ends.allOk()) {
                EXPECT_EQ(shown, s.shown(clean));
            }
            // Once the earlier answer is whole before the next request goes out, it is set
            // aside while its read waits for its silence (up to 230 ms after the request),
            // and the new request's own answer is read.
            if (delayMs >= 100) {
                EXPECT_TRUE(ends.allOk());
                EXPECT_EQ(ends.dropped, delayMs <= 230 ? 1 : 0);
                EXPECT_EQ(shown, s.shown(clean));
            }
        }
    }
}
