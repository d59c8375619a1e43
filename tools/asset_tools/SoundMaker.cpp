/*
 * Synthesises sounds from script blocks and draws their waveforms. For each block, make keeps a
 * current voice and a time cursor; its statements change one or the other, and a note is added by
 * play into a floating-point mix. Notes may overlap freely, since the mix is scaled to 16-bit
 * samples only once the block is done. Finished sounds collect in mMade, which is also where a
 * repeated name is found.
 */
#include "asset_tools/SoundMaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "asset_tools/SourceError.h"
#include "platform/DrawTarget.h"

namespace asset_tools {

namespace {

constexpr double TWO_PI = 6.283185307179586;

enum class Wave { SINE, SQUARE, TRIANGLE, SAW, NOISE };

// The voice that the next notes are played with.
struct Voice {
    Wave wave = Wave::SINE;
    double attack = 5, decay = 40, sustain = 0.7, release = 60;  // ms, ms, level, ms
    double volume = 1.0;
    double bendCents = 0;
    uint32_t seed = 1;
};

// The envelope's level at t ms into a note held for held ms.
double envelope(const Voice& v, double t, double held) {
    // With attack 5, decay 40 and sustain 0.7, the level at 25 ms is 1 - 0.3 * 20 / 40 = 0.85. An
    // attack or decay of 0 makes its branch unreachable, so neither divides by zero.
    auto rising = [&](double at) {
        if (at < v.attack) return v.attack > 0 ? at / v.attack : 1.0;
        if (at < v.attack + v.decay) return 1.0 - (1.0 - v.sustain) * (at - v.attack) / v.decay;
        return v.sustain;
    };
    if (t < held) return rising(t);
    if (v.release <= 0) return 0.0;
    // The release falls from the level reached when the note ended, not from the sustain level. A
    // note of 1 ms with an attack of 5 is released from 0.2, without a jump.
    return std::max(0.0, rising(held) * (1.0 - (t - held) / v.release));
}

// Adds one note into the mix from frame start on.
void play(std::vector<double>& mix, int32_t rate, const Voice& v, double hz, double heldMs, int64_t start) {
    // The release is added to the held time: 100 ms held and 60 ms release at 8000 Hz make 1280
    // frames.
    const int64_t frames = static_cast<int64_t>(std::ceil((heldMs + v.release) * rate / 1000.0));
    if (static_cast<int64_t>(mix.size()) < start + frames) mix.resize(static_cast<size_t>(start + frames), 0.0);
    double phase = 0;
    uint32_t noise = v.seed;
    double held = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const double t = i * 1000.0 / rate;
        // The bend grows evenly in cents over the held time and then stays: 1200 cents take 440 Hz
        // to 880 Hz at the note's end, and the release continues at 880 Hz.
        const double bend = std::pow(2.0, v.bendCents * std::min(t, heldMs) / std::max(heldMs, 1.0) / 1200.0);
        // Adding up small steps keeps the wave continuous while the pitch changes. Removing the
        // whole part keeps phase in 0..1, as the wave formulas expect.
        phase += hz * bend / rate;
        phase -= std::floor(phase);
        double s = 0;
        switch (v.wave) {
            case Wave::SINE: s = std::sin(TWO_PI * phase); break;
            case Wave::SQUARE: s = phase < 0.5 ? 1.0 : -1.0; break;
            case Wave::TRIANGLE: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
            case Wave::SAW: s = 2 * phase - 1; break;
            case Wave::NOISE:
                // A new value each time the phase wraps, so the pitch colours the noise.
                if (phase < hz * bend / rate || i == 0) {
                    noise = noise * 1664525u + 1013904223u;
                    // The upper 24 bits are mapped to -1 up to just below 1. The same seed
                    // therefore gives the same noise on each run.
                    held = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
                }
                s = held;
                break;
        }
        mix[static_cast<size_t>(start + i)] += s * v.volume * envelope(v, t, heldMs);
    }
}

}  // namespace

const std::set<std::string>& SoundMaker::openers() {
    static const std::set<std::string> words = {"sound"};
    return words;
}

// A leading digit selects hertz, where an expression is allowed ("440*2" is 880); anything else
// has to be a note name.
double SoundMaker::frequency(const std::string& word, const std::string& where) {
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        const int32_t hz = Script::evaluate(word, where);
        if (hz < 1 || hz > 20000) throw SourceError(where, "a pitch outside 1..20000 Hz");
        return hz;
    }
    static const int32_t kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (word.empty() || word[0] < 'A' || word[0] > 'G') throw SourceError(where, "not a pitch: " + word);
    int32_t semitone = kSemitone[word[0] - 'A'];
    size_t i = 1;
    if (i < word.size() && (word[i] == '#' || word[i] == 'b')) semitone += word[i++] == '#' ? 1 : -1;
    if (i + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[i])))
        throw SourceError(where, "not a pitch: " + word + " (a note, an optional # or b, an octave 0-9)");
    const int32_t octave = word[i] - '0';
    // Semitones from A4, which is 440 Hz. C4 gives 0 + 0 - 9 = -9, about 261.6 Hz; Bb3 gives -12 +
    // 10 - 9 = -11, about 233.1 Hz.
    const int32_t fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

