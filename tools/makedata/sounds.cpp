// Sound effects, ambient sounds, the interface click and the voices
// ("data/sounds/...", 16-bit mono PCM at 22,050 Hz). Voices are spoken by
// espeak-ng when it is installed, else sung by a small formant synthesiser.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "makedata/audio.h"
#include "makedata/image.h"
#include "makedata/modules.h"

namespace qvr::makedata {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDt = 1.0f / kEffectRate;

using Signal = std::vector<float>;

// Calls f once per sample in rising order. Callers rely on this, because their lambdas carry
// resonator and phase state from one sample to the next.
Signal Make(float seconds, const std::function<float(float t, int i)>& f) {
    Signal s(static_cast<size_t>(seconds * kEffectRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(i * kDt, static_cast<int>(i));
    return s;
}

// White noise from the shared hash, -1..1.
float Noise(int i, uint32_t seed) { return Hash01(i, 0, seed) * 2 - 1; }

// A two-pole resonator, for formants and filtered noise.
struct Resonator {
    // y1 and y2 are the last two outputs. Tune leaves them alone, so the filter can be retuned in
    // mid-sound without losing its ringing.
    float a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    void Tune(float freq, float bandwidth) {
        // A wider bandwidth gives a smaller r and a faster decay. For a positive bandwidth r stays
        // below 1, which keeps the feedback from growing without end.
        float r = std::exp(-kPi * bandwidth * kDt);
        a1 = 2 * r * std::cos(2 * kPi * freq * kDt);
        a2 = -r * r;
        gain = 1 - r;
    }
    float operator()(float x) {
        float y = gain * x + a1 * y1 + a2 * y2;
        // y2 must take the old y1 before y1 is replaced.
        y2 = y1, y1 = y;
        return y;
    }
};

Signal Normalised(Signal s, float peak) {
    // The small floor keeps silence from dividing by zero.
    float m = 1e-6f;
    for (float v : s) m = std::max(m, std::fabs(v));
    for (float& v : s) v *= peak / m;
    // Short fades so that no sound starts or ends with a click.
    for (size_t i = 0; i < 64 && i < s.size(); ++i) s[i] *= i / 64.0f, s[s.size() - 1 - i] *= i / 64.0f;
    // The fades cover 64 samples, about 3 ms at 22,050 Hz, and come after the scaling, so a peak
    // inside them ends up lower than asked.
    return s;
}

// Struck metal: higher partials start quieter and die sooner. With decay 14 the third one has a
// third of the first's strength and decays at 14 * 2 = 28 per second. The noise adds a short burst
// for the blow itself.
Signal Partials(float seconds, std::initializer_list<float> freqs, float decay, float noise, uint32_t seed) {
    std::vector<float> f(freqs);
    return Make(seconds, [&](float t, int i) {
        float v = 0;
        for (size_t k = 0; k < f.size(); ++k) v += std::sin(2 * kPi * f[k] * t) * std::exp(-t * decay * (1 + k * 0.5f)) / (1 + k);
        return v + Noise(i, seed) * noise * std::exp(-t * 60);
    });
}

Signal FilteredNoise(float seconds, float freq, float bandwidth, uint32_t seed, const std::function<float(float)>& envelope) {
    // One resonator serves the whole sound. The lambda holds it by reference, which works because
    // Make finishes before this function returns.
    Resonator r;
    r.Tune(freq, bandwidth);
    return Make(seconds, [&](float t, int i) { return r(Noise(i, seed)) * envelope(t); });
}

// Voiced sound: a pulse train at a moving pitch through vowel formants.
struct Vowel {
    float f1, f2, f3;
};
Vowel VowelOf(char c) {
    switch (c) {
    case 'a': return {750, 1200, 2500};
    case 'e': return {500, 1800, 2500};
    case 'i': case 'y': return {300, 2200, 2900};
    case 'o': return {500, 850, 2500};
    // Covers 'u' and any other letter.
    default: return {350, 800, 2300};
    }
}

// `vowels` must not be empty, since the index of the last vowel is size() - 1. Each letter makes
// one syllable.
Signal Voiced(const std::string& vowels, float pitch, float syllable, float fall, uint32_t seed) {
    const float seconds = syllable * vowels.size() + 0.08f;
    Resonator f[3];
    float phase = 0;
    return Make(seconds, [&](float t, int i) {
        // The extra 0.08 s at the end stays on the last vowel. There `local` exceeds the syllable
        // length, the envelope turns negative and is cut to zero, so the tail is silent.
        size_t k = std::min(vowels.size() - 1, static_cast<size_t>(t / syllable));
        float local = t - k * syllable;
        Vowel v = VowelOf(vowels[k]);
        f[0].Tune(v.f1, 90), f[1].Tune(v.f2, 120), f[2].Tune(v.f3, 160);
        // A slow wobble of 15 percent lies over a straight glide. Fall 0.25 ends a quarter below
        // the starting pitch; a negative fall rises.
        float p = pitch * (1 + 0.15f * std::sin(t * 7) - fall * t / seconds);
        // Adding up the phase, rather than computing it from t, keeps the pulses even while the
        // pitch moves.
        phase += p * kDt;
        float pulse = phase - std::floor(phase) < 0.08f ? 1.0f : 0.0f;
        // A 25 ms burst of noise at the start of each syllable stands for its consonant.
        float consonant = local < 0.025f ? Noise(i, seed) * 0.5f : 0;
        // Each syllable rises over 20 ms and falls over 30 ms, which also hides the jump to the
        // next vowel's formants.
        float env = std::min(1.0f, local / 0.02f) * std::min(1.0f, (syllable - local) / 0.03f);
        float x = pulse + consonant;
        return (f[0](x) * 1.0f + f[1](x) * 0.6f + f[2](x) * 0.3f) * std::max(env, 0.0f);
    });
}

// ---- voices ----

struct Phrase {
    const char* file;
    const char* text;
    int voice;  // 0 herald, 1 worker, 2 soldier
};

// `file` becomes the name of the WAV, so it must be unique or a later phrase overwrites an earlier
// one.
const Phrase kPhrases[] = {
    {"yes", "Yes?", 0}, {"ready", "Ready.", 0}, {"what_now", "What now?", 0}, {"at_your_service", "At your service.", 0},
    {"we_are_ready", "We are ready.", 0}, {"moving_out", "Moving out.", 0}, {"building", "Building.", 0},
    {"to_the_woods", "To the woods.", 0}, {"attack", "Attack!", 0}, {"orders", "Orders?", 0}, {"steady", "Steady.", 0},
    {"shields_up", "Shields up!", 0}, {"formed_up", "Formed up.", 0}, {"advance", "Advance!", 0}, {"charge", "Charge!", 0},
    {"we_hear_you", "We hear you.", 0}, {"forward", "Forward!", 0},
    {"zero", "Zero.", 0}, {"one", "One.", 0}, {"two", "Two.", 0}, {"three", "Three.", 0}, {"four", "Four.", 0},
    {"five", "Five.", 0}, {"six", "Six.", 0}, {"seven", "Seven.", 0}, {"eight", "Eight.", 0}, {"nine", "Nine.", 0},
    {"worker_yes", "Yes, chief?", 1}, {"worker_again", "Still here.", 1}, {"worker_go", "On my way.", 1},
    {"worker_build", "I will build it.", 1}, {"worker_chop", "More wood.", 1}, {"worker_done", "Job done.", 1},
    {"soldier_yes", "Sir?", 2}, {"soldier_again", "Ready to fight.", 2}, {"soldier_go", "Marching.", 2},
    {"soldier_attack", "To battle!", 2},
};

// espeak-ng's WAV on standard output, when it is installed and gives 16-bit
// mono at our rate; empty otherwise.
Signal Spoken(const Phrase& p) {
    static const char* kVoices[3] = {"-p 45 -s 150", "-p 60 -s 165", "-p 25 -s 140"};
    // The text goes between double quotes unescaped, so phrases must avoid characters the shell
    // treats specially there.
    std::string cmd = std::string("espeak-ng -v en ") + kVoices[p.voice] + " --stdout \"" + p.text + "\" 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    pclose(pipe);
    // Without the program the shell still opens a pipe but sends nothing, and the size test
    // catches that. It also makes the fixed offsets below readable, the last of which ends at byte
    // 36.
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
    auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    // Format 1 is PCM, followed by channels, sample rate and bits per sample. Nothing is
    // resampled, so speech at another rate is dropped in favour of the synthesiser.
    if (u16(20) != 1 || u16(22) != 1 || u32(24) != kEffectRate || u16(34) != 16) return {};
    // Chunks start after the 12-byte RIFF header, each with an 8-byte head of name and length, so
    // chunks before "data" are stepped over.
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4)) {
        if (std::memcmp(&bytes[at], "data", 4) != 0) continue;
        // The stated length is held to the bytes received, so a header that claims more than the
        // pipe delivered still yields its samples.
        size_t end = std::min(bytes.size(), at + 8 + static_cast<size_t>(std::min<uint32_t>(u32(at + 4), 1u << 28)));
        Signal s;
        for (size_t i = at + 8; i + 1 < end; i += 2) s.push_back(static_cast<int16_t>(u16(i)) / 32768.0f);
        return s;
    }
    return {};
}

Signal Synthesised(const Phrase& p) {
    static const float kPitch[3] = {150, 190, 110};
    std::string vowels;
    bool inVowel = false;
    for (const char* c = p.text; *c; ++c) {
        // Setting bit 0x20 turns capitals into small letters. A run of vowels counts once, by its
        // first letter: "Ready." gives "ey" and "Building." gives "ui".
        bool v = std::strchr("aeiouy", *c | 0x20) != nullptr;
        if (v && !inVowel) vowels += static_cast<char>(*c | 0x20);
        inVowel = v;
    }
    // Voiced needs at least one vowel.
    if (vowels.empty()) vowels.push_back('a');
    bool exclaim = std::strchr(p.text, '!') != nullptr, question = std::strchr(p.text, '?') != nullptr;
    // An exclamation raises the pitch by a fifth, so a soldier's "To battle!" starts from 110 *
    // 1.2 = 132 Hz. A question glides up by 30 percent, other phrases down by 25.
    return Voiced(vowels, kPitch[p.voice] * (exclaim ? 1.2f : 1), 0.16f, question ? -0.3f : 0.25f, 77);
}

void WriteVoices(Output& out) {
    for (const Phrase& p : kPhrases) {
        Signal s = Spoken(p);
        if (s.empty()) s = Synthesised(p);
        out.Write(std::string("data/sounds/voices/") + p.file + ".wav", PcmWav(Normalised(s, 0.8f), kEffectRate));
    }
}

// ---- effects ----

Signal Chirps(float seconds, uint32_t seed) {
    return Make(seconds, [&](float t, int) {
        // Time is cut into slots of 0.14 s. Hashing the slot number fixes each slot's silence,
        // pitch and glide for its whole length, and the same seed repeats the same song.
        int n = static_cast<int>(t / 0.14f);
        float local = t - n * 0.14f;
        if (Hash01(n, 1, seed) < 0.35f || local > 0.08f) return 0.0f;
        float f = 2600 + Hash01(n, 2, seed) * 1800 + local * 9000 * (Hash01(n, 3, seed) - 0.5f);
        // The half sine reaches zero at 0.08 s, just where the chirp is cut off.
        return std::sin(2 * kPi * f * local) * std::sin(kPi * local / 0.08f);
    });
}

void Effect(Output& out, const std::string& name, Signal s, float peak = 0.85f) {
    out.Write("data/sounds/" + name + ".wav", PcmWav(Normalised(std::move(s), peak), kEffectRate));
}

void WriteEffectSounds(Output& out) {
    Effect(out, "ui/click", Make(0.03f, [](float t, int i) { return std::sin(2 * kPi * 1800 * t) * std::exp(-t * 220) + Noise(i, 3) * 0.3f * std::exp(-t * 400); }), 0.6f);
    Effect(out, "effects/chop", Make(0.3f, [](float t, int i) { return std::sin(2 * kPi * (140 - t * 200) * t) * std::exp(-t * 25) + Noise(i, 5) * std::exp(-t * 90); }));
    Effect(out, "effects/hammer", Partials(0.35f, {880, 1370, 2110, 3300}, 14, 0.6f, 7));
    Effect(out, "effects/clash1", Partials(0.5f, {1230, 1810, 2640, 3970}, 9, 0.9f, 11));
    Effect(out, "effects/clash2", Partials(0.45f, {1010, 1590, 2380, 3510}, 10, 0.9f, 13));
    Effect(out, "effects/die1", Voiced("uo", 170, 0.22f, 0.5f, 17));
    Effect(out, "effects/die2", Voiced("ae", 140, 0.25f, 0.6f, 19));
    Effect(out, "effects/creak", Make(0.7f, [](float t, int) {
        float f = 95 + 30 * std::sin(t * 9);
        // A sawtooth from -1 to 1, whose wavering frequency makes the creak uneven.
        float saw = std::fmod(f * t, 1.0f) * 2 - 1;
        return saw * std::sin(kPi * t / 0.7f) * 0.7f;
    }));
    Effect(out, "effects/crash", FilteredNoise(1.3f, 300, 400, 23, [](float t) { return std::exp(-t * 3.5f); }));
    Effect(out, "effects/bleat", Voiced("ee", 480, 0.2f, 0.1f, 29));
    Effect(out, "effects/bell", Partials(1.6f, {520, 1040, 1435, 2810}, 2.2f, 0.05f, 31), 0.7f);
    Effect(out, "ambient/birds1", Chirps(2.2f, 37), 0.5f);
    Effect(out, "ambient/birds2", Chirps(1.8f, 41), 0.5f);
    Signal battle = FilteredNoise(3, 500, 700, 43, [](float t) { return 0.5f + 0.5f * std::sin(t * 2.1f) * std::sin(t * 5.3f); });
    Signal clash = Partials(0.4f, {1230, 1810, 2640}, 9, 0.5f, 47);
    // The last clash starts at 2.4 s and lasts 0.4 s, ending inside the 3 s bed. A later start or
    // a longer clash would write past the end of `battle`.
    for (float at : {0.3f, 1.1f, 1.6f, 2.4f})
        for (size_t i = 0; i < clash.size(); ++i) battle[static_cast<size_t>(at * kEffectRate) + i] += clash[i] * 0.08f;
    Effect(out, "ambient/battle", battle, 0.5f);
    Effect(out, "ambient/wind", FilteredNoise(4, 400, 300, 53, [](float t) { return 0.4f + 0.6f * std::sin(kPi * t / 4) * (0.7f + 0.3f * std::sin(t * 1.7f)); }), 0.45f);
    Effect(out, "ambient/crickets", Make(3, [](float t, int) {
        // Pulses of 20 ms come 20 times a second, in the first half of each 0.6 s.
        float pulse = std::fmod(t, 0.05f) < 0.02f && std::fmod(t, 0.6f) < 0.3f ? 1.0f : 0.0f;
        return std::sin(2 * kPi * 4400 * t) * pulse;
    }), 0.35f);
}

}  // namespace

void WriteSounds(Output& out) {
    WriteEffectSounds(out);
    WriteVoices(out);
}

}  // namespace qvr::makedata
