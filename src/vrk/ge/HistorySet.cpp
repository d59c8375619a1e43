/*
 * Keeps history records in a shared list and answers queries over it from the back to the front.
 * scan() does the walking for the filters; the overloads that return a new list reserve room and
 * hand it to the overload that appends to a caller's list. Queries by round stop at the first
 * older record, so they rely on the list running from older to newer rounds. For saving, the list
 * travels as a single vector value.
 */
#include "vrk/ge/HistorySet.h"

#include <algorithm>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

using platform::Value;

namespace {
// Registers the set during static initialisation; the constant itself carries no further meaning.
const bool kHistorySetRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::HISTORYSET, HistorySet::CLASS_NAME,
                                                                 [] { return std::make_shared<HistorySet>(); }, 1024);

const char* kStars = "\n*********************";

std::shared_ptr<HistorySet::List> newList() {
    auto list = std::make_shared<HistorySet::List>();
    list->reserve(HistorySet::PREVIOUS_CAPACITY);
    return list;
}
}  // namespace

HistorySet::HistorySet() : mPrevious(newList()) {}
HistorySet::~HistorySet() = default;

bool HistorySet::init() {
    clearHistory();
    return true;
}

// A null record is dropped without an error.
void HistorySet::addHistory(const std::shared_ptr<HistoryObject>& h) {
    if (h) mPrevious->push_back(h);
}

void HistorySet::addHistory(const HistorySet& other) {
    // A copy first: other may be this set.
    const List theirs = *other.mPrevious;
    for (auto it = theirs.rbegin(); it != theirs.rend(); ++it)
        if (*it) mPrevious->push_back(*it);
}

// Compares pointers, so an equal copy of the record is not found. Only the first match goes, and
// an unknown record changes nothing.
void HistorySet::removeHistory(const std::shared_ptr<HistoryObject>& h) {
    auto it = std::find(mPrevious->begin(), mPrevious->end(), h);
    if (it != mPrevious->end()) mPrevious->erase(it);
}

// Installs a new list and leaves the old one untouched, so a holder that still shares the old list
// keeps its records.
void HistorySet::clearHistory() { mPrevious = newList(); }

// Visits the records from the back, skipping nulls. With stopBeforeRound set it visits one round
// only: for rounds 1, 2, 2, 3 and a wanted round of 2, the 3 is passed over, both 2s are visited
// and the 1 ends the walk. Without it the round argument is not used.
template <class Visit>
void HistorySet::scan(int32_t round, bool stopBeforeRound, Visit visit) const {
    const List& list = *mPrevious;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const std::shared_ptr<HistoryObject>& h = *it;
        if (!h) continue;
        if (stopBeforeRound) {
            if (h->getRound() < round) break;
            if (h->getRound() != round) continue;
        }
        visit(h);
    }
}

HistorySet::List HistorySet::getRound(int32_t round) const {
    List out;
    out.reserve(CURRENT_CAPACITY);
    return getRound(round, out);
}

// Appends to out without clearing it, so a caller can gather several rounds in one list.
HistorySet::List& HistorySet::getRound(int32_t round, List& out) const {
    scan(round, true, [&](const std::shared_ptr<HistoryObject>& h) { out.push_back(h); });
    return out;
}

HistorySet::List HistorySet::getLayer(int32_t layer) const {
    List out;
    out.reserve(CURRENT_CAPACITY);
    return getLayer(layer, out);
}

HistorySet::List& HistorySet::getLayer(int32_t layer, List& out) const {
    // A layer can occur in any round, so the whole list is walked and the 0 has no effect.
    scan(0, false, [&](const std::shared_ptr<HistoryObject>& h) {
        if (h->isLayer(layer)) out.push_back(h);
    });
    return out;
}

HistorySet::List HistorySet::getLayerAndRound(int32_t layer, int32_t round) const {
    List out;
    out.reserve(CURRENT_CAPACITY);
    return getLayerAndRound(layer, round, out);
}

HistorySet::List& HistorySet::getLayerAndRound(int32_t layer, int32_t round, List& out) const {
    scan(round, true, [&](const std::shared_ptr<HistoryObject>& h) {
        if (h->isLayer(layer)) out.push_back(h);
    });
    return out;
}

HistorySet::List HistorySet::getExecAndRound(int32_t execId, int32_t round) const {
    List out;
    out.reserve(CURRENT_CAPACITY);
    return getExecAndRound(execId, round, out);
}

HistorySet::List& HistorySet::getExecAndRound(int32_t execId, int32_t round, List& out) const {
    scan(round, true, [&](const std::shared_ptr<HistoryObject>& h) {
        // Matches the acting executive only; records that merely target him are not found.
        if (h->mSrcExecID == execId) out.push_back(h);
    });
    return out;
}

HistorySet::ExecList HistorySet::getTheExecsInRound(int32_t round) const {
    ExecList out;
    out.reserve(CURRENT_CAPACITY);
    return getTheExecsInRound(round, out);
}

// Collects the local player's executives who acted in the round, latest first and without repeats,
// counting those already in out. An executive without a company is left out. The pointers are
// borrowed: the list does not keep the executives alive.
HistorySet::ExecList& HistorySet::getTheExecsInRound(int32_t round, ExecList& out) const {
    const int32_t me = WorldText::myPlayerIndex();
    scan(round, true, [&](const std::shared_ptr<HistoryObject>& h) {
        Executive* exec = WorldText::find<Executive>(h->mSrcExecID);
        if (!exec || std::find(out.begin(), out.end(), exec) != out.end()) return;
        Company* company = exec->getCompany();
        if (company && company->getOwner() == me) out.push_back(exec);
    });
    return out;
}

std::string HistorySet::toString() const {
    std::string s = std::string(kStars) + "\n*** HistorySet IN" + kStars;
    if (!mPrevious) {
        s += "\n NULL";
    } else if (mPrevious->empty()) {
        s += "\n NONE";
    } else {
        for (auto it = mPrevious->rbegin(); it != mPrevious->rend(); ++it)
            if (*it) s += (*it)->toString();
    }
    return s + kStars + "\n*** HistorySet OUT" + kStars;
}

void HistorySet::write(io::VRKDataOutputStream& out) {
    auto vector = std::make_shared<platform::Vector>();
    vector->items().reserve(mPrevious->size());
    // Null entries are passed on as well; read() drops null elements again.
    for (const auto& h : *mPrevious) vector->add(Value(h));
    io::SerialMgr::of(out).writeToStream(out, Value(vector));
}

void HistorySet::read(io::VRKDataInputStream& in) {
    auto vector = RecordReader::readObject<platform::Vector>(in, "HistorySet.mPrevious", false);
    // The list is built aside and installed at the end, so an element of the wrong type fails the
    // read with the old history still in place.
    auto list = newList();
    for (const Value& element : vector->items()) {
        if (element.isNull()) continue;
        auto h = element.tryAs<HistoryObject>();
        if (!h) RecordReader::fail(in, "HistorySet.mPrevious holds <" + element.typeName() + ">");
        list->push_back(std::move(h));
    }
    mPrevious = std::move(list);
}

}  // namespace vrk::ge
