#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kqm/veltra/comm/WriteBudget.h"

using kqm::veltra::comm::WriteBudget;

namespace {

// A queue of pieces under a budget, as a connection keeps one: it lets go of each piece once
// it has sent it whole; failed by the budget, it lets go of everything.
class Queue final : public WriteBudget::Holder {
public:
    Queue(std::shared_ptr<WriteBudget> budget, std::string name) : Holder(std::move(budget)), name_(std::move(name)) {}
    ~Queue() {
        const std::lock_guard<std::mutex> held(budget().lock());
        letGo();
    }

    // Takes the pieces in one write, then sends `sent` bytes of its queue; false when the
    // budget fails this queue instead (it then lets go of what it held).
    bool take(const WriteBudget::Pieces& pieces, size_t sent, std::vector<std::string>& failures) {
        const std::lock_guard<std::mutex> held(budget().lock());
        if (!budget().admit(*this, pieces, failures)) {
            letGo();
            return false;
        }
        for (const WriteBudget::Buffer& piece : pieces) {
            budget().hold(*this, piece, piece->size());
            queued_.push_back({piece, 0});
        }
        while (sent > 0 && !queued_.empty()) {
            Queued& front = queued_.front();
            const size_t n = std::min(sent, front.piece->size() - front.at);
            front.at += n;
            sent -= n;
            budget().sent(*this, n);
            if (front.at < front.piece->size()) break;
            budget().release(*this, front.piece, 0);
            queued_.pop_front();
        }
        return true;
    }
    bool failed = false;

private:
    struct Queued {
        WriteBudget::Buffer piece;
        size_t at;
    };
    void evicted() override {
        failed = true;
        letGo();
    }
    std::string description() const override { return name_; }
    void letGo() {
        for (const Queued& q : queued_) budget().release(*this, q.piece, q.piece->size() - q.at);
        queued_.clear();
    }

    const std::string name_;
    std::deque<Queued> queued_;
};

}  // namespace

// A write whose new pieces would pass the budget fails the queues whose failure frees what it
// needs, taken from those that have the most bytes still to go out, with a line each; when
// those that have more than the writer (first among equals) cannot free enough together, the
// writer is refused instead and nobody else fails. A piece counts once however many queues
// hold it, and leaves the budget with its last holder: failing a queue that shares all it
// holds frees nothing, and is not done for nothing.
TEST(WriteBudget, AWritePastTheBudgetFailsOnlyTheQueuesWhoseFailureMakesRoom) {
    // A take: a queue takes pieces (named by a letter and their length; one name, one piece)
    // in one write, and then sends `sent` bytes of its queue.
    struct Take {
        std::string queue;
        std::vector<std::string> pieces;
        size_t sent = 0;
    };
    struct Case {
        const char* what;
        std::vector<Take> before;  // within the budget of 100
        Take write;
        bool admitted;
        std::vector<std::string> failed;  // in order; the writer alone when refused
        size_t held;                      // the budget's bytes afterwards
    };
    const Case cases[] = {
        {"another holds the most", {{"A", {"a50"}}, {"B", {"b30"}}}, {"C", {"c40"}}, true, {"A"}, 70},
        {"the writer holds the most", {{"A", {"a30"}}, {"C", {"c50"}}}, {"C", {"d40"}}, false, {"C"}, 30},
        {"the writer first among equals", {{"A", {"a40"}}, {"C", {"c40"}}}, {"C", {"d30"}}, false, {"C"}, 40},
        {"what went out is not counted for the choice", {{"A", {"a60"}, 40}, {"B", {"b30"}}}, {"C", {"c30"}}, true, {"B"}, 90},
        {"a piece sent whole leaves the budget", {{"A", {"a30", "e30"}, 40}, {"B", {"b40"}}}, {"C", {"c30"}}, true, {}, 100},
        {"a shared piece leaves with its last holder", {{"A", {"s60"}}, {"B", {"s60"}}}, {"C", {"c50"}}, true, {"A", "B"}, 50},
        {"a piece held already costs nothing", {{"A", {"s60"}}, {"B", {"b30"}}}, {"C", {"s60"}}, true, {}, 90},
        {"nothing to fail", {}, {"C", {"c40", "d70"}}, false, {"C"}, 0},
        {"a piece taken twice counts once", {}, {"C", {"s60", "s60"}}, true, {}, 60},
        {"a failure that frees nothing is not made", {{"A", {"s60"}}, {"C", {"s60"}, 30}}, {"C", {"c50"}}, false, {"C"}, 60},
        {"failing a holder of what the write brings makes no room", {{"A", {"s50"}}}, {"C", {"s50", "c60"}}, false, {"C"}, 50},
        {"holders whose failure frees nothing are spared",
         {{"A", {"s40"}}, {"B", {"s40"}}, {"C", {"s40"}, 30}, {"D", {"d30"}}},
         {"C", {"c40"}},
         true,
         {"D"},
         80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto budget = std::make_shared<WriteBudget>(100);
        std::map<std::string, WriteBudget::Buffer> pieces;
        std::map<std::string, std::unique_ptr<Queue>> queues;
        std::vector<std::string> failures;
        const auto take = [&](const Take& t) {
            WriteBudget::Pieces taken;
            for (const std::string& name : t.pieces) {
                WriteBudget::Buffer& piece = pieces[name];
                if (!piece) piece = std::make_shared<const std::vector<uint8_t>>(std::stoul(name.substr(1)));
                taken.push_back(piece);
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
