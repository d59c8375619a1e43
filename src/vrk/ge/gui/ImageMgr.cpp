/*
 * Holds the program's images in an append-only vector, with a map from key to index for lookups by
 * name. Records from readResource and from the file-name overloads of registerImage both pass
 * through registerRecord, which picks the image class, initialises the image and hands it to
 * addSlot. mRegistrationLock covers a whole registration, while mTableLock is held just for the
 * moments the containers are touched, so drawing threads can look images up while another one is
 * initialised. The walks for ageing, reset, suspend and shutdown work on a snapshot of pointers,
 * which stay valid because slots are not removed.
 */
#include "vrk/ge/gui/ImageMgr.h"

#include <iostream>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/JImage.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

// Without a session manager the answer is false, which selects NImage at registration and makes
// suspend and resume do nothing.
bool sessionFlag(const char* key) {
    SessionMgr* session = Mgr::getSessionMgr();
    return session && session->getParameterBoolean(key);
}

void printStackTrace(const std::exception& e) { std::cerr << util::Debug::getStackTrace(e) << "\n"; }

std::string fileNameOf(const VRKImage& image) { return image.getFilename().value_or("null"); }

}  // namespace

ImageMgr::ImageMgr() = default;

ImageMgr::~ImageMgr() {
    // The clock was given a pointer to this object, so the entry has to go before the object does.
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(this);
}

void ImageMgr::init() { init(CACHE_CHECK_INTERVAL_SECS, DEFAULT_TIME_IN_CACHE, DEFAULT_PRELOAD); }

void ImageMgr::init(int32_t checkSeconds, int32_t cacheSeconds, bool preload) {
    setCacheCheckInterval(checkSeconds);
    setCacheTime(cacheSeconds);
    setPreload(preload);
    // The clock keeps one entry per listener: this only makes it permanent.
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->registerListener(this, int64_t{checkSeconds} * 1000, true);
}

void ImageMgr::setCacheCheckInterval(int32_t seconds) {
    mCacheCheckSeconds = seconds;
    // The factor is widened before multiplying, as a 32-bit product would overflow above 2147483
    // seconds; the default of 9 gives 9000.
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->registerListener(this, int64_t{seconds} * 1000, false);
}

// Read at the moment of a registration that names no cache time, so images already registered keep
// theirs. Table records bring their own value and do not use it.
void ImageMgr::setCacheTime(int32_t seconds) { mDefaultCacheTime = seconds; }

void ImageMgr::setCacheTime(int32_t id, int32_t seconds) {
    try {
        imageAt(id).setMaxCacheSeconds(seconds);
    } catch (const std::exception& e) {
        printStackTrace(e);
    }
}

void ImageMgr::setPreload(bool preload) { mDefaultPreload = preload; }

bool ImageMgr::registerImage(const std::string& file, const std::string& key, int32_t id) {
    return registerImage(file, key, id, mDefaultPreload, mDefaultCacheTime);
}

bool ImageMgr::registerImage(const std::string& file, const std::string& key, int32_t id, bool preload) {
    return registerImage(file, key, id, preload, mDefaultCacheTime);
}

bool ImageMgr::registerImage(const std::string& file, const std::string& key, int32_t id, bool preload,
                             int32_t cacheSeconds) {
    return registerRecord(Record{key, file, preload, cacheSeconds}, id);
}

bool ImageMgr::registerRecord(const Record& record, int32_t id) {
    // Held from the hasKey test to addSlot, so no other thread can register the same key in
    // between. The table lock alone would not do, since it is released between the two.
    std::lock_guard<std::recursive_mutex> registration(mRegistrationLock);
    try {
        const bool noFile = !record.file || record.file->empty();
        // The order of the tests matters: hasKey may dereference the key only after it is known to
        // be there.
        if (noFile || !record.key || hasKey(*record.key)) {
            // A record without key and file is the table's place of an id without a picture.
            if (record.key || record.file)
                util::Debug::out(CNAME,
                                 "registerImage(): record " + std::to_string(id) + " (\"" +
                                     record.key.value_or("<null>") + "\") keeps its id as an image that never loads: " +
                                     (noFile ? "no file name" : !record.key ? "no key" : "key already registered"),
                                 0);
            auto placeholder = std::make_unique<VRKImage>();
            // The placeholder is given the record's own file name and settings because
            // writeResource asks the image, not the record, for them.
            placeholder->initRefused(record.file, record.preload, record.cacheSeconds);
            placeholder->setImageID(id);
            // The key is stored but not indexed. Passing noFile as the last argument separates the
            // two cases: if records 0 and 1 share a key and both name a file, getImageID gives 0
            // and getImage(1) gives the placeholder, whereas a record without a file makes
            // getImage answer null.
            addSlot(std::move(placeholder), record.key, false, noFile);
            // A repeated key leaves the first image in place, which the caller asked for.
            return !noFile && record.key;
        }
        std::unique_ptr<VRKImage> image;
        // The builder flag is tested first and wins when both flags are set.
        if (sessionFlag("resource_builder"))
            image = std::make_unique<VRKImage>();
        else if (sessionFlag("toolkit_graphics"))
            image = std::make_unique<JImage>();
        else
            image = std::make_unique<NImage>();
        // Runs before the image is in the table, so other threads cannot find it half initialised,
        // and without the table lock, so a slow load does not hold up lookups.
        image->init(*record.file, record.preload, record.cacheSeconds);
        image->setImageID(id);
        return addSlot(std::move(image), record.key);
    } catch (const std::exception& e) {
        printStackTrace(e);
        return false;
    }
}

