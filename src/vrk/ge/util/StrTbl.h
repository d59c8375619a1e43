#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/util/StringObject.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::util {

// One named string table: entries addressed by their position. Lookups fill placeholders
// ("%0".."%3" from up to four arguments, "%0".."%9" from a list; "%%" is one percent sign)
// or give the singular or plural form of an entry for a count. Tables are filled while the
// resource file loads and read from any thread afterwards; the entry list has its own lock.
class StrTbl {
public:
    static constexpr bool DB = false;
    static constexpr const char* CNAME = "StrTbl";

    // Plural rules (the low byte of an entry's flags).
    static constexpr int32_t PLURAL_NONE = 0;   // the text unchanged
    static constexpr int32_t PLURAL_S = 1;      // + "s"
    static constexpr int32_t PLURAL_ES = 2;     // + "es"
    static constexpr int32_t PLURAL_IES = 3;    // last letter y -> "ies", f -> "ves", else dropped
    static constexpr int32_t PLURAL_VES = 4;    // as PLURAL_IES
    static constexpr int32_t PLURAL_VES2 = 5;   // last two characters -> "ves"
    static constexpr int32_t PLURAL_ALT = 6;    // the alternate text
    static constexpr int32_t PLURAL_MASK = 0xFF;
    static constexpr int32_t PLURAL_UPPER = 0x100;  // the added ending in upper case

    // Longest entry list a table record of the resource block may announce.
    static constexpr int32_t MAX_ENTRIES = 1 << 20;

    using Arg = std::optional<std::string>;

    StrTbl();
    explicit StrTbl(std::string name);
    virtual ~StrTbl() = default;
    StrTbl(const StrTbl&) = delete;
    StrTbl& operator=(const StrTbl&) = delete;

    // "SUMMARY StrTbl: " + name + "\n" + the entries in list form.
    virtual std::string toString() const;
    virtual std::string getID() const;

    // Appends an entry; its index is the previous number of entries.
    virtual void add(Arg text);
    virtual void add(Arg text, int32_t flags);
    virtual void add(Arg text, Arg altText, int32_t flags);

    // The entry's text (none when the entry has no text); for an index without an entry the
    // text "NULL string >>> StrTbl: <name> index: <index>".
    virtual std::optional<std::string> get(int32_t index) const;
    // The text for a count of exactly 1, else its plural by the entry's rule; none for an
    // index without an entry, an entry without text or a rule without meaning (7..255).
    virtual std::optional<std::string> get(int32_t index, int32_t count) const;
    // Fills "%0".."%9" from the list: an index past the list's end writes nothing.
    virtual std::optional<std::string> get(int32_t index, const std::vector<Arg>& args) const;
    // Fills "%0".."%3" from a..d: an absent argument writes "null"; "%4".."%9" stay as they are.
    virtual std::optional<std::string> get(int32_t index, const Arg& a, const Arg& b, const Arg& c, const Arg& d) const;
    virtual std::optional<std::string> get(int32_t index, const Arg& a) const;
    virtual std::optional<std::string> get(int32_t index, const Arg& a, const Arg& b) const;
    virtual std::optional<std::string> get(int32_t index, const Arg& a, const Arg& b, const Arg& c) const;

    // One table record of the string-table block: name, entry count, then each entry's text,
    // alternate text and flags. Writing checks every text first and writes nothing when one
    // cannot be encoded; stream failures pass to the caller.
    virtual void writeResource(io::VRKDataOutputStream& out) const;
    // Reads one table record into this table. True when the whole record was read; false
    // (logged) when the stream failed or the record is malformed; the table then holds the
    // entries read before the failure and the stream stands wherever the failure left it.
    virtual bool readResource(io::VRKDataInputStream& in);

private:
    std::optional<StringObject> getStringObject(int32_t index) const;

    mutable std::mutex mLock;
    std::vector<StringObject> mStrings;
    std::string mID;
};

}  // namespace vrk::ge::util
