#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/ai/AIConstants.h"

namespace vrk::ge {
class Company;
class Corporation;
class Order;
}  // namespace vrk::ge

namespace vrk::ge::ai {

class QLZAIPData;

// The ways open to a goal, rated: each rating weighs the goal's options (the option codes of
// AIConstants) from the corporation's figures, the seat's personality and a few dice, and
// answers the code of the option to pursue. The plan builders ask them. Static operations
// only; clock thread.
class Options : public AIConstants {
public:
    static constexpr const char* CNAME = "Options";
    static constexpr int32_t DEBUG_LEVEL = 1;

    using OrderPtr = std::shared_ptr<Order>;

    Options() = delete;

    static int32_t increaseRadiusRatings(const Corporation& corp);
    static int32_t increaseQualityRatings(const Corporation& corp);
    static int32_t recruitExecRatings(const Corporation& corp, const QLZAIPData& data);
    static int32_t secureTilesRatings(const Corporation& corp, const QLZAIPData& data);
    // The way to put the executive (by id) out of action.
    static int32_t neutralizeExecRatings(const QLZAIPData& data, const Corporation& corp, int32_t targetExecId);
    static int32_t defenseLegalRatings(const QLZAIPData& data, const Corporation& corp);
    static int32_t defenseHackingRatings(const QLZAIPData& data, const Corporation& corp);
    static int32_t defenseCrimeRatings(const QLZAIPData& data, const Corporation& corp);
    static int32_t defenseTakeoverRatings(const QLZAIPData& data, const Corporation& corp);
    static int32_t expandCorpRatings(const QLZAIPData& data, const Corporation& corp);
    // NOTHING, DOWNSIZE or PURGE by the number of security departments.
    static int32_t reducePayoutsRatings(const QLZAIPData& data, const Corporation& corp);
    // The best way to learn about rivals, or -1 when none rates above 0.
    static int32_t gatherIntelRatings(const QLZAIPData& data, const Corporation& corp);
    static int32_t reduceOverheadRatings(const QLZAIPData& data, const Corporation& corp);
    // A weighted draw of the way to attack the company; -1 when every weight is 0.
    static int32_t offenseHackingRatings(const QLZAIPData& data, const Corporation& corp, const Company& target);
    // A weighted draw of the criminal attack; -1 when every weight is 0.
    static int32_t offenseSecurityRatings(const QLZAIPData& data, const Corporation& corp);
    static int32_t offenseLegalRatings(const QLZAIPData& data, const Corporation& corp);
    // The order that moves the executive fitting worst (below 40) to where the corporation
    // gains most fitness (a move or a swap, without issuing executive), or null.
    static OrderPtr moveExecOrder(const Corporation& corp);
};

}  // namespace vrk::ge::ai