bool ImageMgr::registerImage(std::unique_ptr<VRKImage> image, const std::string& key, int32_t id) {
    if (!image) return false;
    std::lock_guard<std::recursive_mutex> registration(mRegistrationLock);
    image->setImageID(id);
    // The slot is taken and the image owned even when this gives false for a repeated key.
    return addSlot(std::move(image), key);
}

bool ImageMgr::addSlot(std::unique_ptr<VRKImage> image, const std::optional<std::string>& key, bool findable,
                       bool empty) {
    std::unique_lock<std::shared_mutex> lock(mTableLock);
    const auto index = static_cast<int32_t>(mImages.size());
    // The && chain keeps an unfindable or keyless image out of the index, and emplace does not
    // replace an entry, so the first slot with a key keeps it. The push below happens in either
    // case: with 5 slots present, a repeated key still fills slot 5 and the result is false.
    const bool added = findable && key && mKeyIndex.emplace(*key, index).second;
    mImages.push_back(Slot{key, std::move(image), empty});
    return added;
}

void ImageMgr::addEmptySlot() {
    std::lock_guard<std::recursive_mutex> registration(mRegistrationLock);
    auto placeholder = std::make_unique<VRKImage>();
    placeholder->initRefused(std::nullopt, false, DEFAULT_TIME_IN_CACHE);
    // size is the index addSlot will use, because the registration lock keeps other threads from
    // adding a slot in between. A real image object is stored instead of null so that
    // writeResource and the walks can dereference the image of any slot.
    placeholder->setImageID(size());
    addSlot(std::move(placeholder), std::nullopt, false, true);
}

bool ImageMgr::hasKey(const std::string& key) const {
    std::shared_lock<std::shared_mutex> lock(mTableLock);
    return mKeyIndex.count(key) != 0;
}

VRKImage& ImageMgr::imageAt(int32_t id) const {
    std::shared_lock<std::shared_mutex> lock(mTableLock);
    if (id < 0 || static_cast<size_t>(id) >= mImages.size())
        throw platform::IndexOutOfBoundsException("image id " + std::to_string(id) + " of " +
                                                  std::to_string(mImages.size()));
    // The reference outlives the lock. That holds because the images sit on the heap behind
    // unique_ptr: growth of the vector moves the pointers, not the images.
    return *mImages[static_cast<size_t>(id)].image;
}

bool ImageMgr::loadImage(int32_t id) {
    try {
        imageAt(id).load();
        return true;
    } catch (const std::exception& e) {
        printStackTrace(e);
        return false;
    }
}

bool ImageMgr::unloadImage(int32_t id) {
    try {
        imageAt(id).unload();
        return true;
    } catch (const std::exception& e) {
        printStackTrace(e);
        return false;
    }
}

int32_t ImageMgr::getImageID(const std::string& key) const {
    std::shared_lock<std::shared_mutex> lock(mTableLock);
    const auto found = mKeyIndex.find(key);
    return found == mKeyIndex.end() ? -1 : found->second;
}

VRKImage* ImageMgr::getImage(int32_t id) const {
    {
        std::shared_lock<std::shared_mutex> lock(mTableLock);
        if (id >= 0 && static_cast<size_t>(id) < mImages.size()) {
            const Slot& slot = mImages[static_cast<size_t>(id)];
            if (!slot.empty) return slot.image.get();
        }
    }
    // Reached after the inner block has released the table lock, so logging does not delay a
    // registration.
    reportMissing(id);
    return nullptr;
}

void ImageMgr::reportMissing(int32_t id) const {
    {
        std::lock_guard<std::mutex> lock(mMissingLock);
        // insert reports true just for an id not yet in the set, which limits the log to one line
        // per id even if a drawing loop asks in every frame.
        if (!mMissingLogged.insert(id).second) return;
    }
    util::Debug::out(CNAME, "getImage(): no picture for image id " + std::to_string(id), 0);
}

int32_t ImageMgr::size() const {
    std::shared_lock<std::shared_mutex> lock(mTableLock);
    return static_cast<int32_t>(mImages.size());
}

std::vector<VRKImage*> ImageMgr::newestFirst() const {
    std::shared_lock<std::shared_mutex> lock(mTableLock);
    std::vector<VRKImage*> images;
    images.reserve(mImages.size());
    for (auto it = mImages.rbegin(); it != mImages.rend(); ++it) images.push_back(it->image.get());
    return images;
}

