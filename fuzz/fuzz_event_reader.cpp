// Reads arbitrary bytes as the record of an event of each kind (the bytes follow the kind's
// type code), as the network receivers hand them in. An event that decodes is written again;
// that form must decode and write back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace {

using namespace vrk::ge::event;
using Bytes = std::vector<uint8_t>;

template <class K>
void readAs(int32_t code, const uint8_t* data, size_t size) {
    Bytes bytes;
    bytes.reserve(size + 2);
    bytes.push_back(static_cast<uint8_t>(code >> 8));
    bytes.push_back(static_cast<uint8_t>(code));
    bytes.insert(bytes.end(), data, data + size);

    std::shared_ptr<K> e;
    try {
        e = K::create(bytes, VRKEvent::Origin{3, false});
    } catch (const std::exception&) {
        return;  // refused: the expected outcome for most inputs
    }
    if (!e) return;
    if (e->getSenderPlayerNum() != 3) std::abort();
    e->toString();

    std::optional<Bytes> once = e->serialize();
    if (!once) return;  // holds a value that cannot be written whole (a null in a vector)
    std::shared_ptr<K> again = K::create(*once);
    if (!again) std::abort();
    std::optional<Bytes> twice = again->serialize();
    if (!twice || *twice != *once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The serializer and the registry report every refusal; keep the fuzzer's output readable.
    std::freopen("/dev/null", "w", stdout);
    std::cerr.setstate(std::ios::badbit);
    vrk::ge::Mgr::create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vrk::ge::io::VRKSerialTypes;
    readAs<SystemEvent>(VRKSerialTypes::SYSTEMEVENT, data, size);
    readAs<GameEvent>(VRKSerialTypes::GAMEEVENT, data, size);
    readAs<ChatEvent>(VRKSerialTypes::CHATEVENT, data, size);
    readAs<UIEvent>(VRKSerialTypes::UIEVENT, data, size);
    return 0;
}
