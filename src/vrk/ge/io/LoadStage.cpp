#include "vrk/ge/io/LoadStage.h"

#include <iostream>
#include <mutex>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

namespace vrk::ge::io {

using platform::ObjectPtr;

namespace {

thread_local LoadStage* tStage = nullptr;

struct Moves {
    std::mutex lock;
    std::map<int32_t, LoadStage::Move> byCode;
};

// The local static is built on first use, so a registration made during static initialisation
// finds a constructed table.
Moves& moves() {
    static Moves table;
    return table;
}

}  // namespace

LoadStage::LoadStage(const std::vector<uint8_t>& bytes, SerialMgr& serial, StandIns standIns)
    : mBytes(bytes), mSerial(serial), mStandIns(std::move(standIns)) {
    if (tStage) throw platform::IllegalStateException("a load is already staged on this thread");
    tStage = this;
}

LoadStage::~LoadStage() {
    // During commit the thread's pointer is null, hence the comparison before clearing.
    if (tStage == this) tStage = nullptr;
}

LoadStage* LoadStage::current() { return tStage; }

bool LoadStage::registerMove(int32_t code, Move move) {
    Moves& table = moves();
    std::lock_guard<std::mutex> guard(table.lock);
    // An existing move stays in force when a second one arrives for its code.
    if (!move || !table.byCode.emplace(code, std::move(move)).second) {
        std::cerr << "LoadStage.registerMove(): " << SerialMgr::codeText(code) << " already has a move, or none was given\n";
        return false;
    }
    return true;
}

ObjectPtr LoadStage::readRunning(VRKDataInputStream& in, int32_t code, const Reader& read) {
    ObjectPtr standIn = mStandIns ? mStandIns(code) : nullptr;
    if (!standIn) throw platform::IOException(SerialMgr::codeText(code) + " has no stand-in to be read into");
    Move move;
    {
        // The move is copied out under the lock, which is released before the record is read.
        Moves& table = moves();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.byCode.find(code);
        if (it != table.byCode.end()) move = it->second;
    }
    Install install;
    if (move) {
        // Runs only in commit, so the running object is not asked for while reading can still
        // fail.
        install = [this, code, move](const ObjectPtr& loaded) {
            const SerialMgr::RecordType* type = SerialMgr::findRecordType(code);
            ObjectPtr running = type && type->obtain ? type->obtain() : nullptr;
            if (!running) throw platform::IOException("no running object takes " + SerialMgr::codeText(code));
            move(*running, *loaded, *this);
            return running;
        };
    }
    // Without a move, install is empty, which marks the record for decoding again at commit.
    return keep(in, code, std::move(standIn), read, std::move(install), false);
}

ObjectPtr LoadStage::readRunning(VRKDataInputStream& in, int32_t code, ObjectPtr fresh, const Reader& read,
                                 Install install) {
    if (!fresh) throw platform::IOException(SerialMgr::codeText(code) + " has no fresh object to be read into");
    if (!install) throw platform::IOException(SerialMgr::codeText(code) + " has no way to be installed");
    return keep(in, code, std::move(fresh), read, std::move(install), true);
}

size_t LoadStage::position(VRKDataInputStream& in) const {
    const int64_t left = in.remaining();
    if (left < 0 || static_cast<uint64_t>(left) > mBytes.size())
        throw platform::IOException("a staged load reads from a stream other than its bytes");
    // With 100 bytes staged and 40 left to read, the position is 60.
    return mBytes.size() - static_cast<size_t>(left);
}

ObjectPtr LoadStage::keep(VRKDataInputStream& in, int32_t code, ObjectPtr standIn, const Reader& read, Install install,
                          bool plugIn) {
    if (mCommitted) throw platform::IllegalStateException("the load was committed already");
    Kept kept;
    kept.code = code;
    kept.id = mNextId++;
    kept.begin = position(in);
    // Registered before reading so that records nested in this one find it as their parent; -1
    // marks an outermost record.
    mRecords[kept.id] = Open{mOpen.empty() ? -1 : mOpen.back(), !install};
    mOpen.push_back(kept.id);
    struct Close {
        std::vector<int32_t>& open;
        ~Close() { open.pop_back(); }
    } close{mOpen};
    read(*standIn);
    if (in.hasFailed()) throw platform::IOException(SerialMgr::codeText(code) + " was not read whole");
    kept.end = position(in);
    kept.standIn = standIn;
    kept.install = std::move(install);
    kept.plugIn = plugIn;
    // Appended after the read, so an inner record precedes its holder: outer id 0 holding id 1 is
    // kept as 1, 0.
    mKept.push_back(std::move(kept));
    return standIn;
}

// Any ancestor counts, not just the direct parent, since its byte range includes this record's.
bool LoadStage::coveredByEnclosing(int32_t id) const {
    for (int32_t parent = mRecords.at(id).parent; parent >= 0; parent = mRecords.at(parent).parent)
        if (mRecords.at(parent).readsAgain) return true;
    return false;
}

ObjectPtr LoadStage::readAgain(const Kept& kept) {
    UnsyncByteArrayInputStream source(mBytes, static_cast<int32_t>(kept.begin),
                                      static_cast<int32_t>(kept.end - kept.begin));
    VRKDataInputStream in(source);
    const platform::Value value = mSerial.readFromStream(in, kept.code);
    // The record must use up exactly its kept range; leftover bytes count as failure.
    if (in.hasFailed() || in.remaining() != 0 || !value.is(platform::Value::Kind::Object))
        throw platform::IOException(SerialMgr::codeText(kept.code) + " did not read again into the running object");
    return value.asObject();
}

void LoadStage::commit() {
    if (mCommitted) throw platform::IllegalStateException("the load was committed already");
    // Set before any install, so a commit that throws cannot be repeated.
    mCommitted = true;
    // Reading again goes to the running objects: the thread has no stage meanwhile.
    tStage = nullptr;
    struct Restore {
        LoadStage* stage;
        // Puts the stage back on the thread even when an install throws.
        ~Restore() { tStage = stage; }
    } restore{this};
    // The plug-in's installs first: they are the ones that can refuse (no running object of
    // the class), and a refusal then leaves the managers untouched. The managers follow,
    // inner records before the records that hold them.
    for (const bool plugIn : {true, false}) {
        for (const Kept& kept : mKept) {
            if (kept.plugIn != plugIn || coveredByEnclosing(kept.id)) continue;
            ObjectPtr running = kept.install ? kept.install(kept.standIn) : readAgain(kept);
            if (!running) throw platform::IOException("no running object took " + SerialMgr::codeText(kept.code));
            mInstalled.emplace_back(kept.standIn, std::move(running));
        }
    }
}

ObjectPtr LoadStage::installedFor(const platform::Object& standIn) const {
    // Matches by identity; null for a record that was skipped as covered or not yet installed.
    for (const auto& [loaded, running] : mInstalled)
        if (loaded.get() == &standIn) return running;
    return nullptr;
}

}  // namespace vrk::ge::io
