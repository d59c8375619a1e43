/*
 * Keeps a table of sounds indexed by id and a map from key to id, both guarded by one recursive
 * lock. Sounds come in one at a time through registerSound or as a whole table through
 * readResource, and both ways end in addSlot, which appends the slot and indexes its key.
 * writeResource turns the slots back into records. Ageing, reset and shutdown work on a snapshot,
 * so the registry's lock is not held while they call into a sound.
 */
#include "vrk/ge/gui/SoundMgr.h"

#include <algorithm>
#include <exception>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/JSound.h"
#include "vrk/ge/gui/NSound.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

SoundMgr::SoundMgr() = default;

SoundMgr::~SoundMgr() {
    // The clock holds a plain pointer; it is alive as long as it is still the registry's.
    if (mClock && Mgr::getClockMgr() == mClock) mClock->unregister(this);
}

void SoundMgr::init() { init(CACHE_CHECK_INTERVAL_SECS, DEFAULT_TIME_IN_CACHE, DEFAULT_PRELOAD); }

void SoundMgr::init(int32_t checkSeconds, int32_t cacheSeconds, bool preload) {
    setCacheCheckInterval(checkSeconds);
    setCacheTime(cacheSeconds);
    setPreload(preload);
    // setCacheCheckInterval has just fetched the clock and registered with the flag false, so it
    // must run first; this call registers again as permanent.
    if (mClock) mClock->registerListener(this, int64_t{checkSeconds} * 1000, true);
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mSounds.clear();
    mSounds.reserve(DEFAULT_SIZE);
    mKeys.clear();
}

void SoundMgr::setCacheCheckInterval(int32_t seconds) {
    mCacheCheckSeconds = seconds;
    mClock = Mgr::getClockMgr();
    // The product is formed in 64 bits, since an int32 would overflow above 2147483 seconds.
    // Without a clock only the interval is stored.
    if (mClock) mClock->registerListener(this, int64_t{seconds} * 1000, false);
}

void SoundMgr::setCacheTime(int32_t id, int32_t seconds) {
    VRKSound* sound = getSound(id);
    if (!sound) {
        VRK_DEBUG(CNAME, 0, "setCacheTime(): no sound has id " + std::to_string(id));
        return;
    }
    sound->setMaxCacheSeconds(seconds);
}

bool SoundMgr::registerSound(const std::string& file, const std::string& key, int32_t id) {
    return registerSound(file, key, id, DEFAULT_TYPE, DEFAULT_MOD, DEFAULT_VOLUME, mDefaultPreload);
}

bool SoundMgr::registerSound(const std::string& file, const std::string& key, int32_t id, float volume) {
    return registerSound(file, key, id, DEFAULT_TYPE, DEFAULT_MOD, volume, mDefaultPreload);
}

bool SoundMgr::registerSound(const std::string& file, const std::string& key, int32_t id, float volume,
                             bool preload) {
    return registerSound(file, key, id, DEFAULT_TYPE, DEFAULT_MOD, volume, preload);
}

bool SoundMgr::registerSound(const std::string& file, const std::string& key, int32_t id, int32_t type,
                             int32_t value, float volume, bool preload) {
    // The overload called below locks again on the same thread, which is why the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> guard(mLock);
    std::shared_ptr<VRKSound> sound = makeSound(SoundRecord{key, file, type, value, volume, preload});
    return sound && registerSound(std::move(sound), key, id);
}

bool SoundMgr::registerSound(std::shared_ptr<VRKSound> sound, const std::string& key, int32_t id) {
    if (!sound) return false;
    // The id is only noted in the sound. The slot goes to the next free index, and that index is
    // what getSoundID returns, so the two agree when the caller passes size(): with 3 slots
    // present, that is 3.
    sound->setSoundID(id);
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mKeys.count(key) == 0) addSlot(Slot{key, std::move(sound), {}});
    return true;
}

