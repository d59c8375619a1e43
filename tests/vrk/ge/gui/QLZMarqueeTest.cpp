#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/QLZMarquee.h"

namespace guitest {
namespace {

using vrk::ge::gui::QLZMarquee;

// A ticker entry of a given width that writes down where it is drawn into a picture, and
// by which operation (labels draw with drawDefault, headlines with drawBody).
class Entry : public VComponent {
public:
    Entry(EventLog& log, const std::string& id, int32_t w) : mLog(log) {
        init();
        setID(id);
        setSize(w, 20);
    }
    void drawDefault(vrk::ge::gui::VRK2D&) override { mLog.lines.push_back(idText() + "@" + std::to_string(mX)); }
    void drawBody(vrk::ge::gui::VRK2D&) override { mLog.lines.push_back(idText() + "#" + std::to_string(mX)); }

private:
    EventLog& mLog;
};

// The ticker "MARQUEE", 800 x 20 at (0, 580) on a screen, with a registry for the settings.
class QLZMarqueeTest : public WidgetTest {
protected:
    void SetUp() override {
        vrk::ge::Mgr::create();
        ticker = std::make_shared<QLZMarquee>();
        ASSERT_TRUE(ticker->init());
        ticker->setID("MARQUEE");
        ticker->setLocalLocation(0, 580);
        ticker->setSize(800, 20);
        screen = root({ticker});
    }
    void TearDown() override { vrk::ge::Mgr::destroy(); }

    std::shared_ptr<Entry> entry(const std::string& id, int32_t w) { return std::make_shared<Entry>(log, id, w); }
    void headlines(const std::vector<std::string>& ids) {
        for (const auto& id : ids) ticker->addHeadlineText(entry(id, 100));
    }
    // The frames at the times given; the slide's offset after each, "rest" at rest.
    std::string frames(std::initializer_list<int64_t> times) {
        std::string s;
        for (int64_t t : times) {
            ticker->animUpdate(nullptr, nullptr, 0, 0, t);
            const bool rest = ticker->getCurrentSlideFrame() == 0;
            s += (s.empty() ? "" : " ") + (rest ? std::string("rest") : std::to_string(ticker->getCurrentSlideX()));
        }
        return s;
    }
    // One whole slide starting at t.
    std::string slide(int64_t t) { return frames({t, t + 60, t + 120, t + 180, t + 240}); }
    std::string headline() const {
        auto h = ticker->getCurrentHeadline();
        return h ? idOf(h.get()) : "none";
    }

