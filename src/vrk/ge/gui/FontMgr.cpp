/*
 * Keeps the fonts of a run in a vector, whose index is the id that getFontID returns and get
 * expects, beside a map from key to index. Fonts come in through registerFont, which makes and
 * initialises one before taking the lock, or through readResource, which parses the whole table
 * first and then hands its records to registerRecord. The vector and the map change together under
 * the exclusive side of mLock, while lookups and writeResource share it.
 */
#include "vrk/ge/gui/FontMgr.h"

#include <iostream>
#include <mutex>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/BFont.h"
#include "vrk/ge/gui/JFont.h"
#include "vrk/ge/gui/NFont.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

bool sessionFlag(const char* key) {
    SessionMgr* session = Mgr::getSessionMgr();
    return session && session->getParameterBoolean(key);
}

}  // namespace

FontMgr::FontMgr() = default;

FontMgr::~FontMgr() = default;

// Clearing the slots destroys the fonts they own, so a pointer obtained from get before this call
// must not be used after it. Both containers are emptied under one lock, or a key could lead to an
// index that is gone.
void FontMgr::init() {
    std::unique_lock<std::shared_mutex> lock(mLock);
    mFonts.clear();
    mIds.clear();
}

std::unique_ptr<VRKFont> FontMgr::makeFont(const std::string& name) const {
    // The toolkit flag is tested first and wins when both are set. The font returned is not
    // initialised yet: callers run init and drop the font when that gives false.
    if (sessionFlag("toolkit_graphics")) {
        if (DB) VRK_DEBUG(CNAME, -1, "Creating new Toolkit font: " + name);
        return std::make_unique<JFont>();
    }
    if (sessionFlag("resource_builder")) {
        if (DB) VRK_DEBUG(CNAME, -1, "Creating new Toolkit bitmap font: " + name);
        return std::make_unique<BFont>();
    }
    if (DB) VRK_DEBUG(CNAME, -1, "Creating new Native font: " + name);
    return std::make_unique<NFont>();
}

bool FontMgr::registerFont(const std::string& name, const std::string& key, int32_t id) {
    std::unique_ptr<VRKFont> font = makeFont(name);
    if (!font->init(name)) return false;
    return registerFont(std::move(font), key, id);
}

bool FontMgr::registerFont(const std::string& name, int32_t style, int32_t size, const std::string& key, int32_t id) {
    std::unique_ptr<VRKFont> font = makeFont(name);
    if (!font->init(name, style, size)) return false;
    return registerFont(std::move(font), key, id);
}

bool FontMgr::registerFont(std::unique_ptr<VRKFont> font, const std::string& key, int32_t id) {
    try {
        if (!font) throw platform::NullPointerException("registerFont(): no font for " + key);
        font->setFontID(id);
        std::unique_lock<std::shared_mutex> lock(mLock);
        // A key already present returns before a slot is added, and the font passed in is
        // destroyed; the result is still true.
        if (mIds.count(key)) return true;
        // The index is the vector's size before the push, not the id argument: with 3 slots
        // present the new font lands at 3 whatever id says, so the two agree only if the caller
        // passes the current size.
        mIds.emplace(key, static_cast<int32_t>(mFonts.size()));
        mFonts.push_back(Slot{key, std::move(font), std::nullopt});
        return true;
    } catch (const std::exception& e) {
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return false;
    }
}

// The default Record makes writeResource take its values from the record instead of from the null
// font.
void FontMgr::addEmptySlot() { addSlot(Slot{std::nullopt, nullptr, Record{}}); }

void FontMgr::addSlot(Slot slot) {
    std::unique_lock<std::shared_mutex> lock(mLock);
    // emplace leaves an existing entry alone, so a repeated key still leads to its first slot,
    // while the new slot is appended all the same to keep later indices in step.
    if (slot.key) mIds.emplace(*slot.key, static_cast<int32_t>(mFonts.size()));
    mFonts.push_back(std::move(slot));
}

int32_t FontMgr::getFontID(const std::string& key) const {
    std::shared_lock<std::shared_mutex> lock(mLock);
    const auto it = mIds.find(key);
    return it == mIds.end() ? -1 : it->second;
}