void SoundMgr::addEmptySlot() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // With no sound in the slot, addSlot indexes nothing, and recordOf later hands back this
    // record, so the gap is written with its key and file missing and reads back as a gap.
    addSlot(Slot{std::nullopt, nullptr, SoundRecord{std::nullopt, std::nullopt}});
}

std::shared_ptr<VRKSound> SoundMgr::makeSound() const {
    SessionMgr* session = Mgr::getSessionMgr();
    // The order decides when both parameters are set: the resource builder wins over the toolkit.
    // Without a session the sound is an NSound.
    if (session && session->getParameterBoolean("resource_builder")) return std::make_shared<VRKSound>();
    if (session && session->getParameterBoolean("toolkit_graphics")) return std::make_shared<JSound>();
    return std::make_shared<NSound>();
}

std::shared_ptr<VRKSound> SoundMgr::makeSound(const SoundRecord& record) const {
    // A missing key is refused but an empty one is not; a file name must be present and not empty.
    if (!record.key || !record.file || record.file->empty()) return nullptr;
    try {
        std::shared_ptr<VRKSound> sound = makeSound();
        sound->init(*record.file, record.type, record.value, record.volume, record.preload);
        return sound;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "registerSound(): " + platform::describe(e));
        // A sound whose init throws is treated like a refused record, so one bad file does not
        // stop the loading of a whole table.
        return nullptr;
    }
}

void SoundMgr::addSlot(Slot slot) {
    const int32_t id = static_cast<int32_t>(mSounds.size());
    // emplace leaves an existing entry alone. If a key stands at id 2 and comes again at id 7, it
    // still finds 2, while the second sound is reached through getSound(7).
    if (slot.sound && slot.key) mKeys.emplace(*slot.key, id);
    mSounds.push_back(std::move(slot));
}

int32_t SoundMgr::getSoundID(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto it = mKeys.find(key);
    return it == mKeys.end() ? -1 : it->second;
}

VRKSound* SoundMgr::getSound(int32_t id) const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (id < 0 || id >= static_cast<int32_t>(mSounds.size())) return nullptr;
    return mSounds[static_cast<size_t>(id)].sound.get();
}

int32_t SoundMgr::size() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return static_cast<int32_t>(mSounds.size());
}

SoundMgr::SoundRecord SoundMgr::readRecord(io::VRKDataInputStream& in) {
    SoundRecord record;
    // These reads mirror writeRecord field by field; the two orders are the format and have to
    // change together.
    record.key = in.readUTF();
    record.file = in.readUTF();
    record.type = in.readInt();
    record.value = in.readInt();
    record.volume = in.readFloat();
    record.preload = in.readBoolean();
    return record;
}

void SoundMgr::writeRecord(io::VRKDataOutputStream& out, const SoundRecord& record) {
    out.writeUTF(record.key);
    out.writeUTF(record.file);
    out.writeInt(record.type);
    out.writeInt(record.value);
    out.writeFloat(record.volume);
    out.writeBoolean(record.preload);
}

SoundMgr::SoundRecord SoundMgr::recordOf(const Slot& slot) {
    // A slot with a sound is described by the sound's own getters, and the stored record serves
    // only where there is none.
    if (!slot.sound) return slot.record;
    const VRKSound& s = *slot.sound;
    return SoundRecord{slot.key, s.getFilename(), s.getSoundType(), s.getValue(), s.getVolume(), s.getPreload()};
}

bool SoundMgr::writeResource(io::VRKDataOutputStream& out) {
    try {
        // The whole table is encoded first, so that a record that cannot be written leaves
        // nothing on the stream.
        io::UnsyncByteArrayOutputStream bytes(1024);
        io::VRKDataOutputStream table(bytes);
        {
            // The lock covers the encoding into memory and is released before the caller's stream
            // is written.
            std::lock_guard<std::recursive_mutex> guard(mLock);
            table.writeInt(static_cast<int32_t>(mSounds.size()));
            for (const Slot& slot : mSounds) writeRecord(table, recordOf(slot));
        }
        out.write(bytes.data(), 0, bytes.size());
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "writeResource(): the sound table was not written: " + platform::describe(e));
        return false;
    }
    return true;
}

