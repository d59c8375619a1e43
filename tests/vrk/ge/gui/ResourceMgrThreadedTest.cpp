/*
 * Runs four writer threads and two reader threads against one ResourceMgr and then checks on the
 * main thread what it holds. The containers are all made before the first thread starts, so the
 * threads only read `stored` and contend for nothing but the manager and the counter of finished
 * writers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VContainer.h"

namespace {

using vrk::ge::gui::ResourceMgr;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

constexpr int WRITERS = 4;
constexpr int READERS = 2;
constexpr int ENTRIES = 200;

std::string idOf(int writer, int i) { return "w" + std::to_string(writer) + "-" + std::to_string(i); }

// Screens look containers up while the loader and other screens store them: every entry
// stored is found afterwards under its ID, and a contested ID holds one of the stored ones.
TEST(ResourceMgrThreaded, StoresAndLookUpsFromSeveralThreadsLoseNothing) {
    ResourceMgr resources;
    std::vector<std::vector<std::shared_ptr<VContainer>>> stored(WRITERS);
    for (auto& list : stored)
        for (int i = 0; i < ENTRIES; ++i) list.push_back(std::make_shared<VContainer>());

    // Keeps the readers looking up until the last writer has finished, so lookups overlap the
    // storing.
    std::atomic<int> writersDone{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < ENTRIES; ++i) {
                resources.addResource(idOf(w, i), stored[w][i]);
                resources.addResource("shared", stored[w][i]);
            }
            ++writersDone;
        });
    }
    for (int r = 0; r < READERS; ++r) {
        threads.emplace_back([&, r] {
            // The offset r keeps readers apart: at n = 5, reader 1 asks for "w2-5". An ID may not
            // be stored yet, so results are ignored.
            for (int n = 0; writersDone.load() < WRITERS; ++n) {
                (void)resources.getResource(idOf((n + r) % WRITERS, n % ENTRIES));
                (void)resources.getResource("shared");
            }
        });
    }
    for (auto& t : threads) t.join();

    for (int w = 0; w < WRITERS; ++w)
        for (int i = 0; i < ENTRIES; ++i)
            EXPECT_EQ(resources.getResource(idOf(w, i)), stored[w][i]) << idOf(w, i);
    // Each writer stores in order, so the final "shared" must be some writer's entry 199;
    // scheduling decides whose.
    const std::shared_ptr<VComponent> shared = resources.getResource("shared");
    bool isLastOfAWriter = false;
    for (const auto& list : stored) isLastOfAWriter = isLastOfAWriter || shared == list.back();
    EXPECT_TRUE(isLastOfAWriter);
}

}  // namespace
