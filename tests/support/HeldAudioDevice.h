#pragma once

namespace test {

// Keeps the audio device open between the cases of a test program: each screen case starts
// a game whose mixer opens and closes the device, and SDL drains it for two buffers' time,
// about 50 ms of the wall clock, at each close. The game's own open and close then only
// count users. A test that chooses the audio driver lets go first, so that its device
// opens afresh with that driver. Display thread (the tests' main thread).
class HeldAudioDevice {
public:
    static void hold();
    static void release();
};

}  // namespace test