bool SoundMgr::readResource(io::VRKDataInputStream& in) {
    std::vector<SoundRecord> records;
    try {
        const int32_t count = in.readInt();
        // The count is checked before it is used for memory. At 17 bytes a record, a count of 100
        // claims at least 1700 bytes, and the 64-bit product cannot overflow.
        in.checkCount(count, int64_t{count} * MIN_RECORD_BYTES, "sound records");
        // At most 1000 records (20 x 50) are reserved up front; a longer table lets the vector
        // grow as records really arrive.
        records.reserve(static_cast<size_t>(std::min(count, DEFAULT_SIZE * 50)));
        for (int32_t i = 0; i < count; ++i) records.push_back(readRecord(in));
    } catch (const std::exception& e) {
        in.markFailed();
        VRK_DEBUG(CNAME, 0, "readResource(): sound table refused, no sound registered: " + platform::describe(e));
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (records.empty()) return true;
    // This test comes after the records are read, so the stream stands behind the table even when
    // it is skipped.
    if (!mSounds.empty()) {
        VRK_DEBUG(CNAME, 0, "readResource(): the sounds are registered already; a further sound table is skipped");
        return true;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        SoundRecord& record = records[i];
        std::shared_ptr<VRKSound> sound = makeSound(record);
        if (!sound) {
            // A record without key and file is the table's place of an id without a sound.
            if (record.key || record.file)
                VRK_DEBUG(CNAME, 0, "readResource(): record " + std::to_string(i) + " (\"" +
                                        record.key.value_or("<null>") + "\") has no key or no file name; its id stays empty");
        } else if (mKeys.count(*record.key)) {
            // Only the log differs for a repeated key: the slot is still added below, and addSlot
            // leaves the key with its first id.
            VRK_DEBUG(CNAME, 0, "readResource(): record " + std::to_string(i) + " repeats the key \"" + *record.key +
                                    "\"; the key keeps the id " + std::to_string(mKeys[*record.key]));
        }
        if (sound) sound->setSoundID(static_cast<int32_t>(i));
        // Braced initialisers are evaluated left to right, so the key is copied before the record
        // is moved away.
        addSlot(Slot{record.key, std::move(sound), std::move(record)});
    }
    return true;
}

std::vector<std::shared_ptr<VRKSound>> SoundMgr::snapshot() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    std::vector<std::shared_ptr<VRKSound>> sounds;
    sounds.reserve(mSounds.size());
    // The shared pointers keep each sound alive for the caller even if init clears the table
    // meanwhile. Empty slots are left out.
    for (auto it = mSounds.rbegin(); it != mSounds.rend(); ++it)
        if (it->sound) sounds.push_back(it->sound);
    return sounds;
}

void SoundMgr::animate(int64_t) {
    // Read once, so that all sounds of this step age by the same amount even if the interval is
    // changed during the walk.
    const int32_t elapsed = mCacheCheckSeconds;
    try {
        // The try spans the whole loop, so a sound that throws ends this step for those after it
        // in the snapshot.
        for (const auto& sound : snapshot()) sound->checkCache(elapsed);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "animate(): " + platform::describe(e));
    }
}

void SoundMgr::shutdown() {
    for (const auto& sound : snapshot()) {
        try {
            sound->destroy();
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "shutdown(): " + platform::describe(e));
        }
    }
}

void SoundMgr::reset() {
    for (const auto& sound : snapshot()) {
        try {
            // RETAIN_IN_CACHE (-1) keeps a sound loaded through a reset, while a cache time of 0
            // does not. With the try inside the loop, a failing sound does not keep the others
            // loaded.
            if (sound->getMaxCacheSeconds() >= 0) sound->unload();
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "reset(): " + platform::describe(e));
        }
    }
}

}  // namespace vrk::ge::gui