VRKFont* FontMgr::get(int32_t id) const {
    std::shared_lock<std::shared_mutex> lock(mLock);
    if (id < 0 || id >= static_cast<int32_t>(mFonts.size())) {
        if (DB) VRK_DEBUG(CNAME, -1, "Font ID " + std::to_string(id) + " doesn't exist.");
        return nullptr;
    }
    return mFonts[static_cast<size_t>(id)].font.get();
}

int32_t FontMgr::size() const {
    std::shared_lock<std::shared_mutex> lock(mLock);
    return static_cast<int32_t>(mFonts.size());
}

void FontMgr::registerRecord(const Record& record, int32_t id) {
    if (!record.name) {
        addSlot(Slot{record.key, nullptr, record});
        return;
    }
    const std::string name = *record.name;
    if (DB)
        VRK_DEBUG(CNAME, -1,
                  "Reading font " + name + ":" + std::to_string(record.style) + ":" + std::to_string(record.size));
    std::unique_ptr<VRKFont> font;
    try {
        // The new font moves into font only after init succeeded; on false or an exception font
        // stays null and the fallback below takes over.
        std::unique_ptr<VRKFont> made = makeFont(name);
        if (made->init(name, record.style, record.size)) font = std::move(made);
        else util::Debug::out(CNAME, "readResource(): font " + name + " does not initialise; default kept", 0);
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "readResource(): font " + name + ": " + platform::describe(e) + "; default kept", 0);
    }
    if (!font) {
        // The slot stays, with a font that measures nothing, so later ids keep their index.
        font = std::make_unique<VRKFont>();
        font->VRKFont::init(name, record.style, record.size);
    }
    font->setFontID(id);
    // The record is stored unchanged even when the plain font stands in, so the table is written
    // back with the values it had.
    addSlot(Slot{record.key, std::move(font), record});
}

bool FontMgr::readResource(io::VRKDataInputStream& in) {
    std::vector<Record> records;
    try {
        const int32_t count = in.readInt();
        if (count > MAX_FONTS)
            throw platform::IOException("font count " + std::to_string(count) + " above " + std::to_string(MAX_FONTS));
        in.checkCount(count, int64_t{count} * MIN_RECORD_BYTES, "font records");
        for (int32_t i = 0; i < count; ++i) {
            Record r;
            r.key = in.readUTF();
            r.name = in.readUTF();
            r.style = in.readInt();
            r.size = in.readInt();
            records.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        in.markFailed();
        util::Debug::out(CNAME, "readResource(): font table refused, no font registered: " + platform::describe(e), 0);
        return false;
    }
    if (records.empty()) return true;
    // Tested after the records were read, so the stream stands behind the table even when the
    // table is dropped. size releases its shared lock before registerRecord asks for the exclusive
    // one.
    if (size() > 0) {
        if (DB) VRK_DEBUG(CNAME, 0, "readResource(): fonts already registered, table skipped");
        return true;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) registerRecord(records[static_cast<size_t>(i)], i);
    return true;
}

bool FontMgr::writeResource(io::VRKDataOutputStream& out) {
    try {
        // The whole table is encoded first, so that a failure leaves nothing on the stream.
        io::UnsyncByteArrayOutputStream bytes(256);
        io::VRKDataOutputStream table(bytes);
        {
            std::shared_lock<std::shared_mutex> lock(mLock);
            table.writeInt(static_cast<int32_t>(mFonts.size()));
            for (const Slot& slot : mFonts) {
                table.writeUTF(slot.key);
                if (slot.record) {
                    table.writeUTF(slot.record->name);
                    table.writeInt(slot.record->style);
                    table.writeInt(slot.record->size);
                } else {
                    // A slot without a record came from registerFont, which refuses null, so the
                    // font needs no check here.
                    table.writeUTF(slot.font->getName());
                    table.writeInt(slot.font->getStyle());
                    table.writeInt(slot.font->getSize());
                }
            }
        }
        out.write(bytes.data(), 0, bytes.size());
        return true;
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "writeResource(): " + platform::describe(e), 0);
        return false;
    }
}

}  // namespace vrk::ge::gui
