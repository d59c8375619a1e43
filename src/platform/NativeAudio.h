#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The native library's audio calls: the audio device family and the sound family, one
// function per native, the handle first (see NativeHandles; n_destructor of
// NativeGraphics.h frees handles of both families). An unknown or freed handle, or one of
// another kind, is refused and logged: the native answers false or 0, or does nothing.
//
// Sound goes out through SDL2_mixer (see Mixer). There is no CD-audio device: the CD calls
// report no tracks and nothing playing, play and stop nothing (the first CD request logs
// that once), and keep the volume, mute state and track offset they are given.

// ---- Audio device --------------------------------------------------------------------------

int32_t n_audioConstructor();
// Opens the sound output; the window handle is not needed. True when it opened; false
// (logged) when it did not, and the program goes on silent. The output closes when the last
// opened device is freed.
bool n_audioInit(int32_t self, int32_t windowHandle);
void n_playCDTrack(int32_t self, int32_t track, int32_t mode);
void n_playRandomCDTrack(int32_t self, int32_t mode);
void n_stopCD(int32_t self);
void n_setCDTrackFinished(int32_t self);
// 0: no CD device.
int32_t n_getCDDeviceID(int32_t self);
bool n_isPlayingCD(int32_t self);
void n_setCDVolume(int32_t self, int32_t volume);
bool n_isCDMuted(int32_t self);
void n_setCDMuted(int32_t self, bool muted);
int32_t n_numCDTracks(int32_t self);
void n_setCDTrackOffset(int32_t self, int32_t offset);
int32_t n_getCDTrackOffset(int32_t self);

// ---- Sounds (see NativeSound for gain, loops and threads) ---------------------------------

int32_t n_soundConstructor();
bool n_loadWAV(int32_t self, const std::string& path);
bool n_loadAU(int32_t self, const std::string& path);
// Releases the samples (halting the sound first); true when there were samples.
bool n_soundUnload(int32_t self);
// Reads the last loaded file again; true when the samples are in memory afterwards.
bool n_soundReload(int32_t self);
void n_play(int32_t self, float volume, int32_t loops);
void n_stop(int32_t self);
bool n_isPlaying(int32_t self);
// The length of one play in seconds; 0 without samples.
float n_getDuration(int32_t self);
// Writes the samples as a 16-bit PCM WAV file (replaced only once whole).
bool n_saveWAV(int32_t self, const std::string& path);

}  // namespace platform
