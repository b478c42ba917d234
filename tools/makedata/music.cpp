// The three music tracks ("data/music/menu/m1.wav", "ambiental/a1.wav",
// "battle/b1.wav"): tunes composed from a chord progression and a seed,
// played by a few synthesised instruments, stereo at 44,100 Hz, stored as
// MS-ADPCM.
#include <algorithm>
#include <cmath>
#include <string>

#include "makedata/audio.h"
#include "makedata/image.h"
#include "makedata/modules.h"

namespace qvr::makedata {
namespace {

// Composes each tune of the table bar by bar, synthesises its notes and writes the result as a
// WAV. Render turns chords into notes, Mix::Note adds each one into two float buffers by calling
// Voice for every sample, and Mix::Interleaved converts the sum to 16 bits. That conversion must
// come last, because the scaling needs the peak of the whole mix. The chance in the melody and the
// drum noise comes from Hash01 with fixed inputs, not from a running generator.
constexpr float kPi = 3.14159265f;

enum class Instrument { kBass, kPad, kPluck, kFlute, kBrass, kKick, kSnare, kHat };

struct Tune {
    const char* file;
    float bpm;
    int root;                 // MIDI note of the key
    int scale[7];             // semitones of the scale's degrees
    int progression[8];       // chord degree of each bar, repeated
    int bars;
    Instrument lead;
    bool drums;
    uint32_t seed;
};

const Tune kTunes[] = {
    {"data/music/menu/m1.wav", 88, 50, {0, 2, 3, 5, 7, 8, 10}, {0, 5, 2, 6, 0, 3, 4, 4}, 16, Instrument::kFlute, false, 11},
    {"data/music/ambiental/a1.wav", 72, 55, {0, 2, 4, 5, 7, 9, 11}, {0, 3, 5, 4, 0, 3, 1, 4}, 12, Instrument::kPluck, false, 23},
    {"data/music/battle/b1.wav", 132, 45, {0, 2, 3, 5, 7, 8, 10}, {0, 0, 5, 6, 0, 0, 3, 4}, 24, Instrument::kBrass, true, 37},
};

// Note 69 is 440 Hz and 12 notes double the frequency, so note 45 gives 110 Hz.
float Frequency(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// One sample of an instrument `t` seconds into a note of `length` seconds.
float Voice(Instrument ins, float freq, float t, float length, int i) {
    // Fades the last 50 ms to zero so that a held note does not end in a click. The drum cases
    // ignore it and rely on their own decay.
    float release = std::min(1.0f, std::max(0.0f, (length - t) / 0.05f));
    switch (ins) {
    case Instrument::kBass: {
        // ph is the position within one cycle; the next line folds it into a triangle wave, 1 at
        // ph 0 and -1 at ph 0.5.
        float ph = std::fmod(freq * t, 1.0f);
        return (4 * std::fabs(ph - 0.5f) - 1) * std::exp(-t * 2.5f) * release;
    }
    case Instrument::kPad: {
        float v = 0;
        // Three sawtooths, slightly out of tune with each other, drift in and out of phase and
        // thicken the chord.
        for (float d : {0.997f, 1.0f, 1.004f}) v += std::fmod(freq * d * t, 1.0f) * 2 - 1;
        float attack = std::min(1.0f, t / 0.4f);
        return v / 3 * attack * release * 0.5f;
    }
    case Instrument::kPluck: {
        float v = 0;
        // Higher harmonics start quieter and die sooner: the decay rate is 3.6 for h = 1 and 10
        // for h = 5.
        for (int h = 1; h <= 5; ++h) v += std::sin(2 * kPi * freq * h * t) * std::exp(-t * (2.0f + h * 1.6f)) / h;
        return v * release;
    }
    case Instrument::kFlute: {
        float vib = 1 + 0.006f * std::sin(2 * kPi * 5.5f * t) * std::min(1.0f, t / 0.3f);
        float v = std::sin(2 * kPi * freq * vib * t) + 0.25f * std::sin(4 * kPi * freq * vib * t);
        return v * std::min(1.0f, t / 0.06f) * release * 0.8f;
    }
    case Instrument::kBrass: {
        float ph = std::fmod(freq * t, 1.0f);
        // Falls from 1 towards 0.5, so the note starts as a plain sawtooth and softens into an
        // even blend with a sine.
        float bright = 0.5f + 0.5f * std::exp(-t * 4);
        return ((ph * 2 - 1) * bright + std::sin(2 * kPi * freq * t) * (1 - bright)) * std::min(1.0f, t / 0.03f) * release * 0.6f;
    }
    case Instrument::kKick:
        return std::sin(2 * kPi * (50 + 90 * std::exp(-t * 25)) * t) * std::exp(-t * 9);
    case Instrument::kSnare:
        // The noise is indexed by the sample number within the note, so each snare hit repeats the
        // same noise.
        return (Hash01(i, 1, 99) * 2 - 1) * std::exp(-t * 18) * 0.7f + std::sin(2 * kPi * 190 * t) * std::exp(-t * 25) * 0.3f;
    case Instrument::kHat:
        return (Hash01(i, 2, 98) * 2 - 1) * std::exp(-t * 70) * 0.35f;
    }
    return 0;
}

class Mix {
public:
    explicit Mix(float seconds) : left_(static_cast<size_t>(seconds * kMusicRate)), right_(left_.size()) {}
    void Note(Instrument ins, int midi, float start, float length, float gain, float pan) {
        float freq = Frequency(midi);
        size_t first = static_cast<size_t>(start * kMusicRate);
        // Plucked, bass and drum notes get one more second to ring out. Voice receives the
        // lengthened duration, so its release fade falls at the end of that second, not at the
        // written end of the note.
        size_t tail = ins == Instrument::kPad || ins == Instrument::kFlute || ins == Instrument::kBrass ? 0 : kMusicRate;
        // Clipping to the buffer lets a late note or its tail run past the end of the tune.
        size_t last = std::min(left_.size(), first + static_cast<size_t>(length * kMusicRate) + tail);
        // Pan runs from -1 (left only) to 1 (right only); at 0 each side gets half the gain.
        float l = gain * (1 - pan) * 0.5f, r = gain * (1 + pan) * 0.5f;
        for (size_t n = first; n < last; ++n) {
            float t = static_cast<float>(n - first) / kMusicRate;
            float v = Voice(ins, freq, t, length + tail / static_cast<float>(kMusicRate), static_cast<int>(n - first));
            left_[n] += v * l, right_[n] += v * r;
        }
    }
    std::vector<int16_t> Interleaved() const {
        // The small floor keeps the division below defined for a silent mix.
        float peak = 1e-6f;
        for (size_t n = 0; n < left_.size(); ++n) peak = std::max({peak, std::fabs(left_[n]), std::fabs(right_[n])});
        std::vector<int16_t> out;
        out.reserve(left_.size() * 2);
        // tanh rounds off the loudest parts: a sample at the peak becomes tanh(1.2) * 26000, about
        // 21675, well inside the 16-bit range.
        for (size_t n = 0; n < left_.size(); ++n)
            for (float v : {left_[n], right_[n]}) out.push_back(static_cast<int16_t>(std::lround(std::tanh(v / peak * 1.2f) * 26000)));
        return out;
    }

private:
    // right_ must stay declared after left_, since the constructor takes its size from left_.
    std::vector<float> left_, right_;
};

std::vector<int16_t> Render(const Tune& tune) {
    const float beat = 60 / tune.bpm, bar = 4 * beat;
    // Two more seconds hold the closing chord. At 72 bpm a bar lasts 3.33 s, so 12 bars give 40 s
    // and a buffer of 42 s.
    Mix mix(tune.bars * bar + 2);
    // Maps any scale degree, negative ones too, to a MIDI note, rounding the octave down. With
    // root 50 and the first scale, degree 9 is 50 + 3 + 12 = 65 and degree -1 is 50 + 10 - 12 =
    // 48.
    auto degree = [&](int d) { return tune.root + tune.scale[((d % 7) + 7) % 7] + 12 * ((d >= 0 ? d : d - 6) / 7); };
    // A scale degree, not a MIDI note; it carries over from bar to bar so the line stays
    // connected.
    int melody = 4;
    for (int b = 0; b < tune.bars; ++b) {
        const int chord = tune.progression[b % 8];
        const float t0 = b * bar;
        // Chord: root, third and fifth of the degree, held as a pad.
        for (int k = 0; k < 3; ++k) mix.Note(Instrument::kPad, degree(chord + 2 * k) + 12, t0, bar, 0.18f, k - 1.0f);
        // The third beat plays seven semitones higher, a fifth above the chord's root.
        for (int q = 0; q < 4; ++q) mix.Note(Instrument::kBass, degree(chord) - 12 + (q == 2 ? 7 : 0), t0 + q * beat, beat * 0.9f, 0.45f, 0);
        // Arpeggio in eighths.
        for (int e = 0; e < 8; ++e) {
            static const int kArp[8] = {0, 2, 4, 7, 4, 2, 0, 2};
            mix.Note(Instrument::kPluck, degree(chord + kArp[e]) + 12, t0 + e * beat / 2, beat / 2, 0.16f, 0.5f);
        }
        // Melody: a walk near the chord's tones, resting now and then.
        if (b % 8 >= 1 || b >= 8)
            for (int q = 0; q < 4; ++q) {
                // One draw decides both the rest and the target. The offsets q + 9 and q + 5 below
                // keep the other draws on different inputs.
                float h = Hash01(b, q, tune.seed);
                if (h < 0.15f) continue;
                // Aims at the chord's root, third or fifth, seven degrees (one octave) up: chord 5
                // with h = 0.6 gives 5 + 2 + 7 = 14.
                int target = chord + (h < 0.5f ? 0 : h < 0.8f ? 2 : 4) + 7;
                // Moves one degree towards the target; about three times in ten the next line
                // jumps straight there.
                melody += melody < target ? 1 : melody > target ? -1 : 0;
                if (Hash01(b, q + 9, tune.seed) < 0.3f) melody = target;
                float len = (q == 3 || Hash01(b, q + 5, tune.seed) < 0.3f) ? beat * 1.0f : beat * 0.95f;
                mix.Note(tune.lead, degree(melody) + 12, t0 + q * beat, len, 0.32f, -0.3f);
            }
        if (tune.drums)
            for (int e = 0; e < 8; ++e) {
                float t = t0 + e * beat / 2;
                // Kicks fall on beats one and three, with an extra one on the last eighth of every
                // second bar. Drum voices ignore the note number, hence the 0.
                if (e % 4 == 0 || (e == 7 && b % 2)) mix.Note(Instrument::kKick, 0, t, beat, 0.8f, 0);
                if (e % 4 == 2) mix.Note(Instrument::kSnare, 0, t, beat, 0.5f, 0.1f);
                mix.Note(Instrument::kHat, 0, t, beat / 2, 0.25f, -0.4f);
            }
    }
    // The last chord rings out.
    const int last = tune.progression[0];
    for (int k = 0; k < 3; ++k) mix.Note(Instrument::kPluck, degree(last + 2 * k) + 12, tune.bars * bar, 2, 0.3f, k - 1.0f);
    return mix.Interleaved();
}

}  // namespace

void WriteMusic(Output& out) {
    for (const Tune& tune : kTunes) out.Write(tune.file, MsAdpcmWav(Render(tune), kMusicRate));
}

}  // namespace qvr::makedata
