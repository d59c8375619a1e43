#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrk/ge/ClockListener.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VRKImage;

// The registry of the program's images. It reads the image table of the resource file and
// makes one image per record: a plain VRKImage in the resource-builder mode (sizes, no
// pixels), a JImage in the toolkit mode, else an NImage. An image's id is its record's
// index: a record that cannot be registered (an empty file name, a key met before) keeps
// its slot as an image that never loads, so the ids of the records after it stay right;
// a key finds the first record that has it.
//
// On the clock (every 9 s, permanent) it ages the loaded images; the display buffer's reset
// unloads those not preloaded, and in full-screen mode suspend unloads every image (each
// loads again at its next use).
//
// Ownership and threads: the registry owns its images, which live as long as it does, so
// the pointers it hands out stay valid. The table is filled on the main thread (one
// registration at a time) and read by the drawing threads and the clock thread: additions
// take the table lock exclusively, lookups share it, and the walks (ageing, reset,
// suspend, shutdown) go over a snapshot taken under it.
class ImageMgr : public ClockListener, public ShutdownListener, public ResetListener {
public:
    static constexpr const char* CNAME = "ImageMgr";
    static constexpr bool DB = false;
    static constexpr int32_t CACHE_CHECK_INTERVAL_SECS = 9;
    static constexpr int32_t DEFAULT_TIME_IN_CACHE = -1;
    static constexpr int32_t RETAIN_IN_CACHE = -1;
    static constexpr bool DEFAULT_PRELOAD = true;
    // The most records an image table may hold.
    static constexpr int32_t MAX_IMAGES = 1 << 16;
    // The fewest bytes a record takes: two empty strings, a flag and an int.
    static constexpr int32_t MIN_RECORD_BYTES = 9;

    ImageMgr();
    // Leaves the clock.
    ~ImageMgr() override;
    ImageMgr(const ImageMgr&) = delete;
    ImageMgr& operator=(const ImageMgr&) = delete;

    void init();
    // Registers with the clock for one ageing step every checkSeconds, permanently.
    void init(int32_t checkSeconds, int32_t cacheSeconds, bool preload);
    // Registers with the clock for a tick every seconds, not permanent.
    void setCacheCheckInterval(int32_t seconds);
    // The cache seconds of registrations that give none.
    void setCacheTime(int32_t seconds);
    // The cache seconds of one image; a bad id is logged and changes nothing.
    void setCacheTime(int32_t id, int32_t seconds);
    void setPreload(bool preload);

    // Makes, initialises (preloading when asked) and registers an image under the key. A
    // record without a file name is refused (false) and a repeated key keeps the first image
    // (true): either way the slot is held by an image that never loads, so later ids stay
    // right. A name whose suffixes do not parse is still registered.
    bool registerImage(const std::string& file, const std::string& key, int32_t id);
    bool registerImage(const std::string& file, const std::string& key, int32_t id, bool preload);
    bool registerImage(const std::string& file, const std::string& key, int32_t id, bool preload,
                       int32_t cacheSeconds);
    // Gives the image the id and adds it under the key; false (the image still takes the
    // next slot, unreachable by the key) when the key is already registered, or for null.
    bool registerImage(std::unique_ptr<VRKImage> image, const std::string& key, int32_t id);
    // Appends a slot without a key or a file: its id answers none (the table's record of an
    // id that has no picture).
    void addEmptySlot();

    // load or unload of the image; false, logged, for a bad id.
    bool loadImage(int32_t id);
    bool unloadImage(int32_t id);
    // The id of the first record with the key (exact match), -1 when absent.
    int32_t getImageID(const std::string& key) const;
    // The image of the id, null for a bad id and for a slot without a file name; not
    // loaded by this call. The first look-up of each id that has no picture is logged, so
    // that a picture the resource file lacks does not go missing without a word.
    VRKImage* getImage(int32_t id) const;
    int32_t size() const;

    // Writes the image table: every slot, refused records included, so that a table read
    // writes back byte for byte. False (logged, nothing written) on a failure.
    bool writeResource(io::VRKDataOutputStream& out);
    // Reads the image table: the count is checked against the bytes left and the records are
    // read whole before anything is registered. A table that does not read is refused and
    // logged and nothing is registered: false, so that the resource load fails. A table read
    // after one that registered images is read and dropped. While the images are registered
    // (preloaded ones loaded) the display buffer's progress goes from 100 / n to 100.
    bool readResource(io::VRKDataInputStream& in);
    // The same, reporting the progress percentages to percentDone.
    bool readResource(io::VRKDataInputStream& in, const std::function<void(int32_t)>& percentDone);

    // One ageing step over every image, the last registered first.
    void animate(int64_t now) override;
    // Destroys every image (frees the native ones' library objects), failures logged.
    void shutdown() override;
    // Unloads every image that is not preloaded.
    void reset() override;
    // In full-screen mode: unloads every image; resume only passes the registry's lock.
    void suspend();
    void resume();

private:
    struct Slot {
        std::optional<std::string> key;
        std::unique_ptr<VRKImage> image;
        // No file name: the id has no picture and getImage answers none.
        bool empty = false;
    };
    // A record of the table; a missing key or file name is refused at registration.
    struct Record {
        std::optional<std::string> key;
        std::optional<std::string> file;
        bool preload = false;
        int32_t cacheSeconds = 0;
    };

    // Registers the record as image id; a refused record still takes the next slot.
    bool registerRecord(const Record& record, int32_t id);
    // Adds the image in the next slot, its key kept for writing the table back. The key finds
    // the slot when findable and not there before; the result says whether it does.
    bool addSlot(std::unique_ptr<VRKImage> image, const std::optional<std::string>& key, bool findable = true,
                 bool empty = false);
    bool hasKey(const std::string& key) const;
    // The images, the last registered first.
    std::vector<VRKImage*> newestFirst() const;
    // The image of the id, or IndexOutOfBoundsException.
    VRKImage& imageAt(int32_t id) const;
    static Record readRecord(io::VRKDataInputStream& in);
    // Logs "getImage(): no picture for image id <id>" the first time it is called for the id.
    void reportMissing(int32_t id) const;

    mutable std::shared_mutex mTableLock;
    std::vector<Slot> mImages;
    std::unordered_map<std::string, int32_t> mKeyIndex;
    // The ids without a picture that have been logged; taken after the table lock, alone.
    mutable std::mutex mMissingLock;
    mutable std::set<int32_t> mMissingLogged;
    // One registration at a time.
    std::recursive_mutex mRegistrationLock;
    // Taken by suspend and resume.
    std::mutex mMutex;
    std::atomic<int32_t> mCacheCheckSeconds{CACHE_CHECK_INTERVAL_SECS};
    std::atomic<int32_t> mDefaultCacheTime{DEFAULT_TIME_IN_CACHE};
    std::atomic<bool> mDefaultPreload{DEFAULT_PRELOAD};
};

}  // namespace vrk::ge::gui
