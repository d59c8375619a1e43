#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrk/ge/ClockListener.h"

namespace vrk::ge {
class ClockMgr;
namespace io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io
}  // namespace vrk::ge

namespace vrk::ge::gui {

class VRKSound;

// The registry of the game's sounds, filled once from the sound table of the resource file.
// A sound's id is the index of its record in the table, and a key finds the id. The
// registry owns its sounds until it is destroyed; getSound hands out plain pointers. It
// ages the caches as a permanent clock listener every mCacheCheckSeconds seconds.
//
// The sound table: an int32 count n, then n records of key (UTF), file (UTF), type (int32:
// LOADED_SOUND 0, STREAMED_SOUND 1 or CD_SOUND 2), value (int32: the cache time in seconds,
// -1 never unloaded, or the CD track), volume (float32 as its IEEE bits) and preload (one
// byte). Every record keeps its index: a record that is refused (no key, an empty file
// name) or whose key is already taken still occupies its slot, so later ids stay equal to
// their records' indexes, and writeResource writes every slot back.
//
// Threads: registration and the table's readers and writers hold the registry's lock; the
// lookups take it briefly. The clock's ageing, reset and shutdown walk a copy of the table
// taken under the lock; each sound's own lock keeps its loading and unloading apart.
class SoundMgr : public ClockListener {
public:
    static constexpr const char* CNAME = "SoundMgr";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_SIZE = 20;
    static constexpr int32_t CACHE_CHECK_INTERVAL_SECS = 5;
    static constexpr int32_t DEFAULT_TIME_IN_CACHE = -1;
    static constexpr int32_t RETAIN_IN_CACHE = -1;
    static constexpr bool DEFAULT_PRELOAD = true;
    static constexpr int32_t DEFAULT_TYPE = 0;
    static constexpr int32_t DEFAULT_MOD = 15;
    static constexpr float DEFAULT_VOLUME = 100.0f;
    // The fewest bytes a record of the sound table takes (two empty strings and the rest).
    static constexpr int32_t MIN_RECORD_BYTES = 2 + 2 + 4 + 4 + 4 + 1;

    // One record of the sound table; a missing string is no value.
    struct SoundRecord {
        std::optional<std::string> key;
        std::optional<std::string> file;
        int32_t type = DEFAULT_TYPE;
        int32_t value = DEFAULT_MOD;
        float volume = DEFAULT_VOLUME;
        bool preload = DEFAULT_PRELOAD;
    };

    SoundMgr();
    ~SoundMgr() override;
    SoundMgr(const SoundMgr&) = delete;
    SoundMgr& operator=(const SoundMgr&) = delete;

    void init();
    // Sets the ageing period, the default cache time and the default preload flag, registers
    // with the registry's clock as a permanent listener every checkSeconds x 1000 ms and
    // empties the table.
    void init(int32_t checkSeconds, int32_t cacheSeconds, bool preload);
    // Also (re)registers with the clock, not permanent.
    void setCacheCheckInterval(int32_t seconds);
    // Kept; registration does not apply it.
    void setCacheTime(int32_t seconds) { mDefaultCacheTime = seconds; }
    // The sound's cache time; an id without a sound is logged and changes nothing.
    void setCacheTime(int32_t id, int32_t seconds);
    void setPreload(bool preload) { mDefaultPreload = preload; }
    int32_t getCacheCheckSeconds() const { return mCacheCheckSeconds; }
    int32_t getDefaultCacheTime() const { return mDefaultCacheTime; }

    // Registration. The short forms register a LOADED_SOUND with a cache time of 15 s,
    // volume 100 and the registry's preload flag. The full form refuses an empty file name
    // (false, nothing made); otherwise it makes the sound of the running mode (resource
    // builder: VRKSound; toolkit: JSound; else NSound), inits it (which may load it) and
    // registers it. Registering under a key that is taken adds nothing and is true.
    bool registerSound(const std::string& file, const std::string& key, int32_t id);
    bool registerSound(const std::string& file, const std::string& key, int32_t id, float volume);
    bool registerSound(const std::string& file, const std::string& key, int32_t id, float volume, bool preload);
    bool registerSound(const std::string& file, const std::string& key, int32_t id, int32_t type, int32_t value,
                       float volume, bool preload);
    bool registerSound(std::shared_ptr<VRKSound> sound, const std::string& key, int32_t id);
    // Appends a slot without a key, a file or a sound: the table's record of an id that has
    // no sound.
    void addEmptySlot();

    // -1 when no sound has the key.
    int32_t getSoundID(const std::string& key) const;
    // Null for an id without a sound.
    VRKSound* getSound(int32_t id) const;
    // The number of slots (the next id).
    int32_t size() const;

    // Writes the sound table, every slot in id order; the table goes onto the stream whole
    // or not at all. False (logged) on failure.
    bool writeResource(io::VRKDataOutputStream& out);
    // Reads a sound table at the stream's position. The whole table is read before anything
    // is registered; a table that cannot be read whole (a count that is negative or larger
    // than the bytes left allow, a cut record, a malformed string) is logged, leaves the
    // stream failed, registers nothing and gives false. A table is loaded once per run: when
    // the registry already holds sounds, a further table is read and skipped (true).
    bool readResource(io::VRKDataInputStream& in);
    static SoundRecord readRecord(io::VRKDataInputStream& in);
    static void writeRecord(io::VRKDataOutputStream& out, const SoundRecord& record);

    // The clock's tick: one ageing step of mCacheCheckSeconds on every sound, last first.
    void animate(int64_t now) override;
    // Destroys every sound, last first (a failing one is logged and skipped).
    void shutdown();
    // Unloads every sound with a cache time of 0 or more, last first.
    void reset();

private:
    struct Slot {
        std::optional<std::string> key;
        std::shared_ptr<VRKSound> sound;  // null for a refused record
        SoundRecord record;               // what is written for a refused record
    };

    std::shared_ptr<VRKSound> makeSound() const;
    // Makes and inits the sound of a record; null when the record is refused.
    std::shared_ptr<VRKSound> makeSound(const SoundRecord& record) const;
    // With mLock held: appends the slot, indexing its key when that is new.
    void addSlot(Slot slot);
    std::vector<std::shared_ptr<VRKSound>> snapshot() const;
    static SoundRecord recordOf(const Slot& slot);

    mutable std::recursive_mutex mLock;
    std::vector<Slot> mSounds;
    std::unordered_map<std::string, int32_t> mKeys;
    std::atomic<int32_t> mCacheCheckSeconds{CACHE_CHECK_INTERVAL_SECS};
    std::atomic<int32_t> mDefaultCacheTime{DEFAULT_TIME_IN_CACHE};
    std::atomic<bool> mDefaultPreload{DEFAULT_PRELOAD};
    ClockMgr* mClock = nullptr;  // the clock registered with
};

}  // namespace vrk::ge::gui
