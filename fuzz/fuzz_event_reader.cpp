// Reads arbitrary bytes as the record of an event of each kind (the bytes follow the kind's
// type code), as the network receivers hand them in. An event that decodes is written again;
// that form must decode and write back to the very same bytes.
//
// A game event that decodes is also heard as the game-over screen hears the host's
// GAME_OVER, with whatever payload it carries.
//
// An input that begins with kDeflated holds, after it, a raw deflate stream of such a record,
// which each kind expands first as its receiver expands a payload, under the kind's cap. The
// mutator keeps those streams valid: it expands the record, mutates it and deflates it
// again, so that small inputs reach records around and past the caps.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <type_traits>
#include <vector>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/screens/DlgGameOver.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using namespace vrk::ge::event;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kDeflated[] = {0xDE, 0xF1};
// The largest record that the mutator expands to mutate; larger ones are mutated as bytes.
constexpr size_t kMutableRecord = 2 * GameEvent::MAX_PAYLOAD_SIZE;

bool isDeflated(const uint8_t* data, size_t size) {
    return size >= sizeof kDeflated && std::memcmp(data, kDeflated, sizeof kDeflated) == 0;
}

// The raw deflate stream's contents, or nothing when it is malformed or expands past limit.
std::optional<Bytes> inflateRaw(const uint8_t* data, size_t size, size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
    Bytes out(limit + 1);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END || produced > limit) return std::nullopt;
    out.resize(produced);
    return out;
}

Bytes deflateRaw(const uint8_t* data, size_t size) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(size)));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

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
    if constexpr (std::is_same_v<K, GameEvent>) {
        auto screen = std::make_shared<vrk::ge::screens::DlgGameOver>();
        screen->processEventFromParent(*e);
        for (const auto* corp : screen->rankedCorps()) {
            if (!corp) std::abort();
        }
        if (screen->getWinner() < -1 || screen->getWinner() > 5) std::abort();
    }

    std::optional<Bytes> once = e->serialize();
    if (!once) return;  // holds a value that cannot be written whole (a null in a vector)
    std::shared_ptr<K> again = K::create(*once);
    if (!again) std::abort();
    std::optional<Bytes> twice = again->serialize();
    if (!twice || *twice != *once) std::abort();
}

// A received payload of the kind: expanded under the kind's cap, then read.
template <class K>
void expandAndRead(int32_t code, const Bytes& payload) {
    const std::optional<Bytes> record = K::expandPayload(payload);
    if (record) readAs<K>(code, record->data(), record->size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The serializer and the registry report every refusal; keep the fuzzer's output readable.
    std::freopen("/dev/null", "w", stdout);
    std::cerr.setstate(std::ios::badbit);
    vrk::ge::Mgr::create();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/) {
    if (isDeflated(data, size)) {
        const size_t head = sizeof kDeflated;
        if (std::optional<Bytes> record = inflateRaw(data + head, size - head, kMutableRecord)) {
            const size_t length = record->size();
            record->resize(std::max<size_t>(2 * length, 4096));
            record->resize(LLVMFuzzerMutate(record->data(), length, record->size()));
            const Bytes packed = deflateRaw(record->data(), record->size());
            if (head + packed.size() <= maxSize) {
                std::memcpy(data + head, packed.data(), packed.size());
                return head + packed.size();
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vrk::ge::io::VRKSerialTypes;
    if (isDeflated(data, size)) {
        const Bytes payload(data + sizeof kDeflated, data + size);
        expandAndRead<SystemEvent>(VRKSerialTypes::SYSTEMEVENT, payload);
        expandAndRead<GameEvent>(VRKSerialTypes::GAMEEVENT, payload);
        expandAndRead<ChatEvent>(VRKSerialTypes::CHATEVENT, payload);
        expandAndRead<UIEvent>(VRKSerialTypes::UIEVENT, payload);
        return 0;
    }
    readAs<SystemEvent>(VRKSerialTypes::SYSTEMEVENT, data, size);
    readAs<GameEvent>(VRKSerialTypes::GAMEEVENT, data, size);
    readAs<ChatEvent>(VRKSerialTypes::CHATEVENT, data, size);
    readAs<UIEvent>(VRKSerialTypes::UIEVENT, data, size);
    return 0;
}
