// Feeds arbitrary bytes to the reader of the resource file's string-table block, then
// looks texts up in whatever default table that left, with counts and arguments, and
// formats money by its money pattern. The bytes as text are a money pattern too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/util/MoneyFormat.h"
#include "vrk/ge/util/StrMgr.h"

using vrk::ge::util::MoneyFormat;
using vrk::ge::util::StrMgr;

namespace {

void formatAmounts(const MoneyFormat& money) {
    for (int64_t amount : {int64_t{0}, int64_t{-7}, int64_t{1234567}, INT64_MIN, INT64_MAX}) money.format(amount);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A refused block is logged on the standard output; keep the fuzzer's output readable.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const vrk::ge::SessionMgr::LocaleSymbols& symbols =
        vrk::ge::SessionMgr::getLocaleSymbols(vrk::ge::SessionMgr::Locale::FRENCH);
    formatAmounts(MoneyFormat(std::string(reinterpret_cast<const char*>(data), size), symbols));
    StrMgr::clear();  // each input starts from an empty registry, so tables do not pile up
    vrk::ge::io::UnsyncByteArrayInputStream source(data, static_cast<int32_t>(size));
    vrk::ge::io::VRKDataInputStream in(source);
    if (!StrMgr::readResource(in)) return 0;
    for (int32_t i = -1; i < 4; ++i) {
        StrMgr::get(i);
        StrMgr::get(i, 2);
        StrMgr::get(i, 1);
        StrMgr::get(i, std::string("a"), std::nullopt, std::string("%1"));
    }
    formatAmounts(MoneyFormat::forSession());
    return 0;
}
