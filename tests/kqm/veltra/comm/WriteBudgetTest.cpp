#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kqm/veltra/comm/WriteBudget.h"

using kqm::veltra::comm::WriteBudget;

namespace {

// A queue of buffers under a budget, as a connection keeps one: what it takes it holds whole
// until it lets go; failed by the budget, it lets go of everything.
class Queue final : public WriteBudget::Holder {
public:
    Queue(std::shared_ptr<WriteBudget> budget, std::string name) : Holder(std::move(budget)), name_(std::move(name)) {}
    ~Queue() {
        const std::lock_guard<std::mutex> held(budget().lock());
        letGo();
    }

    // Takes the buffers in one write, of which sent bytes went out at once; false when the
    // budget fails this queue instead (it then lets go of what it held).
    bool take(const std::vector<WriteBudget::Buffer>& buffers, size_t sent, std::vector<std::string>& failures) {
        const std::lock_guard<std::mutex> held(budget().lock());
        if (!budget().admit(*this, buffers, failures)) {
            letGo();
            return false;
        }
        for (const WriteBudget::Buffer& buffer : buffers) {
            budget().hold(*this, buffer, buffer->size());
            held_.push_back(buffer);
        }
        budget().sent(*this, sent);
        return true;
    }
    bool failed = false;

private:
    void evicted() override {
        failed = true;
        letGo();
    }
    std::string description() const override { return name_; }
    void letGo() {
        // What was sent of the buffers is no longer told apart here: the budget counts it down
        // to nothing.
        for (const WriteBudget::Buffer& buffer : held_) budget().release(*this, buffer, buffer->size());
        held_.clear();
    }

    const std::string name_;
    std::vector<WriteBudget::Buffer> held_;
};

}  // namespace

// A write whose new buffers would pass the budget fails the queue that has the most bytes
// still to go out, with a line each, until the write fits; the writer, when it has the most
// (first among equals), is refused instead. A buffer counts once however many queues hold it,
// and leaves the budget with its last holder.
TEST(WriteBudget, AWritePastTheBudgetFailsTheQueuesThatHoldTheMost) {
    // A take: a queue takes buffers (named by a letter and their length) in one write, of which
    // `sent` bytes went out at once.
    struct Take {
        std::string queue;
        std::vector<std::string> buffers;
        size_t sent = 0;
    };
    struct Case {
        const char* what;
        std::vector<Take> before;  // within the budget of 100
        Take write;
        bool admitted;
        std::vector<std::string> failed;  // in order; the writer last when refused
        size_t held;                      // the budget's bytes afterwards
    };
    const Case cases[] = {
        {"another holds the most", {{"A", {"a50"}}, {"B", {"b30"}}}, {"C", {"c40"}}, true, {"A"}, 70},
        {"the writer holds the most", {{"A", {"a30"}}, {"C", {"c50"}}}, {"C", {"d40"}}, false, {"C"}, 30},
        {"the writer first among equals", {{"A", {"a40"}}, {"C", {"c40"}}}, {"C", {"d30"}}, false, {"C"}, 40},
        {"what went out is not counted for the choice", {{"A", {"a60"}, 40}, {"B", {"b30"}}}, {"C", {"c30"}}, true, {"B"}, 90},
        {"a shared buffer leaves with its last holder", {{"A", {"s60"}}, {"B", {"s60"}}}, {"C", {"c50"}}, true, {"A", "B"}, 50},
        {"a buffer held already costs nothing", {{"A", {"s60"}}, {"B", {"b30"}}}, {"C", {"s60"}}, true, {}, 90},
        {"nothing to fail", {}, {"C", {"c40", "d70"}}, false, {"C"}, 0},
        {"a buffer taken twice counts once", {}, {"C", {"s60", "s60"}}, true, {}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto budget = std::make_shared<WriteBudget>(100);
        std::map<std::string, WriteBudget::Buffer> buffers;
        std::map<std::string, std::unique_ptr<Queue>> queues;
        std::vector<std::string> failures;
        const auto take = [&](const Take& t) {
            std::vector<WriteBudget::Buffer> taken;
            for (const std::string& name : t.buffers) {
                WriteBudget::Buffer& buffer = buffers[name];
                if (!buffer) buffer = std::make_shared<const std::vector<uint8_t>>(std::stoul(name.substr(1)));
                taken.push_back(buffer);
            }
            std::unique_ptr<Queue>& queue = queues[t.queue];
            if (!queue) queue = std::make_unique<Queue>(budget, t.queue);
            return queue->take(taken, t.sent, failures);
        };
        for (const Take& t : c.before) ASSERT_TRUE(take(t));
        ASSERT_TRUE(failures.empty());
        EXPECT_EQ(take(c.write), c.admitted);
        ASSERT_EQ(failures.size(), c.failed.size());
        for (size_t i = 0; i < failures.size(); ++i) {
            EXPECT_TRUE(failures[i].starts_with("WARNING:  CommandConnection:  Failed the connection to " + c.failed[i] + ", "))
                << failures[i];
            EXPECT_EQ(queues[c.failed[i]]->failed, c.failed[i] != c.write.queue);
        }
        EXPECT_EQ(budget->heldBytes(), c.held);
        queues.clear();
        EXPECT_EQ(budget->heldBytes(), 0u);
    }
}
