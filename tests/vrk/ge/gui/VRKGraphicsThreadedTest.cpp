/*
 * Runs marking threads against a committing main thread on one shared VRKGraphics, then checks
 * that each marked rectangle lies inside a committed region. The markers log their rectangles in
 * separate vectors, while the main thread alone commits, steps through the output and collects it.
 * An atomic count of running markers ends the main loop, and the logs are compared only after the
 * threads are joined.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "vrk/ge/gui/VRKGraphics.h"

using vrk::ge::gui::VRKGraphics;

namespace {

using Rect = std::array<int32_t, 4>;

constexpr int kMarkers = 3;
constexpr int kPerMarker = 3000;

bool contains(const Rect& outer, const Rect& inner) {
    return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[0] + outer[2] >= inner[0] + inner[2] &&
           outer[1] + outer[3] >= inner[1] + inner[3];
}

}  // namespace

// Three threads mark rectangles while a fourth commits and reads the frames: every marked
// rectangle lies inside a region of the commit that followed it, so nothing is lost.
TEST(VRKGraphicsThreaded, MarkingWhileCommittingLosesNothing) {
    VRKGraphics g;
    ASSERT_TRUE(g.init(nullptr, 800, 600, 16, 50));

    // Sized before the threads start and never resized, so each thread can append to its own
    // vector without a lock.
    std::vector<std::vector<Rect>> marked(kMarkers);
    std::atomic<int> marking{kMarkers};
    std::vector<std::thread> threads;
    for (int t = 0; t < kMarkers; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            uint32_t seed = 12345u + static_cast<uint32_t>(t);
            auto next = [&seed](uint32_t bound) {
                // A fixed seed per thread repeats the same rectangles on each run. The low bits of
                // such a generator have short periods, so they are shifted out.
                seed = seed * 1103515245u + 12345u;
                return static_cast<int32_t>((seed >> 8) % bound);
            };
            for (int i = 0; i < kPerMarker; ++i) {
                // The largest right edge is 759 + 40 = 799 and the largest bottom edge 559 + 40 =
                // 599, so each rectangle fits on the screen.
                Rect r{next(760), next(560), 1 + next(40), 1 + next(40)};
                marked[static_cast<size_t>(t)].push_back(r);
                g.addUpdateRegion(r[0], r[1], r[2], r[3]);
                if (i % 500 == 0) g.updateAll();
            }
            marking.fetch_sub(1);
        });
    }

    std::vector<Rect> committed;
    int frames = 0;
    auto drain = [&] {
        if (!g.commitUpdateRegions()) return;
        ++frames;
        int inFrame = 0;
        while (g.nextUpdateRegion()) {
            g.clipToUpdateRegion();
            committed.push_back({g.getClipLeft(), g.getClipTop(), g.getClipWidth(), g.getClipHeight()});
            ++inFrame;
        }
        // A frame can hold no more regions than the queue length given to init.
        EXPECT_LE(inFrame, 50);
    };
    while (marking.load() > 0) drain();
    for (auto& thread : threads) thread.join();
    // Picks up what was marked after the last commit of the loop; without it those rectangles
    // would be missing from committed.
    drain();

    EXPECT_GT(frames, 0);
    for (const auto& rects : marked) {
        for (const auto& r : rects) {
            bool covered = false;
            for (const auto& region : committed) {
                if (contains(region, r)) {
                    covered = true;
                    break;
                }
            }
            ASSERT_TRUE(covered) << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
        }
    }
}
