/*
 * Checks which animations QLZAnimSequence builds for a history record as seen from a given
 * building, and for standing effects that have no record. The fixture registers images whose width
 * equals their id, and describe turns a sequence into one line of text, so expected results can be
 * written as strings and the full table compared with a golden file. Some loop counts and delays
 * come from counters that outlive a test and move on with each build. Tests that need exact values
 * call alignCounters first; the others accept any starting point in the cycle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "support/Golden.h"
#include "support/SerialFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/IntAnimImpl.h"
#include "vrk/ge/gui/QLZAnimSequence.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/ViewableAnimImpl.h"

using vrk::ge::Company;
using vrk::ge::HistoryObject;
using vrk::ge::Mgr;
using vrk::ge::OrderConstants;
using vrk::ge::gui::Anim;
using vrk::ge::gui::QLZAnimSequence;
using vrk::ge::gui::ViewableAnimImpl;
using vrk::ge::util::VRKRect;

namespace {

// An image of a fixed size that never loads a file.
struct SizedImage : vrk::ge::gui::VRKImage {
    SizedImage(int32_t w, int32_t h) { setSize(w, h); }
};

constexpr int32_t TARGET = 1;  // owned by player 1
constexpr int32_t ACTOR = 2;   // owned by the local player
constexpr int32_t OTHER = 3;   // owned by player 2

// The registry with images 0 .. imageCount - 1, each as wide as its id and 40 high (so a
// member's bound rectangle names its image), and three registered companies.
class HistoryAnimTest : public ::testing::Test {
protected:
    void SetUp() override { setUpWith(480); }
    void TearDown() override {
        companies.clear();
        Mgr::destroy();
    }
    // Separate from SetUp so that a derived fixture can register fewer images. The ids run from 0
    // to imageCount - 1, so 480 covers images up to 479.
    void setUpWith(int32_t imageCount) {
        iotest::LogCapture quiet;
        Mgr::create();
        for (int32_t i = 0; i < imageCount; ++i)
            Mgr::getImageMgr()->registerImage(std::make_unique<SizedImage>(i, 40), "image " + std::to_string(i), i);
        // The owners are what sets the three buildings apart: player 1 is the target, player 0 the
        // local one that acts, player 2 a bystander.
        for (auto [id, owner] : {std::pair{TARGET, 1}, std::pair{ACTOR, 0}, std::pair{OTHER, 2}}) {
            auto c = std::make_shared<Company>();
            c->setOwner(owner);
            ASSERT_EQ(Mgr::getGameObjMgr()->addObject(c.get(), id), id);
            // Keeps the company alive after the loop's own pointer goes; the registry was handed a
            // plain pointer.
            companies.push_back(c);
        }
    }

    // By default the local player's company acts on TARGET. Tests that need another case change
    // the fields of the returned record before they build from it.
    static std::shared_ptr<HistoryObject> record(int32_t id, int32_t status, int32_t success, int32_t duration = 1) {
        auto h = std::make_shared<HistoryObject>();
        h->mOrderID = static_cast<int8_t>(id);
        h->mStatus = static_cast<int8_t>(status);
        h->mSuccess = static_cast<int16_t>(success);
        h->mDestCompID = TARGET;
        h->mSrcCompanyID = ACTOR;
        h->mSrcPlayer = 0;
        h->mDuration = static_cast<int8_t>(duration);
        return h;
    }
    // The building is the id of the company the record is viewed from, so the same record can give
    // different sequences for target, actor and bystander.
    static QLZAnimSequence::Ptr create(int32_t id, int32_t status, int32_t success, int32_t building) {
        return QLZAnimSequence::create(nullptr, record(id, status, success), building);
    }

    // Writes the image, loop count, frame rate and position, then the remaining properties only
    // where they differ from the usual. Image 454 gives "img454 ... (-227,-40)": x is minus half
    // the width, rounded toward zero, and y is minus the height. A member of another type gives
    // "?".
    static std::string member(const QLZAnimSequence& seq, int32_t i) {
        auto a = std::dynamic_pointer_cast<ViewableAnimImpl>(seq.getAnim(i));
        if (!a) return "?";
        auto r = a->getBoundRect();
        std::ostringstream out;
        out << "img" << r->w << " x" << a->getTotalLoops() << " @" << a->getFrameRate() << " (" << r->x << "," << r->y
            << ")";
        // The rectangle is given back only after its fields have been written out.
        VRKRect::recycle(r);
        if (a->usesStencil()) out << " stencil";
        if (!a->isAutohide()) out << " stays";
        if (a->getDelay()) out << " wait" << a->getDelay();
        if (seq.getTaperCel(i) != 1) out << " taper" << seq.getTaperCel(i);
        return out.str();
    }
    // A missing sequence gives "-", while one without members gives its layers and code followed
    // by "{}", so the two cases stay distinct in the listing. Delays appear only when they are not
    // 0.
    static std::string describe(const QLZAnimSequence::Ptr& seq) {
        if (!seq) return "-";
        std::ostringstream out;
        out << "layer";
        for (int32_t l = 0; l < 6; ++l)
            if (seq->visibleOnLayer(l)) out << " " << l;
        out << " code " << seq->getCode();
        if (seq->getDelay()) out << " start" << seq->getDelay();
        if (seq->getMSecDelay()) out << " ms" << seq->getMSecDelay();
        out << " {";
        for (int32_t i = 0; i < seq->getAnimCount(); ++i) out << (i ? "; " : "") << member(*seq, i);
        out << "}";
        return out.str();
    }

    // Advances the rotating loop count and the fire-bomb delay until the next values are
    // the first of their cycles, so that what follows does not depend on earlier tests.
    static void alignCounters() {
        // The loop counts run 2, 4, 1, 3, 5. Stopping right after a 5 makes the next one 2, and
        // five tries are enough to meet it from any start.
        for (int i = 0; i < 5; ++i) {
            auto seq = create(OrderConstants::BUILD_PRODUCT, HistoryObject::ACTIVE, 1, -1);
            auto loop = std::dynamic_pointer_cast<ViewableAnimImpl>(seq->getAnim(0));
            if (loop->getTotalLoops() == 5) break;
        }
        // The delays run 0, 20, 40, 60, 10, 30, 50, so stopping after 50 makes the next one 0. It
        // builds for TARGET because a build for the actor's own building does not move this
        // counter.
        for (int i = 0; i < 7; ++i)
            if (create(OrderConstants::FIREBOMB, HistoryObject::ACTIVE, 1, TARGET)->getDelay() == 50) break;
    }

    std::vector<std::shared_ptr<Company>> companies;
};

}  // namespace

TEST_F(HistoryAnimTest, EveryRowMatchesTheListing) {
    alignCounters();
    std::ostringstream listing;
    // The order of these loops is part of the expected result: builds move the shared counters, so
    // a reordered or added call would change the numbers in later rows. There are 78 ids with 2
    // states and 3 outcomes, which makes 468 rows of four views.
    for (int32_t id = 0; id <= 77; ++id)
        for (int32_t status : {HistoryObject::PENDING, HistoryObject::ACTIVE})
            for (int32_t success : {1, -1, -3}) {
                listing << id << (status == HistoryObject::PENDING ? " pending " : " active ") << success << ":";
                for (auto [name, building] : {std::pair{"target", TARGET}, std::pair{"actor", ACTOR},
                                              std::pair{"other", OTHER}, std::pair{"none", -1}})
                    listing << " " << name << " " << describe(create(id, status, success, building)) << ";";
                listing << "\n";
            }
    const std::string path = test::testsPath("vrk/ge/gui/golden/history_animations.txt");
    // With the variable set, the listing overwrites the golden file first and the comparison then
    // reads back what was just written. The stream is a temporary, so the file is closed before it
    // is opened for reading.
    if (std::getenv("TARVEL_UPDATE_GOLDEN")) std::ofstream(path) << listing.str();
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden listing at " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(listing.str(), golden.str());
}

TEST_F(HistoryAnimTest, RecordsThatShowNothing) {
    EXPECT_EQ(QLZAnimSequence::create(nullptr, nullptr, TARGET), nullptr);
    EXPECT_EQ(create(80, HistoryObject::ACTIVE, 1, TARGET), nullptr);
    EXPECT_EQ(create(-1, HistoryObject::ACTIVE, 1, TARGET), nullptr);
    EXPECT_EQ(create(OrderConstants::SCOPE, HistoryObject::PENDING, 1, TARGET), nullptr);
    EXPECT_EQ(create(OrderConstants::BUILD_ADMIN, HistoryObject::ACTIVE, -1, ACTOR), nullptr);
    // A spying success is shown only where the local player acted.
    auto h = record(OrderConstants::INFILTRATE_COMP, HistoryObject::ACTIVE, 1);
    // Only the acting player changes between the two builds, so the differing answers depend on
    // that field alone.
    h->mSrcPlayer = 1;
    EXPECT_EQ(QLZAnimSequence::create(nullptr, h, TARGET), nullptr);
    h->mSrcPlayer = 0;
    EXPECT_NE(QLZAnimSequence::create(nullptr, h, TARGET), nullptr);
}

TEST_F(HistoryAnimTest, AnIdNamingNoCompanyCountsAsNoBuilding) {
    // A sabotage record aimed at no company: seen from a building without one (-1), and
    // from an id under which nothing (or no company) is registered, alike.
    auto h = record(OrderConstants::SABOTAGE, HistoryObject::ACTIVE, -1);
    h->mDestCompID = -1;
    const std::string none = describe(QLZAnimSequence::create(nullptr, h, -1));
    // The text is pinned first; otherwise two missing sequences, both "-", would pass the
    // comparison below.
    EXPECT_EQ(none, "layer 2 code 44 {img454 x-1 @10 (-227,-40) stencil}");
    EXPECT_EQ(describe(QLZAnimSequence::create(nullptr, h, 999)), none);
}

TEST_F(HistoryAnimTest, ConstructionLoopsRotate) {
    alignCounters();
    std::string counts;
    // Seven builds go past the cycle of five, so the wrap back to 2 is seen too.
    for (int i = 0; i < 7; ++i) {
        auto seq = create(OrderConstants::BUILD_HR, HistoryObject::ACTIVE, 0, ACTOR);
        counts += std::to_string(std::dynamic_pointer_cast<ViewableAnimImpl>(seq->getAnim(0))->getTotalLoops()) + " ";
    }
    EXPECT_EQ(counts, "2 4 1 3 5 2 4 ");
}

TEST_F(HistoryAnimTest, FireBombsStaggerAndLeaveTheRecordAlone) {
    alignCounters();
    auto h = record(OrderConstants::FIREBOMB, HistoryObject::ACTIVE, 1, 3);
    std::string delays;
    for (int i = 0; i < 8; ++i) {
        // Target and bystander take turns and still draw from one counter. It grows by 20 and
        // wraps at 70: after 60 comes 80 - 70 = 10, and after 50 comes 0 again.
        auto seq = QLZAnimSequence::create(nullptr, h, i % 2 ? OTHER : TARGET);
        delays += std::to_string(seq->getDelay()) + " ";
        EXPECT_FALSE(seq->isAutohide());
        EXPECT_EQ(seq->getDuration(), 0);
        EXPECT_FALSE(seq->isContinued());  // cleared at the next clearing
    }
    EXPECT_EQ(delays, "0 20 40 60 10 30 50 0 ");
    // On the local player's own building it starts at once and the counter stays.
    EXPECT_EQ(QLZAnimSequence::create(nullptr, h, ACTOR)->getDelay(), 0);
    // The last delay in the loop was 0, so 20 is the next step. If the build for ACTOR had moved
    // the counter, this would be 40.
    EXPECT_EQ(QLZAnimSequence::create(nullptr, h, OTHER)->getDelay(), 20);
    EXPECT_EQ(h->mDuration, 3);  // the saved record is never written
}

TEST_F(HistoryAnimTest, IsContinuedCountsDownItsOwnCopy) {
    auto h = record(OrderConstants::LOCKDOWN, HistoryObject::PENDING, 0, 2);
    auto seq = QLZAnimSequence::create(nullptr, h, TARGET);
    auto twin = QLZAnimSequence::create(nullptr, h, TARGET);
    std::string answers;
    // Asking changes the answer: each call uses up one turn. A duration of 2 gives true twice and
    // false from then on.
    for (int i = 0; i < 4; ++i) answers += seq->isContinued() ? "T" : "F";
    EXPECT_EQ(answers, "TTFF");
    // The twin was built from the same record and still has its full count, so the countdown
    // belongs to the sequence and not to the record.
    EXPECT_TRUE(twin->isContinued());
    EXPECT_EQ(h->mDuration, 2);
    EXPECT_FALSE(QLZAnimSequence::getLockout()->isContinued());  // no record
}

TEST_F(HistoryAnimTest, LayersIdentityAndCode) {
    auto h = record(OrderConstants::LOCKDOWN, HistoryObject::PENDING, 0);
    auto seq = QLZAnimSequence::create(nullptr, h, TARGET);
    EXPECT_TRUE(seq->visibleOnLayer(2));
    EXPECT_FALSE(seq->visibleOnLayer(3));
    EXPECT_FALSE(seq->visibleOnLayer(6));
    EXPECT_FALSE(seq->visibleOnLayer(-1));
    // Layers outside 0 to 5 are ignored. The loop looks at the six real layers to make sure that
    // neither number landed on one of them.
    seq->addLayer(9);
    seq->addLayer(-1);
    for (int32_t l = 0; l < 6; ++l) EXPECT_EQ(seq->visibleOnLayer(l), l == 2) << l;
    seq->addLayer(5);
    EXPECT_TRUE(seq->visibleOnLayer(5));

    auto same = record(OrderConstants::LOCKDOWN, HistoryObject::PENDING, 0);
    EXPECT_TRUE(seq->equals(h.get()));
    // equals compares identity: a record with the same contents is still a different one, and null
    // matches nothing.
    EXPECT_FALSE(seq->equals(same.get()));
    EXPECT_FALSE(seq->equals(nullptr));
    EXPECT_EQ(seq->getHistoryObject(), h);
    EXPECT_EQ(seq->getCode(), OrderConstants::LOCKDOWN);
}

TEST_F(HistoryAnimTest, StandingEffects) {
    // Each row pairs a factory, called through its pointer, with the text that describe gives for
    // its result.
    struct Case {
        QLZAnimSequence::Ptr (*make)();
        const char* shows;
    };
    const Case cases[] = {
        {&QLZAnimSequence::getLawsuit, "layer 1 code 0 {img436 x1 @10 (-218,-40); img437 x-1 @10 (-218,-40)}"},
        {&QLZAnimSequence::getLockdown, "layer 2 code 0 {img453 x1 @10 (-226,-40) stencil stays}"},
        {&QLZAnimSequence::getLockout, "layer 3 code 0 {img473 x-1 @10 (-236,-40)}"},
        {&QLZAnimSequence::getLegalScrutiny, "layer 1 code 0 {img447 x-1 @10 (-223,-40) stencil}"},
        {&QLZAnimSequence::getSecurePasswords, "layer 3 code 0 {img471 x-1 @5 (-235,-40)}"},
        {&QLZAnimSequence::getLawyerBloat, "layer 1 code 0 {img449 x1 @10 (-224,-40); img450 x-1 @10 (-225,-40)}"},
    };
    for (const Case& c : cases) {
        auto seq = c.make();
        EXPECT_EQ(describe(seq), c.shows);
        EXPECT_EQ(seq->getHistoryObject(), nullptr);
        // seq is still held here, so its address cannot be reused and differing pointers do mean a
        // new object.
        EXPECT_NE(c.make(), seq);  // built fresh on every call
    }
}

TEST_F(HistoryAnimTest, FirewallAndVirusStagger) {
    auto firewall = QLZAnimSequence::getFirewall();
    const std::string shown = describe(firewall);
    EXPECT_EQ(shown.substr(0, 14), "layer 3 code 0");
    // Only the two ends of the text are compared, because a delay other than 0 puts its "ms" part
    // between the code and the members.
    EXPECT_EQ(shown.substr(shown.find(" {")), " {img476 x1 @10 (-238,-40); img477 x-1 @5 (-238,-40)}");
    std::string delays = std::to_string(firewall->getMSecDelay());
    for (int i = 0; i < 8; ++i) delays += " " + std::to_string(QLZAnimSequence::getFirewall()->getMSecDelay());
    // A rotation of 0, 50, 100, 150, whatever earlier calls left.
    EXPECT_NE(std::string("0 50 100 150 0 50 100 150 0 50 100 150 0").find(delays), std::string::npos) << delays;

    auto virus = QLZAnimSequence::getVirus();
    EXPECT_EQ(virus->getAnimCount(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<ViewableAnimImpl>(virus->getAnim(0))->getFrameRate(), 4);
    delays = std::to_string(virus->getMSecDelay());
    for (int i = 0; i < 9; ++i) delays += " " + std::to_string(QLZAnimSequence::getVirus()->getMSecDelay());
    // The same search for a cycle of five steps, with ten delays; the reference text is long
    // enough for a run that starts at any of the five.
    EXPECT_NE(std::string("0 50 100 150 200 0 50 100 150 200 0 50 100 150 200 0 50 100 150").find(delays),
              std::string::npos)
        << delays;
}

TEST_F(HistoryAnimTest, DefaultsAndCrimeFactories) {
    auto anim = QLZAnimSequence::getDefaultAnim(nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->getCelCount(), 1);
    EXPECT_EQ(QLZAnimSequence::getDefaultSequence(record(0, HistoryObject::ACTIVE, 1), nullptr), nullptr);
    auto h = record(OrderConstants::THEFT, HistoryObject::ACTIVE, 1);
    // The code is 0 because the factory is called directly; create gave 44 for the sabotage record
    // with the same picture.
    EXPECT_EQ(describe(QLZAnimSequence::doCriminalThing(h, -1)), "layer 2 code 0 {img454 x-1 @10 (-227,-40) stencil}");
    EXPECT_EQ(QLZAnimSequence::getCriminalDefault(h, TARGET), nullptr);  // a success
}

namespace {

// Images only up to 456: the fire (457) and the later ones are missing.
class HistoryAnimFewImagesTest : public HistoryAnimTest {
protected:
    // Replaces the base set-up instead of adding to it, so the registry is created once, with ids
    // 0 to 456.
    void SetUp() override { setUpWith(457); }
};

}  // namespace

TEST_F(HistoryAnimFewImagesTest, MembersWithoutPictureAreLeftOut) {
    EXPECT_EQ(describe(create(OrderConstants::FIREBOMB, HistoryObject::ACTIVE, 1, ACTOR)),
              "layer 2 code 45 {img456 x1 @10 (-228,-40)}");
    // With its picture missing, the sequence still exists and keeps its layer and code, but has no
    // members. Callers must therefore expect a count of 0 as well as a null sequence.
    EXPECT_EQ(describe(create(OrderConstants::LOCKOUT, HistoryObject::ACTIVE, 1, TARGET)), "layer 3 code 66 {}");
}

namespace {

class HistoryAnimThreadedTest : public HistoryAnimTest {};

}  // namespace

TEST_F(HistoryAnimThreadedTest, StaggerCountersLoseNoStep) {
    // Two threads build firewalls at once: every step of the counter is taken once, so each
    // of the four delays comes up equally often.
    std::atomic<int> counts[4] = {};
    // The delays 0, 50, 100 and 150 divided by 50 give the index 0 to 3. The counts are atomic
    // because both threads add to the same four.
    auto build = [&] {
        for (int i = 0; i < 400; ++i) counts[QLZAnimSequence::getFirewall()->getMSecDelay() / 50]++;
    };
    std::thread a(build), b(build);
    a.join();
    b.join();
    // Two threads with 400 builds each make 800 steps, and 800 / 4 = 200. The total is a multiple
    // of the cycle, so the point where the counter started does not matter, while a lost or
    // doubled step would make the counts uneven.
    for (auto& n : counts) EXPECT_EQ(n.load(), 200);
}
