#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Exceptions.h"

namespace vrk::ge {

class Order;

// The named preconditions of one resolver call, in the order they were tested: two
// parallel arrays, the outcomes and the fixed names, as the failed-condition report takes
// them. A resolver checks each precondition here, acts only when allHold, and otherwise
// reports the failed ones (and, where the order builders test the kind, stores the code
// of the first failed one). Unnamed checks also fail the order but are not reported.
class Preconditions {
public:
    // The code that a failed precondition of that name leaves under "errCode".
    struct ErrCode {
        const char* name;
        int32_t code;
    };

    // More preconditions than any resolver tests.
    static constexpr int32_t MAX_CONDITIONS = 16;
    static constexpr const char* ERR_CODE_KEY = "errCode";

    // Adds a named precondition; answers whether it holds, so that a resolver can skip
    // what depends on it. IllegalStateException past MAX_CONDITIONS.
    bool check(const char* name, bool holds);
    // A check without a name; answers whether it holds.
    bool require(bool holds);

    bool allHold() const { return mAllHold; }
    std::span<const bool> conds() const { return {mConds.data(), static_cast<size_t>(mCount)}; }
    std::span<const char* const> names() const { return {mNames.data(), static_cast<size_t>(mCount)}; }

    // The failed-condition report of the named preconditions (Order::failedConds).
    void report() const;
    // Stores under "errCode" the code of the first failed named precondition that the
    // table names; nothing when none did. A code already stored stays.
    void storeErrCode(Order& order, std::span<const ErrCode> codes) const;

private:
    std::array<bool, MAX_CONDITIONS> mConds{};
    std::array<const char*, MAX_CONDITIONS> mNames{};
    int32_t mCount = 0;
    bool mAllHold = true;
};

// A precondition that an earlier order of the round broke under a resolver, found by a
// shared look-up before the resolver changed anything (an executive who lost his company,
// a company that left its corporation). Order::testAndExecuteOrder turns it into a failed
// precondition of that name.
class PreconditionLost : public platform::NullPointerException {
public:
    PreconditionLost(const char* name, const std::string& what) : NullPointerException(what), mName(name) {}
    const char* kind() const noexcept override { return "PreconditionLost"; }
    const char* name() const noexcept { return mName; }
    // The failed-condition report of this one precondition.
    void report() const;

private:
    const char* mName;
};

}  // namespace vrk::ge
