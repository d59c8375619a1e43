#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "asset_tools/Script.h"
#include "platform/Picture.h"
#include "platform/SoundFiles.h"

namespace asset_tools {

// Renders the sounds of a sound source (the format: assets/README.md): notes of simple
// voices (sine, square, triangle, saw, noise) shaped by an attack-decay-sustain-release
// envelope, placed on a time line, mixed and scaled so that the loudest sample peaks at
// -3 dBFS, never clipping. Mono 16-bit. The same source gives the same samples.
//
// Faults are SourceErrors naming the place: an unknown statement or voice, a malformed
// pitch, a sound named twice, a length out of range.
class SoundMaker {
public:
    static constexpr int32_t DEFAULT_RATE = 22050;
    static constexpr int32_t MAX_MILLIS = 30000;
    // -3 dBFS of the 16-bit range.
    static constexpr double PEAK = 0.70794578 * 32767.0;

    struct Made {
        std::string name;
        platform::SoundSamples sound;
        std::string where;
        // "sound/<name>.wav" under the program folder.
        std::string file() const { return "sound/" + name + ".wav"; }
    };

    static const std::set<std::string>& openers();

    void make(const std::vector<Statement>& statements);
    const std::vector<Made>& made() const { return mMade; }

    // The frequency of a pitch word: a note name with an optional sharp or flat and an
    // octave ("A4" is 440 Hz, "C#3", "Eb5"), or a number of hertz. SourceError otherwise.
    static double frequency(const std::string& word, const std::string& where);
    // A picture of the waveform for the contact sheet: the extremes of each column.
    static platform::Picture waveform(const platform::SoundSamples& sound, int32_t width, int32_t height);

private:
    std::vector<Made> mMade;
};

}  // namespace asset_tools
