#pragma once

#include <cstdint>

namespace vrk::ge::gui {

class VRKAudio;

// Something the audio device can play: a sound. The device passes itself to every call,
// and the sound plays on it.
//
// - play: starts playing. The volume is the one the caller chose: the device passes its
//   master volume times the caller's; a picture animation passes 100.0 straight to the
//   sound. The loop count is the play count: 1 plays once, n plays n times, 0 repeats until
//   stop.
// - The seven-argument play takes four further floats that no sound uses; by default it
//   plays as the three-argument form.
// - stop: stops the sound on that device; a sound that is not playing ignores it.
// - getDuration: the length of one play in seconds.
// - isPlaying: true while the sound is audible.
//
// Threads: sounds are played and stopped from the toolkit's event thread, the clock thread
// and the display buffer's thread, with no lock held by the callers, so an implementation
// guards its own state. The device and the sound outlive the call; neither owns the other.
class Audible {
public:
    virtual ~Audible() = default;

    virtual void play(VRKAudio& audio, float volume, int32_t loops) = 0;
    virtual void play(VRKAudio& audio, float volume, int32_t loops, float, float, float, float) {
        play(audio, volume, loops);
    }
    virtual void stop(VRKAudio& audio) = 0;
    virtual float getDuration() = 0;
    virtual bool isPlaying() = 0;
};

}  // namespace vrk::ge::gui
