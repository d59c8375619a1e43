#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "WorldFixture.h"
#include "platform/Value.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/util/HashVector.h"

namespace aitest {

// What a test reads of a plan's step: its turn, its order kind (NO_ORDER for a step without
// order) and the order's target company.
struct StepView {
    int32_t turn;
    int32_t order;
    int32_t target;
    bool operator==(const StepView&) const = default;
};
inline void PrintTo(const StepView& s, std::ostream* os) {
    *os << "{turn " << s.turn << ", order " << s.order << ", target " << s.target << "}";
}

inline std::vector<StepView> stepsOf(const vrk::ge::ai::AIPlan& plan) {
    std::vector<StepView> out;
    for (const auto& a : plan.mActions) {
        const auto& o = a->getOrder();
        out.push_back({a->getTurn(), o ? o->mOrderNum : vrk::ge::Order::NO_ORDER, o ? o->mTargetCompId : -1});
    }
    return out;
}

// The order of the plan's step, which must have one.
inline const vrk::ge::Order& orderAt(const vrk::ge::ai::AIPlan& plan, size_t step) {
    const auto& o = plan.mActions.at(step)->getOrder();
    if (!o) throw std::logic_error("step without order");
    return *o;
}
inline int32_t intParam(const vrk::ge::Order& o, const char* key) {
    return o.mParams->getIntWithKey(platform::Value(key));
}
inline bool boolParam(const vrk::ge::Order& o, const char* key) {
    return o.mParams->getBooleanWithKey(platform::Value(key));
}

// Dice that show the queued faces first, one per die, then their top face; lent to the game
// over the fixture's top-face dice while the returned loan lives.
class FaceDice : public TopFaceDice {
public:
    int32_t roll(int32_t count, int32_t sides) override {
        int32_t sum = 0;
        for (int32_t i = 0; i < count; ++i) {
            draws.push_back(sides);
            sum += faces.empty() ? sides : faces.front();
            if (!faces.empty()) faces.pop_front();
        }
        return sum;
    }
    std::deque<int32_t> faces;
};

// The choosers' world of a seat and a rival (ChooserFixture) for building plans: the plan
// under construction and the executives the test made.
class BuilderFixture : public ChooserFixture {
protected:
    // A registered executive of the level heading the company.
    vrk::ge::Executive* execAt(vrk::ge::Company& company, int32_t level, std::initializer_list<int32_t> traits = {}) {
        auto e = makeExec(level, traits);
        company.addExecutive(e.get());
        held.push_back(e);
        return e.get();
    }

    // The steps of the plan built afresh for mine by the builder; every order is left for
    // the executive chosen when it is given.
    std::vector<StepView> build(vrk::ge::ai::PlanMaker::Builder builder) {
        plan.init();
        builder(plan, data, *mine);
        for (const auto& a : plan.mActions)
            if (const auto& o = a->getOrder()) {
                EXPECT_EQ(o->mExecId, -1) << "order " << o->mOrderNum;
            }
        return stepsOf(plan);
    }
    // An int parameter of the plan's step.
    int32_t param(size_t step, const char* key) const { return intParam(orderAt(plan, step), key); }

    vrk::ge::ai::AIPlan plan;
    std::vector<std::shared_ptr<vrk::ge::Executive>> held;
};

}  // namespace aitest
