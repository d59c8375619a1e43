#include "vrk/ge/util/StrTbl.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::util {

namespace {

const std::string kNull = "null";

// The plural of a present text under one of the rules that change its ending.
std::string replaceEnding(const std::string& text, size_t drop, const char* ending, bool upper) {
    std::u16string units = platform::str::toUtf16(text);
    if (units.size() < drop) {
        // Too short for the rule: nothing to cut, the ending is added to the whole text.
        drop = 0;
    } else if (drop == 1 && units.size() >= 2 && units.back() >= 0xDC00 && units.back() <= 0xDFFF &&
               units[units.size() - 2] >= 0xD800 && units[units.size() - 2] <= 0xDBFF) {
        drop = 2;  // a character outside the 16-bit range goes whole
    }
    units.resize(units.size() - drop);
    std::string s = platform::str::fromUtf16(units);
    for (const char* p = ending; *p; ++p) s += upper ? static_cast<char>(*p - 'a' + 'A') : *p;
    return s;
}

// The y/f rule (PLURAL_IES and PLURAL_VES): y -> "ies", f -> "ves", any other last letter
// dropped. An empty text has no letter to look at and takes the rule's own ending.
std::string yfPlural(const std::string& text, int32_t rule, bool upper) {
    if (text.empty()) return replaceEnding(text, 0, rule == StrTbl::PLURAL_VES ? "ves" : "ies", upper);
    char last = text.back();
    if (last == 'y' || last == 'Y') return replaceEnding(text, 1, "ies", upper);
    if (last == 'f' || last == 'F') return replaceEnding(text, 1, "ves", upper);
    return replaceEnding(text, 1, "", upper);
}

// Copies text, filling "%<digit>" through fill (which returns false to keep both
// characters unchanged) and turning "%%" into one percent sign. Text is UTF-8: '%' and the
// digits never occur inside a multi-byte sequence, so a byte-wise walk is exact.
template <class Fill>
std::string substitute(const std::string& text, Fill fill) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 == text.size()) {
            out += '%';
            break;
        }
        char next = text[++i];
        if (next == '%') {
            out += '%';
        } else if (!(next >= '0' && next <= '9' && fill(out, next - '0'))) {
            out += '%';
            out += next;
        }
    }
    return out;
}

}  // namespace

StrTbl::StrTbl() : mID("String") {}

StrTbl::StrTbl(std::string name) : mID(std::move(name)) {}

std::string StrTbl::toString() const {
    std::lock_guard<std::mutex> lock(mLock);
    std::string s = "SUMMARY StrTbl: " + mID + "\n[";
    for (size_t i = 0; i < mStrings.size(); ++i) {
        if (i) s += ", ";
        s += mStrings[i].toString();
    }
    return s + "]";
}

std::string StrTbl::getID() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mID;
}

void StrTbl::add(Arg text) { add(std::move(text), std::nullopt, 0); }

void StrTbl::add(Arg text, int32_t flags) { add(std::move(text), std::nullopt, flags); }

void StrTbl::add(Arg text, Arg altText, int32_t flags) {
    std::lock_guard<std::mutex> lock(mLock);
    mStrings.emplace_back(std::move(text), std::move(altText), flags);
}

std::optional<StringObject> StrTbl::getStringObject(int32_t index) const {
    std::lock_guard<std::mutex> lock(mLock);
    if (index < 0 || static_cast<size_t>(index) >= mStrings.size()) return std::nullopt;
    return mStrings[static_cast<size_t>(index)];
}

std::optional<std::string> StrTbl::get(int32_t index) const {
    auto so = getStringObject(index);
    if (!so) return "NULL string >>> StrTbl: " + getID() + " index: " + std::to_string(index);
    return so->mText;
}

std::optional<std::string> StrTbl::get(int32_t index, int32_t count) const {
    auto so = getStringObject(index);
    if (!so) return std::nullopt;
    int32_t rule = so->mFlags & PLURAL_MASK;
    if (rule == PLURAL_ALT && count != 1) return so->mAltText;
    if (!so->mText) return std::nullopt;
    const std::string& text = *so->mText;
    if (count == 1) return text;
    bool upper = (so->mFlags & PLURAL_UPPER) != 0;
    switch (rule) {
        case PLURAL_NONE: return text;
        case PLURAL_S: return replaceEnding(text, 0, "s", upper);
        case PLURAL_ES: return replaceEnding(text, 0, "es", upper);
        case PLURAL_IES:
        case PLURAL_VES: return yfPlural(text, rule, upper);
        case PLURAL_VES2: return replaceEnding(text, 2, "ves", upper);
        default: return std::nullopt;
    }
}