    std::shared_ptr<QLZMarquee> ticker;
    std::shared_ptr<LogContainer> screen;
};

// The stock row: the round entry first, then the stock entries from the last added to the
// first, 50 pixels before each, centred (also when wider than the picture); without a
// round entry the stock entries stand alone.
TEST_F(QLZMarqueeTest, StockRowIsReversedAndCentred) {
    struct Case {
        int32_t round;
        std::vector<int32_t> stocks;
        const char* drawn;
    };
    for (const Case& c : {Case{100, {50, 60}, "R@245 S1@395 S0@505"}, Case{0, {50, 60}, "S1@345 S0@455"},
                          Case{300, {400, 300}, "R@-150 S1@200 S0@550"}}) {
        SCOPED_TRACE(c.drawn);
        ticker->stop();
        if (c.round) ticker->setRoundText(entry("R", c.round));
        for (size_t i = 0; i < c.stocks.size(); ++i) ticker->addStockText(entry("S" + std::to_string(i), c.stocks[i]));
        ticker->start();
        EXPECT_EQ(log.take(), c.drawn);
        EXPECT_EQ(ticker->getCurrentImage(), ticker->getStockImage());
        EXPECT_EQ(ticker->getPrevImage(), ticker->getStockImage());
    }
    // Without headlines the stock picture never moves.
    EXPECT_EQ(frames({0, 60, 6000}), "rest rest rest");
    EXPECT_EQ(regions(), "0,580,800,20");
}

// Headlines added as A, B, C show B, C, A: each slide moves 160 pixels every 60 ms, then
// rests 5 s; after the stock picture's slide comes the next headline.
TEST_F(QLZMarqueeTest, HeadlinesSlideInTurn) {
    ticker->setRoundText(entry("R", 100));
    headlines({"A", "B", "C"});
    ticker->start();
    log.take();
    // The stock picture slides in over itself at the first frame.
    EXPECT_EQ(slide(0), "640 480 320 160 rest");
    EXPECT_EQ(frames({239, 5239}), "rest rest");
    EXPECT_EQ(headline(), "B");
    EXPECT_EQ(log.take(), "B#350");
    EXPECT_EQ(ticker->getCurrentImage(), ticker->getHeadlineImage());
    EXPECT_EQ(slide(5240), "640 480 320 160 rest");
    EXPECT_EQ(ticker->getPrevImage(), ticker->getHeadlineImage());
    EXPECT_EQ(ticker->getCurrentImage(), ticker->getStockImage());
    EXPECT_EQ(slide(10480), "640 480 320 160 rest");
    EXPECT_EQ(headline(), "C");
    slide(15720);
    slide(20960);
    EXPECT_EQ(headline(), "A");
    // A step is not due before its 60 ms.
    EXPECT_EQ(frames({26200, 26259, 26260}), "640 640 480");
}

// With one headline, start renders it, and the ticker alternates the two pictures without
// rendering it again.
TEST_F(QLZMarqueeTest, OneHeadlineIsRenderedOncePerStart) {
    headlines({"ONLY"});
    ticker->start();
    EXPECT_EQ(log.take(), "ONLY#350");
    for (int64_t t = 0; t < 3; ++t) slide(t * 5240);
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(headline(), "ONLY");
    EXPECT_EQ(ticker->getCurrentImage(), ticker->getHeadlineImage());
}

// A hidden ticker does not advance; shown again, the pending step comes at the first due
// frame. A start during a slide keeps the step: the slide ends over the stock picture.
TEST_F(QLZMarqueeTest, HiddenTickerStandsAndStartDuringASlide) {
    headlines({"A", "B"});
    ticker->start();
    EXPECT_EQ(frames({0}), "640");
    ticker->setAttribute(VComponent::CLIP_VISIBLE, false);
    EXPECT_EQ(frames({60, 120}), "640 640");
    ticker->setAttribute(VComponent::CLIP_VISIBLE, true);
    EXPECT_EQ(frames({7000}), "480");
    ticker->start();
    EXPECT_EQ(ticker->getCurrentImage(), ticker->getStockImage());
    EXPECT_EQ(ticker->getPrevImage(), ticker->getStockImage());
    EXPECT_EQ(frames({7060, 7120, 7180}), "320 160 rest");
    EXPECT_EQ(headline(), "B");
}

// At rest the shown picture is drawn at the ticker's place; in a slide the incoming one at
// the offset and the outgoing one a ticker's width left of it; all clipped to the ticker.
TEST_F(QLZMarqueeTest, DrawingAtRestAndInASlide) {
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.clear();
    ticker->drawBody(g);
    EXPECT_EQ(g.take(), "doClip(0,580,800,20); doClip(0,0,800,600)");
    headlines({"A", "B"});
    ticker->start();
    ticker->drawBody(g);
    EXPECT_EQ(g.take(), "doClip(0,580,800,20); drawImage(vrk.ge.gui.NGraphicImage,0,580); doClip(0,0,800,600)");
    frames({0, 60});
    ticker->drawBody(g);
    EXPECT_EQ(g.take(),
              "doClip(0,580,800,20); drawImage(vrk.ge.gui.NGraphicImage,480,580); drawImage(vrk.ge.gui.NGraphicImage,-320,580); "
              "doClip(0,0,800,600)");
    auto listeners = db.getFrameListeners();
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners[0].get(), static_cast<vrk::ge::gui::AnimListener*>(ticker.get()));
}

// stop forgets the entries and the headline; without headlines nothing is rendered. In
// the resource builder the ticker has no pictures and draws nothing.
TEST_F(QLZMarqueeTest, StopAndBuilderMode) {
    headlines({"A", "B"});
    ticker->start();
    slide(0);
    EXPECT_EQ(headline(), "B");
    ticker->stop();
    EXPECT_EQ(headline(), "none");
    log.take();
    ticker->generateHeadlineImage();
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(frames({10000}), "rest");

    vrk::ge::Mgr::getSessionMgr()->putParameter("resource_builder", true);
    auto builder = std::make_shared<QLZMarquee>();
    ASSERT_TRUE(builder->init());
    EXPECT_EQ(builder->getStockImage(), nullptr);
    builder->setSize(800, 20);
    builder->addStockText(entry("S", 10));
    builder->addHeadlineText(entry("H", 10));
    builder->start();
    builder->animUpdate(nullptr, nullptr, 0, 0, 0);
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.clear();
    builder->drawBody(g);
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(g.take(), "doClip(0,0,800,20); doClip(0,0,800,600)");
}

}  // namespace
}  // namespace guitest
