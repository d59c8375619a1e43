#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

class Order;

// One recorded order or event: who acted (player, executive, company, department),
// against what (player, executive, company, department, board tile), in which round and
// on which board layer, with an order-specific value, the cost, the outcome and a status.
// It is a value, not a game object: other objects are named by their ids, and the target
// company's name and skin are copied in when its id is set so that the text stays
// readable after the company is gone. The resolvers and the views read and write the
// fields directly; each is stored narrowed to its width.
//
// Record (type HISTORYOBJECT): the fields in the order of write(); 36 bytes plus the
// company name's string form. The order link is not saved.
class HistoryObject : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.HistoryObject")
    static constexpr const char* CNAME = "HistoryObject";
    static constexpr bool DB = false;

    // Text modes of toString(int).
    static constexpr int32_t STRING_DEFAULT = 0;
    static constexpr int32_t STRING_EXEC_RESUME = 1;
    static constexpr int32_t STRING_EXEC_SUMMARY = 2;
    static constexpr int32_t STRING_COMPANY = 3;

    // Statuses.
    static constexpr int32_t NOT_USED = 0;
    static constexpr int32_t CANCELLED = 1;
    static constexpr int32_t PENDING = 2;
    static constexpr int32_t ACTIVE = 3;
    static constexpr int32_t ARCHIVE = 4;

    int16_t mRound = -1;
    int8_t mLayer = -1;
    int8_t mOrderID = -1;
    int8_t mSrcPlayer = -1;
    int16_t mSrcExecID = -1;
    int16_t mSrcCompanyID = -1;
    int8_t mSrcDeptType = -1;
    // 6 when the target company belongs to no corporation.
    int16_t mDestPlayer = -1;
    int16_t mDestExecID = -1;
    int16_t mDestCompID = -1;
    int8_t mDestDeptType = -1;
    // Security and criminal orders: a percentage (getPercentIncrease); SIMPLE_VIRUS: the
    // virus kind; SWAP_EXECS: the second executive's id.
    int32_t mValue = -1;
    int32_t mCost = -1;
    bool mVisibleToExec = false;
    bool mVisibleToCompany = false;
    int8_t mDestTileX = -1;
    int8_t mDestTileY = -1;
    // 0 success, -1 failure (the board views know finer grades).
    int16_t mSuccess = 0;
    int8_t mStatus = ACTIVE;
    int8_t mDuration = 0;
    // FIREWALL: a decoy, a virus shield, a damage shield.
    bool mBoolean1 = false;
    bool mBoolean2 = false;
    bool mBoolean3 = false;
    std::optional<std::string> mDestCompName = std::string();
    int8_t mDestCompSkin = 0;
    // The order the record was made from; not saved. The link does not own the order (its
    // order set does): an order may carry in its parameters the very company whose history
    // holds this record.
    std::weak_ptr<Order> mOrder;

    HistoryObject();
    ~HistoryObject() override;

    // Links record and order both ways, then init(order id, executive, target company,
    // true, true, 0). The record must be held by a shared pointer for the order's link.
    bool init(const std::shared_ptr<Order>& order);
    // Order id, source executive, target company, visible to executive and company,
    // success: derives round and layer, copies the target company's name and skin, and
    // resets the other source and target fields to -1, the duration to 1 and the flags.
    bool init(int32_t orderId, int32_t srcExecId, int32_t destCompId, bool visibleToExec, bool visibleToCompany,
              int32_t success);
    // Order id, layer, target company; status ACTIVE, duration 1; then round and layer.
    bool init(int32_t orderId, int32_t layer, int32_t destCompId);

    // The order the record was made from, or null once nothing holds it any more.
    std::shared_ptr<Order> getOrder() const { return mOrder.lock(); }

    // Sets the target company's id and, when the registry holds a company under it, copies
    // its name and skin. Anything else under the id (nothing, or another kind of object)
    // leaves name and skin as they are.
    void setDestCompID(int32_t id);
    void setSuccess(int32_t v) { mSuccess = static_cast<int16_t>(v); }
    void setDestExecID(int32_t v) { mDestExecID = static_cast<int16_t>(v); }
    void setDestDeptType(int32_t v) { mDestDeptType = static_cast<int8_t>(v); }
    void setSrcCompanyID(int32_t v) { mSrcCompanyID = static_cast<int16_t>(v); }
    void setSrcDeptType(int32_t v) { mSrcDeptType = static_cast<int8_t>(v); }
    void setStatus(int32_t v) { mStatus = static_cast<int8_t>(v); }

    // Counts the duration down by one and tells whether it is still 0 or more.
    bool isContinued();
    int32_t getStatus() const { return mStatus; }
    bool isRound(int32_t r) const { return mRound == r; }
    bool isLayer(int32_t l) const { return mLayer == l; }
    int32_t getRound() const { return mRound; }
    int32_t getLayer() const { return mLayer; }
    bool isVisibleToExec() const { return mVisibleToExec; }
    bool isVisibleToCompany() const { return mVisibleToCompany; }

    // Whether the local player may see the record: the intelligence and spying orders only
    // on the acting player's machine, lawsuit outcomes nowhere, everything else everywhere.
    bool showHistory() const;

    // " (+12%)" for a value of 12, " (-5%)" for -5; empty for 0 and -1.
    std::string getPercentIncrease() const;

    // The record as text: STRING_DEFAULT a field dump; STRING_EXEC_RESUME and
    // STRING_EXEC_SUMMARY the executive's sentence; STRING_COMPANY the company's sentence;
    // any other mode "<Exception in toString>".
    std::string toString(int32_t mode) const;
    std::string toString() const override { return toString(STRING_DEFAULT); }

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::HISTORYOBJECT; }

private:
    // A sentence: an entry of the default string table with its arguments and an appended
    // suffix; an id of -1 stands for the order name.
    struct Sentence {
        int32_t id = -1;
        std::vector<std::string> args;
        std::string suffix;
    };
    // The sentences of the executive's and the company's point of view; they raise when a
    // name they need cannot be found.
    Sentence executiveSentence() const;
    // Which of the five firewall sentences a FIREWALL record takes, counted from the plain
    // one: by its decoy, virus-shield and damage-shield flags.
    int32_t firewallVariant() const;
    Sentence companySentence() const;
    std::string render(const Sentence& s) const;

    // The current round, and the layer from the order id (kept for SELL_COMPANY and ids
    // outside the catalogue).
    void calcRoundAndLayer();
    std::string fieldDump() const;
};

}  // namespace vrk::ge
