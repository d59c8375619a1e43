#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VRKFont;

// The registry of the fonts of a run. A font's id is its record's index in the font table
// of the resource file: every record read keeps its slot, a failing one with a plain font
// (no metrics) so that later ids stay in step. The kind of font follows the settings:
// "toolkit_graphics" a toolkit font (JFont), else "resource_builder" a bitmap font
// (BFont), else a native font (NFont). Fonts live as long as the registry, so pointers from
// get stay valid. Thread-safe: registration is exclusive, lookups shared.
//
// The table (big-endian): an int count, then per record the key and the name as UTF
// strings, the style and the size as ints. writeResource writes each slot as it was
// registered, so a table read and written back is byte-identical.
class FontMgr {
public:
    static constexpr const char* CNAME = "FontMgr";
    static constexpr bool DB = true;
    static constexpr int32_t MAX_FONTS = 1 << 16;
    // Two empty strings and two ints.
    static constexpr int32_t MIN_RECORD_BYTES = 12;

    FontMgr();
    ~FontMgr();
    // Empties the registry.
    void init();

    // A font of the configured kind initialised with the name alone; false when its init
    // fails (nothing registered).
    bool registerFont(const std::string& name, const std::string& key, int32_t id);
    // The same with the font's (name, style, size) init.
    bool registerFont(const std::string& name, int32_t style, int32_t size, const std::string& key, int32_t id);
    // Sets the font's id and adds it under the key; a key already present changes nothing.
    // False (stack trace) for no font.
    bool registerFont(std::unique_ptr<VRKFont> font, const std::string& key, int32_t id);
    // Appends a slot without a key or a font: the table's record of an id that has no font
    // (a record without a name reads back as one).
    void addEmptySlot();

    // The id of the key, -1 when it is not registered.
    int32_t getFontID(const std::string& key) const;
    // The font of the id; null, logged, when there is none (also for an empty slot).
    VRKFont* get(int32_t id) const;
    int32_t size() const;

    // Reads the font table; a second table (fonts already registered) is read and
    // skipped. A malformed table registers nothing, leaves the stream failed and is
    // logged; false then.
    bool readResource(io::VRKDataInputStream& in);
    // Writes the table; false (logged, nothing written) on failure.
    bool writeResource(io::VRKDataOutputStream& out);

private:
    struct Record {
        std::optional<std::string> key, name;
        int32_t style = 0, size = 0;
    };
    struct Slot {
        std::optional<std::string> key;
        std::unique_ptr<VRKFont> font;  // null for an empty slot
        // What the table said, written back as it was; none for fonts registered directly.
        std::optional<Record> record;
    };

    std::unique_ptr<VRKFont> makeFont(const std::string& name) const;
    // Appends a slot; the key finds it unless the key is taken.
    void addSlot(Slot slot);
    void registerRecord(const Record& record, int32_t id);

    mutable std::shared_mutex mLock;
    std::vector<Slot> mFonts;
    std::unordered_map<std::string, int32_t> mIds;
};

}  // namespace vrk::ge::gui
