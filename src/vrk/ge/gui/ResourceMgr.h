#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class FontMgr;
class ImageMgr;
class SoundMgr;
class VComponent;

// The resource-file loader. The registry makes exactly one during start-up; the application
// calls init, then start() on the main thread, which loads every file that the setting
// "resource_file" names (under the program folder "path"), in order.
//
// A resource file holds, in order: the image, sound and font tables (to their registries),
// the string tables, a marker, and when the marker is "continue" the selected-object record
// and the root widget's record (from its class name on); the file ends there, and one with
// bytes after it fails (a file of zeros would otherwise load as empty tables without a
// tree). A file is read whole into memory (at most MAX_FILE_BYTES) so that every count is
// checked against the bytes left. A file's tree takes effect only when the whole file has
// read: then its selections are made, its root and every container in it are stored by ID
// (a later one of an ID replacing the earlier) and its coordinates are placed. A file that fails is logged and stops the
// loading (the files after it are not read; what earlier files loaded stays), and
// loadResources answers false. Last, postProcess runs on the root of the last file that
// had a tree.
//
// Progress: getFractionDone is 0.25 after the image table, 0.5 after sounds and fonts,
// 0.75 after the string tables, 1.0 after the file (and at the end of run).
//
// Threads: loading runs on the caller's thread; the table of containers has its own lock,
// so getResource and addResource may be called from any thread; the fraction is atomic.
class ResourceMgr {
public:
    static constexpr const char* CNAME = "ResourceMgr";
    static constexpr bool DB = true;
    // The largest resource file read.
    static constexpr size_t MAX_FILE_BYTES = size_t{64} << 20;
    // The marker after the string tables when a widget tree follows.
    static constexpr const char* CONTINUE = "continue";

    // Stores the new object as the singleton.
    ResourceMgr();
    // Clears the singleton when it is this one.
    virtual ~ResourceMgr();
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;

    // The object the last constructor made; null before any and after it is destroyed.
    static ResourceMgr* getResourceMgr() { return mResourceMgr.load(); }

    // Logs "IN: init" and empties the table; true.
    bool init();
    // Checks that the named file can be opened (false, logged, when not), then start().
    // The loading itself reads the files of the configuration.
    bool start(const std::string& file);
    // Fraction 0, then run() on the caller's thread.
    void start();
    // loadResources(), then the fraction is 1.0.
    void run();
    void stop() {}
    // Loads every file of "resource_file" (see the class comment); false when one failed.
    bool loadResources();
    // Reads one resource file's bytes (the same steps as for each file of loadResources),
    // installing its tables and, when it has one, its tree. The tree's root, or null when
    // the file has no tree; failures are thrown (nothing of the tree installed).
    std::shared_ptr<VComponent> readResources(io::VRKDataInputStream& in);
    // Writes a whole resource file: the four tables of the registries, then, with a root,
    // the marker "continue", the selected-object record and the root's record (without,
    // an empty marker). False (logged) when any part fails.
    static bool writeResources(io::VRKDataOutputStream& out, VComponent* root);

    // The registries that hold the tables of a resource file: those of the manager
    // registry; IllegalStateException when one is missing.
    struct Registries {
        ImageMgr& images;
        SoundMgr& sounds;
        FontMgr& fonts;
    };
    static Registries registries();

    // The container stored under the ID, or null.
    std::shared_ptr<VComponent> getResource(const std::string& id) const;
    // Stores or replaces the entry.
    void addResource(const std::string& id, std::shared_ptr<VComponent> resource);

    float getFractionDone() const { return mFractionDone.load(); }
    int32_t getPercentDone() const { return static_cast<int32_t>(100 * getFractionDone()); }
    static int32_t getCallCount() { return mCallCount.load(); }
    std::string toString() const { return "ResourceMgr"; }

protected:
    // Every change of the fraction goes through here.
    virtual void setFractionDone(float fraction) { mFractionDone.store(fraction); }

private:
    static inline std::atomic<ResourceMgr*> mResourceMgr{nullptr};
    static inline std::atomic<int32_t> mCallCount{0};

    mutable std::mutex mLock;  // guards mResources
    std::map<std::string, std::shared_ptr<VComponent>> mResources;
    std::atomic<float> mFractionDone{0.0f};
};

}  // namespace vrk::ge::gui
