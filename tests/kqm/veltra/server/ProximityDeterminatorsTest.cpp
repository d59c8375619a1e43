/*
 * Checks two ways of deciding whether one user sees another: by the distance between positions,
 * and by named regions with views that list further regions. The region tests build up one
 * determinator step by step, so each expectation depends on the region and view changes before it.
 * Since the determinator prints its search, the captured text shows which regions were compared
 * and where the search stopped, not just the answer. The last test changes the same tables from a
 * second thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/comm/WorldObjectDescriptorImpl.h"
#include "kqm/veltra/server/CartesianProximityDeterminator.h"
#include "kqm/veltra/server/RegionProximityDeterminator.h"
#include "kqm/veltra/server/dummy.h"
#include "platform/Exceptions.h"
#include "support/CommandLinkFixtures.h"

using kqm::veltra::comm::WorldObjectDescriptorImpl;
using kqm::veltra::server::CartesianProximityDeterminator;
using kqm::veltra::server::dummy;
using kqm::veltra::server::RegionProximityDeterminator;

namespace {

std::shared_ptr<WorldObjectDescriptorImpl> at(float x, float y, float z, const std::string& name = "u") {
    auto d = std::make_shared<WorldObjectDescriptorImpl>(name, name, "XXX", "");
    d->setPosition(x, y, z);
    return d;
}

// A newline at the end of the text adds no empty last line. Trailing blanks stay, which is why the
// expected verdicts below end in one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Distance within the range on squares: the range itself counts, -1 sees everything, any
// other negative range acts as its absolute value, and NaN sees nothing.
TEST(CartesianProximityDeterminator, InRangeOnSquares) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float ax, ay, az;
        float range;
        bool sees;
    };
    // The other object is at the origin, so the coordinates are the differences: 6, 8, 0 gives 36
    // + 64 = 100, just the square of 10, while 0.1 on z adds 0.01 and falls outside. A range of
    // -10 squares to the same 100. Only -1 is special, so it cannot be used to mean a distance of
    // 1. NaN sees nothing, as comparisons of order with it are false.
    const Case cases[] = {
        {"10 apart, range 10", 10, 0, 0, 10, true},
        {"10.001 apart, range 10", 10.001f, 0, 0, 10, false},
        {"10 apart on z, range 10", 0, 0, -10, 10, true},
        {"6, 8, 0 apart: 10", 6, 8, 0, 10, true},
        {"6, 8, 0.1 apart", 6, 8, 0.1f, 10, false},
        {"far, range -1", 1e30f, -1e30f, 5, -1.0f, true},
        {"10 apart, range -10", 10, 0, 0, -10, true},
        {"10.001 apart, range -10", 10.001f, 0, 0, -10, false},
        {"same place, range 0", 0, 0, 0, 0, true},
        {"NaN position", nan, 0, 0, 10, false},
        {"NaN range", 1, 0, 0, nan, false},
        {"infinitely far", std::numeric_limits<float>::infinity(), 0, 0, 10, false},
    };
    CartesianProximityDeterminator cartesian;
    const auto b = at(0, 0, 0);
    for (const Case& k : cases) {
        EXPECT_EQ(cartesian.proximityTest(*at(k.ax, k.ay, k.az), *b, k.range), k.sees) << k.what;
        // The test is symmetric, so swapping the two objects must not change the answer.
        EXPECT_EQ(cartesian.proximityTest(*b, *at(k.ax, k.ay, k.az), k.range), k.sees) << k.what;
    }
}

// A user sees the users of its own region, with or without a view, and of the regions its
// region's view lists; without a region nobody sees or is seen, without a word.
TEST(RegionProximityDeterminator, RegionsAndViews) {
    RegionProximityDeterminator regions;
    const auto tom = std::make_shared<dummy>("tom");
    const auto bob = std::make_shared<dummy>("bob");
    const auto nobody = std::make_shared<dummy>("nobody");
    regions.setUserRegion(tom, "hall");
    regions.setUserRegion(bob, "hall");
    EXPECT_EQ(test::printedBy([&] { EXPECT_TRUE(regions.proximityTest(*tom, *bob, 0)); }),
              "user source region hall\nuser dest region hall\nMATCH \n");
    // A user without a region, on either side, ends the test before the first line is printed.
    EXPECT_EQ(test::printedBy([&] {
                  EXPECT_FALSE(regions.proximityTest(*tom, *nobody, 0));
                  EXPECT_FALSE(regions.proximityTest(*nobody, *tom, 0));
              }),
              "");
    EXPECT_EQ(regions.getUserRegion(*nobody), std::nullopt);

    // bob moves on: tom's region must list bob's, in the order of the texts.
    regions.setUserRegion(bob, "yard");
    EXPECT_EQ(regions.getUserRegion(*bob), "yard");
    // A second setUserRegion replaces the first. The hall has no view yet, so no "NO" lines come
    // before the false match.
    EXPECT_EQ(test::printedBy([&] { EXPECT_FALSE(regions.proximityTest(*tom, *bob, 0)); }),
              "user source region hall\nuser dest region yard\nFALSE MATCH \n");
    // The regions are given out of order on purpose: they are tried as attic, cellar, yard, and
    // the search ends at the first match.
    regions.setRegionView("hall", std::vector<std::string>{"yard", "attic", "cellar"}, true);
    EXPECT_EQ(test::printedBy([&] { EXPECT_TRUE(regions.proximityTest(*tom, *bob, 0)); }),
              "user source region hall\nuser dest region yard\nNO attic  yard\nNO cellar  yard\nMATCH yard  yard\n");
    // Views work one way: the hall lists the yard, but the yard has no view, so tom sees bob and
    // bob does not see tom.
    EXPECT_FALSE(test::printedBy([&] { EXPECT_FALSE(regions.proximityTest(*bob, *tom, 0)); }).empty());

    // Passing false takes out just the named region; attic and cellar stay in the view.
    regions.setRegionView("hall", "yard", false);
    EXPECT_EQ(test::printedBy([&] { EXPECT_FALSE(regions.proximityTest(*tom, *bob, 0)); }),
              "user source region hall\nuser dest region yard\nNO attic  yard\nNO cellar  yard\nFALSE MATCH \n");

    // The view handed out is a copy, each region mapped to the one asked about.
    std::optional<std::map<std::string, std::string>> view = regions.getRegionView("hall");
    // This must stop the test when it fails, since the next lines dereference the optional.
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, (std::map<std::string, std::string>{{"attic", "hall"}, {"cellar", "hall"}}));
    view->emplace("yard", "hall");
    // The entry added to the copy must not show up here: the table still holds attic and cellar
    // alone.
    EXPECT_EQ(regions.getRegionView("hall")->size(), 2u);
    EXPECT_EQ(regions.getRegionView("yard"), std::nullopt);
    // Removing from a region without a view makes an empty one.
    regions.setRegionView("yard", "hall", false);
    // An empty view is not the same as none: this region gave nullopt before the removal and now
    // gives an empty map.
    EXPECT_EQ(regions.getRegionView("yard"), (std::map<std::string, std::string>{}));

    // The dumps show the final state: nobody, who was only asked about, has no row, and the yard
    // is listed with its empty view.
    EXPECT_EQ(test::printedBy([&] {
                  regions.dumpUserRegion();
                  regions.dumpRegionView();
              }),
              "User      Regions\n---------------------------------\ntom       hall\nbob       yard\n   \n"
              "Region\n---------------------------------\nhall       attic,cellar, \nyard        \n");
    EXPECT_THROW(regions.setUserRegion(nullptr, "hall"), platform::NullPointerException);
}

// The self-check's verdicts, in the order of its tests, among its other lines.
TEST(RegionProximityDeterminator, SelfCheckVerdicts) {
    // Searching for " next to " also catches the "NOT next to" lines, so both kinds of verdict are
    // collected in order.
    const std::vector<std::string> lines = linesOf(test::printedBy([] { RegionProximityDeterminator::main(); }));
    std::vector<std::string> verdicts;
    for (const std::string& line : lines)
        if (line.find(" next to ") != std::string::npos) verdicts.push_back(line);
    EXPECT_EQ(verdicts, (std::vector<std::string>{"bob next to tom ", "bob NOT next to tom ", "bob next to tom ", "Tom NOT next to Bob "}));
    // Each verdict follows its test's lines; the moves are announced.
    const auto lineAt = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    // A line that is not found gets the position lines.size(), so a missing announcement fails the
    // comparison. A missing verdict would pass it, but the list compared above already rules that
    // out. The verdicts looked up here occur once each, so finding the first is enough.
    EXPECT_LT(lineAt("--modify user region for Bob--"), lineAt("bob NOT next to tom "));
    EXPECT_LT(lineAt("--modify region View not symmetric--"), lineAt("Tom NOT next to Bob "));
    // The line right before a negative verdict must be the region test's own last line, which ties
    // the verdict to that test.
    EXPECT_EQ(lines[static_cast<size_t>(lineAt("bob NOT next to tom ")) - 1], "FALSE MATCH ");
    EXPECT_EQ(lines[static_cast<size_t>(lineAt("Tom NOT next to Bob ")) - 1], "FALSE MATCH ");
}

// The tables change on one thread while another tests and dumps them.
TEST(RegionProximityDeterminatorThreaded, TablesChangeWhileTested) {
    RegionProximityDeterminator regions;
    const auto tom = std::make_shared<dummy>("tom");
    const auto bob = std::make_shared<dummy>("bob");
    regions.setUserRegion(tom, "A");
    regions.setUserRegion(bob, "B");
    // tom is left out, so his region can be checked at the end whatever the timing.
    const std::shared_ptr<dummy> movers[] = {bob, std::make_shared<dummy>("guest"), std::make_shared<dummy>("host")};
    std::atomic<bool> done{false};
    // The tests and dumps print a lot. The capture starts before the thread does and ends after
    // the join, so no output is written while it is being set up or collected.
    testing::internal::CaptureStdout();
    std::thread changer([&] {
        for (int i = 0; !done.load(); ++i) {
            // The view changes repeat every four steps: add C, add B, remove C, remove B. With the
            // movers below taken in threes, bob goes to C at step 0, to B at step 3 and back to C
            // at step 6.
            regions.setRegionView("A", i % 2 ? "B" : "C", i % 4 < 2);
            regions.setUserRegion(movers[i % 3], i % 2 ? "B" : "C");
        }
    });
    for (int i = 0; i < 500; ++i) {
        // The answer is ignored because it depends on how the threads interleave; what matters is
        // that the calls finish while the tables change.
        regions.proximityTest(*tom, *bob, 0);
        if (i % 100 == 0) regions.dumpRegionView();
    }
    // The changer loops until it sees this flag, so it has to be set before the join, which would
    // otherwise wait forever.
    done.store(true);
    changer.join();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(regions.getUserRegion(*tom), "A");
}