void SoundMaker::make(const std::vector<Statement>& statements) {
    for (const Script::Block& block : Script::blocks(statements, "sound")) {
        const Statement& s = *block.opener;
        s.expectWords(2, 3);
        Made made;
        made.name = s.word(1);
        made.where = s.where;
        // mMade is kept between calls, so a name is also refused when an earlier call made it.
        Script::expectNew(mMade, "sound", made.name, s.where);
        const int32_t rate = s.size() == 3 ? s.number(2) : DEFAULT_RATE;
        if (rate < 8000 || rate > 48000) throw SourceError(s.where, "a rate outside 8000..48000");

        std::vector<double> mix;
        // Starts from the defaults for each sound, so no setting carries over from the block
        // before. A change affects only the notes after it.
        Voice voice;
        double cursor = 0;  // ms
        auto ms = [](const Statement& st, size_t k, int32_t low) {
            const int32_t v = st.number(k);
            if (v < low || v > MAX_MILLIS) throw SourceError(st.where, "a time outside " + std::to_string(low) + ".." + std::to_string(MAX_MILLIS) + " ms");
            return v;
        };
        for (const Statement* step : block.body) {
            const Statement& t = *step;
            const std::string& op = t.word(0);
            if (op == "voice") {
                t.expectWords(2, 3);
                static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::SINE}, {"square", Wave::SQUARE},
                                                                      {"triangle", Wave::TRIANGLE}, {"saw", Wave::SAW},
                                                                      {"noise", Wave::NOISE}};
                const auto* found = std::find_if(std::begin(kWaves), std::end(kWaves),
                                                 [&](const auto& w) { return t.word(1) == w.first; });
                if (found == std::end(kWaves)) throw SourceError(t.where, "no voice " + t.word(1));
                voice.wave = found->second;
                // Choosing a voice leaves envelope, volume and bend alone, but a seed that is left
                // out goes back to 1.
                voice.seed = t.size() == 3 ? static_cast<uint32_t>(t.number(2)) : 1u;
            } else if (op == "envelope") {
                t.expectWords(5, 5);
                voice.attack = ms(t, 1, 0);
                voice.decay = ms(t, 2, 0);
                const int32_t sustain = t.number(3);
                if (sustain < 0 || sustain > 100) throw SourceError(t.where, "a sustain outside 0..100 percent");
                voice.sustain = sustain / 100.0;
                voice.release = ms(t, 4, 0);
            } else if (op == "volume") {
                t.expectWords(2, 2);
                const int32_t v = t.number(1);
                if (v < 0 || v > 100) throw SourceError(t.where, "a volume outside 0..100 percent");
                voice.volume = v / 100.0;
            } else if (op == "bend") {
                t.expectWords(2, 2);
                voice.bendCents = t.number(1);
            } else if (op == "note") {
                t.expectWords(3, 3);
                const double hz = frequency(t.word(1), t.where);
                const int32_t held = ms(t, 2, 1);
                // The start frame is computed from the total time, so rounding errors do not add
                // up over many notes.
                play(mix, rate, voice, hz, held, static_cast<int64_t>(std::llround(cursor * rate / 1000.0)));
                // Only the held time moves the cursor, so the release of this note sounds on under
                // the next one.
                cursor += held;
            } else if (op == "rest") {
                t.expectWords(2, 2);
                cursor += ms(t, 1, 0);
            } else if (op == "at") {
                t.expectWords(2, 2);
                // Sets an absolute time and may go back, which is how notes are made to sound
                // together as a chord.
                cursor = ms(t, 1, 0);
            } else {
                throw SourceError(t.where, "no sound statement " + op);
            }
            if (cursor > MAX_MILLIS) throw SourceError(t.where, "a sound longer than " + std::to_string(MAX_MILLIS) + " ms");
        }
        if (mix.empty()) throw SourceError(s.where, "the sound " + made.name + " plays no note");

        double peak = 0;
        for (double v : mix) peak = std::max(peak, std::abs(v));
        // The loudest sample is brought to PEAK, so volumes matter only relative to each other
        // within a sound. When every note has volume 0 the scale is 0 and the samples are silent.
        const double scale = peak > 0 ? PEAK / peak : 0;
        made.sound.rate = rate;
        made.sound.channels = 1;
        made.sound.samples.reserve(mix.size());
        for (double v : mix) made.sound.samples.push_back(static_cast<int16_t>(std::floor(v * scale + 0.5)));
        mMade.push_back(std::move(made));
    }
}

// Draws each column as a vertical line from the lowest to the highest sample in its share of the
// frames, so short peaks stay visible in a narrow picture.
platform::Picture SoundMaker::waveform(const platform::SoundSamples& sound, int32_t width, int32_t height) {
    platform::Picture p;
    p.reset(width, height, 0xff1c1e24u);
    platform::DrawTarget g(p);
    const int32_t mid = height / 2;
    g.setColor(70, 74, 84);
    g.drawLine(0, mid, width - 1, mid);
    const int64_t frames = sound.frames();
    if (frames == 0) return p;
    g.setColor(120, 200, 160);
    for (int32_t x = 0; x < width; ++x) {
        // Ten frames in four columns split into 0-1, 2-4, 5-6 and 7-9. When there are more columns
        // than frames, from + 1 still gives each column one frame.
        const int64_t from = frames * x / width, to = std::max(from + 1, frames * (x + 1) / width);
        // Starting from 0 makes each line touch the middle line, even where all samples lie on one
        // side of it.
        int32_t low = 0, high = 0;
        for (int64_t f = from; f < to && f < frames; ++f) {
            // Reads the first channel of each frame.
            const int32_t v = sound.samples[static_cast<size_t>(f * sound.channels)];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        g.drawLine(x, mid - high * mid / 32768, x, mid - low * mid / 32768);
    }
    return p;
}

}  // namespace asset_tools