std::optional<std::string> StrTbl::get(int32_t index, const std::vector<Arg>& args) const {
    auto so = getStringObject(index);
    if (!so || !so->mText) return std::nullopt;
    return substitute(*so->mText, [&](std::string& out, int n) {
        if (static_cast<size_t>(n) < args.size()) out += args[static_cast<size_t>(n)].value_or(kNull);
        return true;
    });
}

std::optional<std::string> StrTbl::get(int32_t index, const Arg& a, const Arg& b, const Arg& c, const Arg& d) const {
    auto so = getStringObject(index);
    if (!so || !so->mText) return std::nullopt;
    const Arg* args[] = {&a, &b, &c, &d};
    return substitute(*so->mText, [&](std::string& out, int n) {
        if (n > 3) return false;
        out += args[n]->value_or(kNull);
        return true;
    });
}

std::optional<std::string> StrTbl::get(int32_t index, const Arg& a) const {
    return get(index, a, std::nullopt, std::nullopt, std::nullopt);
}

std::optional<std::string> StrTbl::get(int32_t index, const Arg& a, const Arg& b) const {
    return get(index, a, b, std::nullopt, std::nullopt);
}

std::optional<std::string> StrTbl::get(int32_t index, const Arg& a, const Arg& b, const Arg& c) const {
    return get(index, a, b, c, std::nullopt);
}

void StrTbl::writeResource(io::VRKDataOutputStream& out) const {
    std::string name;
    std::vector<StringObject> entries;
    {
        std::lock_guard<std::mutex> lock(mLock);
        name = mID;
        entries = mStrings;
    }
    // Refuse before the first byte rather than leave half a record on the stream.
    auto check = [](const std::optional<std::string>& s) {
        if (s && platform::str::modifiedUtf8Length(*s) >
                     static_cast<size_t>(io::VRKDataOutputStream::MAX_UTF_LENGTH))
            throw platform::UTFDataFormatException("string-table text too long to encode: " + s->substr(0, 40) + "...");
    };
    check(name);
    for (const auto& e : entries) {
        check(e.mText);
        check(e.mAltText);
    }
    out.writeUTF(name);
    out.writeInt(static_cast<int32_t>(entries.size()));
    for (const auto& e : entries) {
        out.writeUTF(e.mText);
        out.writeUTF(e.mAltText);
        out.writeInt(e.mFlags);
    }
}

bool StrTbl::readResource(io::VRKDataInputStream& in) {
    // The smallest entry: an empty text, an empty alternate text and the flags.
    constexpr int64_t kMinEntryBytes = 2 + 2 + 4;
    std::optional<std::string> name;
    std::vector<StringObject> entries;
    bool whole = false;
    try {
        name = in.readUTF();
        if (!name) throw platform::IOException("string table without a name");
        const int32_t count = in.readInt();
        if (count > MAX_ENTRIES) throw platform::IOException("bad entry count " + std::to_string(count));
        in.checkCount(count, count * kMinEntryBytes, "string-table entries");
        entries.reserve(static_cast<size_t>(std::min(count, 4096)));
        for (int32_t i = 0; i < count; ++i) {
            // The entry's place in the list, charged as the list takes it at its worst: growing
            // by doubling, it holds three places for each entry while it moves. The texts take
            // no more than the bytes they are read from, which the budget allows for.
            in.chargeDecoded(3 * static_cast<int64_t>(sizeof(StringObject)), "a string-table entry");
            auto text = in.readUTF();
            auto alt = in.readUTF();
            const int32_t flags = in.readInt();
            entries.emplace_back(std::move(text), std::move(alt), flags);
        }
        whole = true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "readResource() failed in table \"" + name.value_or("") + "\" after " + std::to_string(entries.size()) +
                                " entries: " + platform::describe(e));
    }
    std::lock_guard<std::mutex> lock(mLock);
    if (name) mID = *name;
    if (mStrings.empty()) mStrings = std::move(entries);
    else mStrings.insert(mStrings.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return whole;
}

}  // namespace vrk::ge::util
