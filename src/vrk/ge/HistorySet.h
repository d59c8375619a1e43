#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

class Executive;
class HistoryObject;

// An ordered list of history records, oldest first, with the queries of the history and
// summary screens. Records are appended as they happen, so rounds never decrease along the
// list; the round queries scan from the newest end and stop at the first record of an
// earlier round. The set holds shared references: a record may stand in several sets.
//
// Record (type HISTORYSET): the list as one typed vector whose elements are typed history
// records.
class HistorySet : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.HistorySet")
    static constexpr const char* CNAME = "HistorySet";
    static constexpr bool DB = false;
    static constexpr int32_t CURRENT_CAPACITY = 12;
    static constexpr int32_t PREVIOUS_CAPACITY = 20;
    static constexpr int32_t PREVIOUS_INCREMENT = 10;

    using List = std::vector<std::shared_ptr<HistoryObject>>;
    using ExecList = std::vector<Executive*>;

    HistorySet();
    ~HistorySet() override;

    // clearHistory(); true.
    bool init();
    // Appends the record (a null record is ignored).
    void addHistory(const std::shared_ptr<HistoryObject>& h);
    // Appends the records of other from its newest to its oldest, passing over empty
    // entries; other is not changed.
    void addHistory(const HistorySet& other);
    // Removes the first entry that is h.
    void removeHistory(const std::shared_ptr<HistoryObject>& h);
    // Starts a new empty list; a list taken earlier with getVector keeps the old records.
    void clearHistory();

    // Queries. Each appends its finds, newest first, to out and returns out; the forms
    // without out return a new list.
    List getRound(int32_t round) const;
    List& getRound(int32_t round, List& out) const;
    List getLayer(int32_t layer) const;
    List& getLayer(int32_t layer, List& out) const;
    List getLayerAndRound(int32_t layer, int32_t round) const;
    List& getLayerAndRound(int32_t layer, int32_t round, List& out) const;
    List getExecAndRound(int32_t execId, int32_t round) const;
    List& getExecAndRound(int32_t execId, int32_t round, List& out) const;
    // The local player's executives that acted in the round, each once, in the order of
    // their newest record: still registered, with a company that the local player owns.
    ExecList getTheExecsInRound(int32_t round) const;
    ExecList& getTheExecsInRound(int32_t round, ExecList& out) const;

    // The record list itself (not a copy).
    const std::shared_ptr<List>& getVector() const { return mPrevious; }
    int32_t getSize() const { return static_cast<int32_t>(mPrevious->size()); }

    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::HISTORYSET; }

private:
    // Walks the list from the newest record; with a round, stops at the first record of an
    // earlier round and passes over later ones.
    template <class Visit>
    void scan(int32_t round, bool stopBeforeRound, Visit visit) const;

    std::shared_ptr<List> mPrevious;
};

}  // namespace vrk::ge