bool ImageMgr::writeResource(io::VRKDataOutputStream& out) {
    try {
        // The whole table is encoded first, so that a failure leaves nothing on the stream.
        io::UnsyncByteArrayOutputStream bytes(1024);
        io::VRKDataOutputStream table(bytes);
        {
            std::shared_lock<std::shared_mutex> lock(mTableLock);
            table.writeInt(static_cast<int32_t>(mImages.size()));
            for (const Slot& slot : mImages) {
                table.writeUTF(slot.key);
                // An empty slot has no file name and goes out as a null string, which reads back
                // as an empty slot.
                table.writeUTF(slot.image->getFilename());
                table.writeBoolean(slot.image->getPreload());
                table.writeInt(slot.image->getMaxCacheSeconds());
            }
        }
        // The table lock is released by now, so a slow stream does not block registrations.
        out.write(bytes.data(), 0, bytes.size());
        return true;
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "writeResource(): " + platform::describe(e), 0);
        return false;
    }
}

ImageMgr::Record ImageMgr::readRecord(io::VRKDataInputStream& in) {
    Record record;
    // The order of these reads must match the writes in writeResource: key, file, flag, seconds.
    record.key = in.readUTF();
    record.file = in.readUTF();
    record.preload = in.readBoolean();
    record.cacheSeconds = in.readInt();
    return record;
}

bool ImageMgr::readResource(io::VRKDataInputStream& in) {
    DisplayBuffer* display = DisplayBuffer::getDisplayBuffer();
    // The display pointer may be null, in which case the table is read without progress reports.
    return readResource(in, [display](int32_t percent) {
        if (display) display->setPercentDone(percent);
    });
}

bool ImageMgr::readResource(io::VRKDataInputStream& in, const std::function<void(int32_t)>& percentDone) {
    std::vector<Record> records;
    try {
        const int32_t count = in.readInt();
        if (count > MAX_IMAGES)
            throw platform::IOException("image count " + std::to_string(count) + " above " +
                                        std::to_string(MAX_IMAGES));
        // Bounds the count before the loop trusts it. The product is taken in 64 bits; at the
        // limit, 65536 records of 9 bytes ask for 589824.
        in.checkCount(count, int64_t{count} * MIN_RECORD_BYTES, "image records");
        for (int32_t i = 0; i < count; ++i) records.push_back(readRecord(in));
    } catch (const std::exception& e) {
        in.markFailed();
        util::Debug::out(CNAME, "readResource(): image table refused, no image registered: " + platform::describe(e),
                         0);
        return false;
    }
    if (records.empty()) return true;
    // Tested after the records were read, so the stream stands behind the table even when the
    // table is dropped.
    if (size() > 0) {
        if (DB) VRK_DEBUG(CNAME, 0, "readResource(): images already registered, table skipped");
        return true;
    }
    const auto count = static_cast<int64_t>(records.size());
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) {
        // The result is ignored on purpose of the load: a refused record does not make the table
        // fail. Since the registry was empty, i is also the index of the next slot as long as the
        // records before it took theirs.
        registerRecord(records[static_cast<size_t>(i)], i);
        // With 8 records the first reports 1 * 100 / 8 = 12 and the last 100. The early return for
        // an empty table keeps the divisor above zero.
        if (percentDone) percentDone(static_cast<int32_t>((int64_t{i} + 1) * 100 / count));
    }
    return true;
}

void ImageMgr::animate(int64_t /*now*/) {
    try {
        // Read once, so that the images of one walk age by the same step even if the interval is
        // changed meanwhile.
        const int32_t step = mCacheCheckSeconds;
        for (VRKImage* image : newestFirst()) image->checkCache(step);
    } catch (const std::exception& e) {
        if (DB) VRK_DEBUG(CNAME, 0, "animate(): " + platform::describe(e));
    }
}

void ImageMgr::shutdown() {
    for (VRKImage* image : newestFirst()) {
        // The try sits inside the loop so that one failing image does not keep the rest from being
        // destroyed. The slots stay, and with them the pointers handed out.
        try {
            image->destroy();
        } catch (const std::exception& e) {
            util::Debug::out(CNAME,
                             "shutdown() Exception in image: " + fileNameOf(*image) + " --> " + platform::describe(e),
                             0);
        }
    }
}

void ImageMgr::reset() {
    for (VRKImage* image : newestFirst()) {
        try {
            if (!image->getPreload()) image->unload();
        } catch (const std::exception&) {
        }
    }
}

void ImageMgr::suspend() {
    if (!sessionFlag("full_screen")) return;
    std::lock_guard<std::mutex> lock(mMutex);
    for (VRKImage* image : newestFirst()) {
        try {
            // Preloaded images are unloaded too, unlike in reset.
            image->unload();
        } catch (const std::exception& e) {
            util::Debug::out(CNAME,
                             "unload() Exception in image: " + fileNameOf(*image) + " --> " + platform::describe(e), 0);
        }
    }
}

void ImageMgr::resume() {
    if (!sessionFlag("full_screen")) return;
    // Waits for a suspend still walking the images on another thread; nothing is loaded here.
    std::lock_guard<std::mutex> lock(mMutex);
}

}  // namespace vrk::ge::gui
