#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/SerialMgr.h"

namespace vrk::ge::io {

class VRKDataInputStream;

// A load that changes nothing unless everything was read (a saved game). While a stage
// lives on a thread it holds a SerialMgr::TrustedLoad, and every record that a reader
// would read into a running manager (codes 130-160) or install as the running game state
// (the plug-in's running records) is read into a stand-in instead. The stage keeps each
// one, and commit() installs them into the running objects once the caller has read all
// it needs: first the plug-in's records (their installs are the ones that may refuse),
// then the managers, a record's inner records before the record. A stage that ends
// without commit() leaves every running object as it was.
//
// The input must be the byte array given to the stage (the loader reads the whole file
// first): a running manager's stand-in is installed by the move its class registers
// (registerMove), or else by reading the record's bytes again, now into the running
// manager; records inside a record that is read again are installed with it. A plug-in's
// running record is installed by the plug-in's own commit.
//
// One stage per thread at a time; a stage is used on the thread that made it.
class LoadStage {
public:
    // The object to read a running manager's record into while the stage lives, or null
    // when the code cannot be staged.
    using StandIns = std::function<platform::ObjectPtr(int32_t code)>;
    // Installs a record read whole into a fresh object; returns the running object.
    using Install = std::function<platform::ObjectPtr(const platform::ObjectPtr& loaded)>;
    // Makes running take over what a load read into loaded. During commit() the stage
    // tells which running objects took over the stand-ins installed before (installedFor).
    using Move = std::function<void(platform::Object& running, platform::Object& loaded, const LoadStage& stage)>;
    // Reads a record's body from the stream into an object.
    using Reader = std::function<void(platform::Object& into)>;

    // IllegalStateException when the thread already has a stage.
    LoadStage(const std::vector<uint8_t>& bytes, SerialMgr& serial, StandIns standIns);
    ~LoadStage();
    LoadStage(const LoadStage&) = delete;
    LoadStage& operator=(const LoadStage&) = delete;

    // The stage of the calling thread, or null (also while its commit runs).
    static LoadStage* current();

    // How a running manager of the code takes over a stand-in's contents; registered from
    // the class's .cpp in a static initialiser. The first registration of a code wins.
    static bool registerMove(int32_t code, Move move);

    // For SerialMgr: reads the running manager's record of code into a stand-in and keeps
    // it for commit(); returns the stand-in. The code has been read; the body follows.
    platform::ObjectPtr readRunning(VRKDataInputStream& in, int32_t code, const Reader& read);
    // For a plug-in: reads its running record into fresh and keeps install for commit();
    // returns fresh.
    platform::ObjectPtr readRunning(VRKDataInputStream& in, int32_t code, platform::ObjectPtr fresh, const Reader& read,
                                    Install install);

    // Installs every kept record. Once only. A failure here (an install that throws, bytes
    // that no longer read) passes to the caller with the installs before it done: installs
    // are moves, and the bytes were read whole once already.
    void commit();
    // During and after commit(): the running object that took over the stand-in's
    // contents, or null.
    platform::ObjectPtr installedFor(const platform::Object& standIn) const;
    // The installed pairs (stand-in, running object), in the order installed.
    const std::vector<std::pair<platform::ObjectPtr, platform::ObjectPtr>>& installed() const { return mInstalled; }

private:
    struct Kept {
        int32_t code = 0;
        int32_t id = 0;
        platform::ObjectPtr standIn;
        Install install;  // empty: read the bytes again
        size_t begin = 0;
        size_t end = 0;
        bool plugIn = false;  // a plug-in's running record
    };
    struct Open {
        int32_t parent = -1;
        bool readsAgain = false;  // installed by reading its bytes again
    };

    platform::ObjectPtr keep(VRKDataInputStream& in, int32_t code, platform::ObjectPtr standIn, const Reader& read,
                             Install install, bool plugIn);
    size_t position(VRKDataInputStream& in) const;
    // Whether an enclosing record is read again at commit (which installs this one too).
    bool coveredByEnclosing(int32_t id) const;
    platform::ObjectPtr readAgain(const Kept& kept);

    const std::vector<uint8_t>& mBytes;
    SerialMgr& mSerial;
    StandIns mStandIns;
    SerialMgr::TrustedLoad mTrusted;
    std::vector<Kept> mKept;
    std::map<int32_t, Open> mRecords;  // every record begun, by id
    std::vector<int32_t> mOpen;        // ids of the records being read, innermost last
    int32_t mNextId = 0;
    bool mCommitted = false;
    std::vector<std::pair<platform::ObjectPtr, platform::ObjectPtr>> mInstalled;
};

}  // namespace vrk::ge::io
