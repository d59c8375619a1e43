// Feeds arbitrary bytes to the sound readers; the first byte picks one: 0 the AU reader,
// 1 the WAV reader (a decoded sound must survive a WAV round trip), 2 the sound table of
// the resource file (a table that was read must write, read and write again to the same
// bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/SoundFiles.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace {

void checkWavRoundTrip(const platform::SoundSamples& sound) {
    platform::SoundSamples again;
    if (!platform::decodeWAV(platform::encodeWAV(sound), again, "round trip") || again.samples != sound.samples ||
        again.rate != sound.rate || again.channels != sound.channels)
        __builtin_trap();
}

bool readTable(vrk::ge::gui::SoundMgr& sounds, const uint8_t* data, size_t size) {
    vrk::ge::io::UnsyncByteArrayInputStream source(data, static_cast<int32_t>(size));
    vrk::ge::io::VRKDataInputStream in(source);
    return sounds.readResource(in);
}

std::vector<uint8_t> writeTable(vrk::ge::gui::SoundMgr& sounds) {
    vrk::ge::io::UnsyncByteArrayOutputStream bytes(256);
    vrk::ge::io::VRKDataOutputStream out(bytes);
    if (!sounds.writeResource(out)) __builtin_trap();
    return bytes.toByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refusals are logged on the standard output; keep the fuzzer's output readable.
    std::freopen("/dev/null", "w", stdout);
    vrk::ge::Mgr::create();
    // Toolkit-mode sounds: registering a table opens no file.
    vrk::ge::Mgr::getSessionMgr()->putParameter("toolkit_graphics", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    platform::SoundSamples sound;
    switch (data[0] % 3) {
        case 0:
            if (platform::decodeAU(rest, sound, "fuzz.au")) checkWavRoundTrip(sound);
            break;
        case 1:
            if (platform::decodeWAV(rest, sound, "fuzz.wav")) checkWavRoundTrip(sound);
            break;
        default: {
            vrk::ge::gui::SoundMgr first;
            if (!readTable(first, rest.data(), rest.size())) break;
            const std::vector<uint8_t> written = writeTable(first);
            vrk::ge::gui::SoundMgr second;
            if (!readTable(second, written.data(), written.size()) || writeTable(second) != written) __builtin_trap();
        }
    }
    return 0;
}
