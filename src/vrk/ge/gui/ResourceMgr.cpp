/*
 * Loads and writes resource files as one fixed run of sections, and holds the loaded widget trees
 * by ID. Starting leads through run to loadResources, which takes the configured file names in
 * order and passes each file's bytes to readResources. The tables go to registries shared with the
 * rest of the program, while the trees go to a map guarded by mLock. readResources and
 * writeResources mirror each other section by section, so a change to the order or content of one
 * needs the same change in the other.
 */
#include "vrk/ge/gui/ResourceMgr.h"

#include <exception>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/gui/ResourceTreeRead.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::gui {

namespace {

// The stream's own failure flag counts as well as the section's answer, so a section that answers
// true over a failed stream is still refused.
void require(bool ok, io::VRKDataInputStream& in, const char* what) {
    if (!ok || in.hasFailed()) throw platform::IOException(std::string("the ") + what + " did not read");
}

// A file ends where its layout ends. Without this a file of zeros would read as four empty
// tables and an empty marker, and load as a file without a tree.
void requireEnd(io::VRKDataInputStream& in, const char* last) {
    if (const int64_t left = in.remaining(); left > 0)
        throw platform::IOException("the file goes on for " + std::to_string(left) + " bytes after its " + last);
}

}  // namespace

ResourceMgr::ResourceMgr() { mResourceMgr.store(this); }

ResourceMgr::~ResourceMgr() {
    ResourceMgr* self = this;
    // The exchange succeeds only while the singleton is still this object, so destroying an older
    // manager leaves a newer one in place.
    mResourceMgr.compare_exchange_strong(self, nullptr);
}

bool ResourceMgr::init() {
    VRK_DEBUG(CNAME, 0, "IN: init");
    std::lock_guard<std::mutex> guard(mLock);
    mResources.clear();
    return true;
}

bool ResourceMgr::start(const std::string& file) {
    try {
        // The bytes are dropped; only whether the read throws matters here.
        platform::readFile(file, MAX_FILE_BYTES);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "start() " + file + ": " + platform::describe(e));
        return false;
    }
    start();
    return true;
}

void ResourceMgr::start() {
    setFractionDone(0.0f);
    run();
}

void ResourceMgr::run() {
    loadResources();
    // loadResources turns exceptions into a false answer, so this is reached after a failed load
    // too: 1.0 means finished, not succeeded.
    setFractionDone(1.0f);
}

bool ResourceMgr::loadResources() {
    const int32_t call = ++mCallCount;
    VRK_DEBUG(CNAME, 0, "IN: loadResources() >>> call count = " + std::to_string(call));
    bool ok = true;
    // Gives postProcess a widget to run on when no file is named or none has a tree.
    std::shared_ptr<VComponent> root = std::make_shared<VComponent>();  // until a tree is read
    try {
        SessionMgr* session = Mgr::getSessionMgr();
        if (!session) throw platform::IllegalStateException("no configuration");
        std::vector<std::string> names;
        if (auto list = session->getParameterVector("resource_file"))
            for (const platform::Value& v : list->items()) names.push_back(v.asString());
        for (const std::string& name : names) {
            const std::vector<uint8_t> data = platform::readFile(programFile(name), MAX_FILE_BYTES);
            io::UnsyncByteArrayInputStream bytes(data);
            io::VRKDataInputStream in(bytes);
            try {
                // A file without a tree keeps the earlier root: if the first of two files has a
                // tree and the second has none, postProcess runs on the first's.
                if (std::shared_ptr<VComponent> tree = readResources(in)) root = std::move(tree);
            } catch (const std::exception& e) {
                // Errors from the sections don't know the file, so its name is put in front before
                // the outer handler logs them.
                throw platform::IOException(name + ": " + platform::describe(e));
            }
            // Progress is per file: with two files it reaches 1.0 here, then falls back to 0.25
            // after the second's image table.
            setFractionDone(1.0f);
        }
        root->postProcess();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, platform::describe(e));
        ok = false;
    }
    VRK_DEBUG(CNAME, 0, "OUT: loadResources");
    return ok;
}

ResourceMgr::Registries ResourceMgr::registries() {
    ImageMgr* images = Mgr::getImageMgr();
    SoundMgr* sounds = Mgr::getSoundMgr();
    FontMgr* fonts = Mgr::getFontMgr();
    // Registries holds references, which cannot be null, so the pointers are checked before it is
    // made.
    if (!images || !sounds || !fonts) throw platform::IllegalStateException("the media registries are not made");
    return {*images, *sounds, *fonts};
}

std::shared_ptr<VComponent> ResourceMgr::readResources(io::VRKDataInputStream& in) {
    const Registries r = registries();
    require(r.images.readResource(in), in, "image table");
    setFractionDone(0.25f);
    require(r.sounds.readResource(in), in, "sound table");
    require(r.fonts.readResource(in), in, "font table");
    setFractionDone(0.5f);
    require(util::StrMgr::readResource(in), in, "string tables");
    setFractionDone(0.75f);
    const std::optional<std::string> marker = in.readUTF();
    if (marker != CONTINUE) {
        requireEnd(in, "marker");
        return nullptr;
    }
    // Made before the selections and widgets are read and committed only after the end check, so a
    // throw in between leaves the tree uncommitted.
    ResourceTreeRead tree;
    require(DisplayBuffer::readSelectedObjects(in), in, "selected-object record");
    std::shared_ptr<VComponent> root = VComponent::readWidget(in);
    require(root != nullptr, in, "widget tree");
    requireEnd(in, "widget tree");
    tree.commit();
    root->calculateCoordinates(true);
    // A root without an ID is still returned, but not stored here.
    if (root->getID()) addResource(*root->getID(), root);
    return root;
}

bool ResourceMgr::writeResources(io::VRKDataOutputStream& out, VComponent* root) {
    try {
        const Registries r = registries();
        // The chain stops at the first table that fails, and its order must match the reads in
        // readResources.
        bool ok = r.images.writeResource(out) && r.sounds.writeResource(out) && r.fonts.writeResource(out) &&
                  util::StrMgr::writeResource(out);
        if (ok) out.writeUTF(std::string(root ? CONTINUE : ""));
        if (ok && root) {
            DisplayBuffer::writeSelectedObjects(out);
            if (!out.hasFailed()) root->writeResource(out);
        }
        if (!ok || out.hasFailed()) throw platform::IOException("the resource file did not write");
        return true;
    } catch (const std::exception& e) {
        // Marks the stream as well, so that its holder can tell the partial bytes from a whole
        // file even when the error did not come from the stream.
        out.markFailed();
        VRK_DEBUG(CNAME, 0, "writeResources() " + platform::describe(e));
        return false;
    }
}

// The caller shares ownership, so the widget stays alive even if its entry is later replaced or
// cleared.
std::shared_ptr<VComponent> ResourceMgr::getResource(const std::string& id) const {
    std::lock_guard<std::mutex> guard(mLock);
    auto it = mResources.find(id);
    return it == mResources.end() ? nullptr : it->second;
}

void ResourceMgr::addResource(const std::string& id, std::shared_ptr<VComponent> resource) {
    std::lock_guard<std::mutex> guard(mLock);
    mResources[id] = std::move(resource);
}

}  // namespace vrk::ge::gui
