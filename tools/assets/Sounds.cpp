/*
 * Turns a manifest entry into the bytes of an effect or music file, with nothing recorded
 * beforehand. makeSound asks synthesize for samples, cuts them to the entry's time limit, then
 * packs them as WAV or hands them to encodeMp3, which runs lame over scratch files; if that first
 * encode fails, the result is a short silence. Effects and music both work by adding voices into
 * one Mix buffer, whose copy is normalized at the end. Random choices are seeded from the file
 * name, so a name gives the same samples each time. The voice clips go through encodeMp3 too.
 */
#include "Sounds.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "Programs.h"

namespace gen {
namespace {

// Samples a second for the whole synthesis: Mix turns times into buffer positions with it, and
// pcm() writes it into the clip, so the two must stay the same value.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Square, Saw };

// A deterministic noise source, so a clip comes out the same on every run.
struct Noise {
    // Must not be zero: the shifts and xors in next() would then give zero for ever, which is why
    // the constructor swaps a zero seed for 1.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // Maps the 32-bit state to -1..1. Both ends can occur, because the largest states round up
        // to 4294967296 as a float and give exactly 1.0; callers that scale the result to an index
        // must allow for that.
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// FNV-1a over the bytes of the name, wrapping at 32 bits. The bytes are read as unsigned so that a
// character above 127 hashes the same on platforms where char is signed. Changing this changes the
// noise, the fallback chimes and the tunes.
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// A mono mix with additive voices. Times in seconds, frequencies in hertz.
struct Mix {
    // The running sum of all voices, not limited to -1..1 while mixing; pcm() copies it before
    // normalizing, so the mix itself stays raw.
    std::vector<float> buf;
    // Grows the buffer with silence and never shrinks it, so voices can be added in any order and
    // may overlap.
    void reserve(double seconds) {
        const size_t n = size_t(seconds * kRate);
        if (buf.size() < n) buf.resize(n, 0.0f);
    }
    // Attack-decay envelope: linear rise over `attack`, then exponential fall with
    // time constant `decay` (0: hold), and a short release at the end.
    static float envelope(double t, double dur, double attack, double decay) {
        // An attack of 0 starts at full level and also avoids the division.
        float e = attack > 0 && t < attack ? float(t / attack) : 1.0f;
        // The fall is counted from the end of the attack: t - min(t, attack) stays 0 during the
        // rise, so the peak is reached in full.
        if (decay > 0) e *= float(std::exp(-(t - std::min(t, attack)) / decay));
        // The release takes 20 ms, or a quarter of a very short voice: for 0.07 s it is 17.5 ms.
        // It brings the level to zero at the end, where a sudden stop would click.
        const double rel = std::min(0.02, dur / 4);
        if (t > dur - rel) e *= float(std::max(0.0, (dur - t) / rel));
        return e;
    }
    // The phase is counted in cycles, not radians, and only its fractional part matters. Triangle
    // runs from -1 at 0 up to 1 at 0.5 and back. Square and saw are scaled down to 0.7 and 0.8.
    static float wave(Wave w, double phase) {
        const double f = phase - std::floor(phase);
        switch (w) {
            case Wave::Sine:
                return float(std::sin(2 * kPi * f));
            case Wave::Triangle:
                return float(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
            case Wave::Square:
                return f < 0.5 ? 0.7f : -0.7f;
            case Wave::Saw:
                return float(2 * f - 1) * 0.8f;
        }
        return 0;
    }
    // A tone gliding from f0 to f1 (exponentially), with optional vibrato.
    void tone(double t0, double dur, double f0, double f1, Wave w, float amp, double attack = 0.005, double decay = 0,
              double vibratoHz = 0, double vibratoDepth = 0) {
        reserve(t0 + dur);
        // The phase is summed sample by sample rather than computed as f * t, so the wave stays
        // continuous while the glide and vibrato change the frequency.
        double phase = 0;
        const size_t s0 = size_t(t0 * kRate), n = size_t(dur * kRate);
        // The second test keeps the writes inside the buffer whatever way the start and length
        // were rounded.
        for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
            const double t = double(i) / kRate;
            // Equal times give equal musical intervals: halfway from 200 to 800 Hz the tone is at
            // 400, not 500. Both frequencies must be above zero, and f0 == f1 gives a steady tone.
            double f = f0 * std::pow(f1 / f0, t / dur);
            // The depth is a fraction of the current pitch: 0.03 swings it 3 percent either way.
            if (vibratoHz > 0) f *= 1 + vibratoDepth * std::sin(2 * kPi * vibratoHz * t);
            phase += f / kRate;
            buf[s0 + i] += amp * envelope(t, dur, attack, decay) * wave(w, phase);
        }
    }
    // Noise through a one-pole low-pass (cut-off gliding from lp0 to lp1) and optionally a
    // high-pass, giving hiss, rustle, splash or rumble.
    void noise(double t0, double dur, float amp, double lp0, double lp1, uint32_t seed, double attack = 0.005,
               double decay = 0, double highpass = 0) {
        reserve(t0 + dur);
        Noise rnd(seed);
        float low = 0, hp = 0, prev = 0;
        const size_t s0 = size_t(t0 * kRate), n = size_t(dur * kRate);
        for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
            const double t = double(i) / kRate;
            const double cut = lp0 * std::pow(lp1 / lp0, t / dur);
            // Share of the gap to the new noise value that the filter closes in one sample. At a
            // cut-off of 300 Hz it is about 0.08, a dull rumble; at 3500 Hz about 0.63, a bright
            // hiss.
            const float a = float(1 - std::exp(-2 * kPi * cut / kRate));
            low += a * (rnd.next() - low);
            float v = low;
            if (highpass > 0) {
                const float k = float(std::exp(-2 * kPi * highpass / kRate));
                // The one-pole high-pass passes on changes of its input and lets a steady level
                // die away. prev must hold the previous low-pass output, so it is updated only
                // after this line.
                hp = k * (hp + v - prev);
                prev = v;
                v = hp;
            }
            buf[s0 + i] += amp * envelope(t, dur, attack, decay) * v * 2.5f;
        }
    }
    // A plucked, bell-like note (fundamental and two partials).
    void bell(double t0, double dur, double f, float amp) {
        tone(t0, dur, f, f, Wave::Sine, amp, 0.003, dur / 3);
        tone(t0, dur, 2 * f, 2 * f, Wave::Sine, amp * 0.35f, 0.003, dur / 5);
        tone(t0, dur, 3.01 * f, 3.01 * f, Wave::Sine, amp * 0.15f, 0.003, dur / 8);
    }
    Pcm pcm(float peak = 0.85f) {
        Pcm p;
        p.rate = kRate;
        p.samples = buf;
        normalize(p, peak);
        return p;
    }
};

// Equal temperament around note 69 = 440 Hz. Twelve steps double the frequency, so 81 is 880 Hz
// and 60 about 261.6 Hz.
double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// --- effects, one recipe a name ---------------------------------------------------------------

Pcm effect(const assets::Entry& e) {
    const std::string& f = e.file;
    // Recipes with several noise bursts add the loop index to this seed, otherwise each burst
    // would be the identical noise.
    const uint32_t seed = hashName(f);
    Mix m;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    auto starts = [&](const char* p) { return f.rfind(p, 0) == 0; };
    if (f == "btn.mp3") {
        m.tone(0, 0.07, 1100, 650, Wave::Sine, 0.8f, 0.001, 0.02);
        m.noise(0, 0.02, 0.2f, 6000, 3000, seed);
    } else if (f == "btn_play.mp3") {
        const int notes[] = {60, 64, 67, 72};
        for (int i = 0; i < 4; ++i) m.bell(i * 0.08, 0.3, midi(notes[i] + 12), 0.5f);
    } else if (f == "cat.mp3") {
        // The two voices glide an octave apart from start to end (1040/520 and 860/430 are both
        // 2). Only the lower one wavers, and it holds its level while the upper one fades.
        m.tone(0, 0.65, 520, 430, Wave::Saw, 0.5f, 0.08, 0, 6, 0.03);
        m.tone(0, 0.65, 1040, 860, Wave::Sine, 0.3f, 0.1, 0.3);
    } else if (f == "box.mp3") {
        for (int i = 0; i < 2; ++i) {
            m.tone(i * 0.14, 0.12, 180, 90, Wave::Sine, 0.9f, 0.001, 0.04);
            m.noise(i * 0.14, 0.05, 0.4f, 2500, 600, seed + i);
        }
    } else if (f == "monkey.WAV") {
        // The calls last 0.22, 0.32 and 0.42 s, so the second still sounds for 0.07 s when the
        // third begins.
        const double at[] = {0, 0.25, 0.5};
        const double f0[] = {320, 360, 420}, f1[] = {480, 520, 300};
        for (int i = 0; i < 3; ++i)
            m.tone(at[i], 0.22 + 0.1 * i, f0[i], f1[i], Wave::Triangle, 0.6f, 0.02, 0.3, 8, 0.04);
    } else if (f == "tilko_move.mp3") {
        for (int i = 0; i < 2; ++i) m.tone(i * 0.22, 0.15, 760, 760, Wave::Square, 0.4f, 0.005);
        m.noise(0, 0.6, 0.15f, 300, 200, seed, 0.05);
    } else if (starts("g6_tap_")) {
        // Steps above note 67 on a major pentatonic scale, so taps in any order sound well
        // together. Indexes count from 1: 1 plays note 67, 3 plays 71, and 13 wraps round to 67
        // again.
        const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26};
        m.bell(0, 0.18, midi(67 + scale[(e.index - 1) % 12]), 0.7f);
    } else if (f == "fountain.mp3") {
        m.noise(0, 2.6, 0.5f, 3500, 3500, seed, 0.2, 0, 300);
        m.noise(0, 2.6, 0.3f, 900, 1200, seed + 1, 0.2);
    } else if (f == "scooter.mp3") {
        m.tone(0, 0.95, 85, 110, Wave::Saw, 0.5f, 0.03, 0, 22, 0.08);
        m.noise(0, 0.95, 0.2f, 800, 900, seed, 0.03);
    } else if (f == "skateboard.mp3") {
        m.noise(0, 0.95, 0.6f, 500, 700, seed, 0.05);
        for (int i = 0; i < 4; ++i) m.noise(0.1 + i * 0.22, 0.03, 0.4f, 4000, 2000, seed + i);
    } else if (f == "propeller.mp3") {
        // 22 bursts at 0.06 s spacing fill 1.32 s, the length of the hum below; change the two
        // together.
        for (int i = 0; i < 22; ++i) m.noise(i * 0.06, 0.045, 0.6f, 1800, 500, seed + i, 0.003, 0.015);
        m.tone(0, 1.32, 70, 75, Wave::Saw, 0.2f, 0.05);
    } else if (f == "water.mp3") {
        m.noise(0, 0.7, 0.8f, 6000, 500, seed, 0.005, 0.2);
        m.tone(0.05, 0.15, 300, 900, Wave::Sine, 0.3f, 0.005, 0.05);
    } else if (f == "sun_to_moon.mp3" || f == "moon_to_sun.mp3") {
        // One falling list serves both clips: read forwards for sun_to_moon, backwards for the
        // rising moon_to_sun.
        const bool down = f == "sun_to_moon.mp3";
        const int notes[] = {84, 79, 76, 72, 67};
        for (int i = 0; i < 5; ++i) m.bell(i * 0.12, 0.5, midi(down ? notes[i] : notes[4 - i]), 0.5f);
    } else if (starts("bird_")) {
        const int k = e.index;
        // The index sets both number and pitch of the chirps. Index 1 gives three chirps starting
        // at 2700 Hz and rising to 3800, 4000 and 3600 Hz.
        for (int i = 0; i < 2 + k; ++i)
            m.tone(i * 0.12, 0.08, 2400 + 300 * k, 3600 + 200 * ((i + k) % 3), Wave::Sine, 0.6f, 0.005, 0.05);
    } else if (starts("tree_touch_")) {
        const int k = e.index;
        // A higher index rustles longer, with one more burst each. The 1200 Hz high-pass removes
        // the low part, leaving a dry, leafy hiss.
        for (int i = 0; i < 3 + k; ++i) m.noise(i * 0.11, 0.16, 0.5f, 5000, 3000, seed + i, 0.02, 0.06, 1200);
    } else if (f == "hen.mp3") {
        for (int i = 0; i < 4; ++i) {
            m.tone(i * 0.13, 0.09, 700, 520, Wave::Saw, 0.4f, 0.005, 0.04);
            m.noise(i * 0.13, 0.05, 0.2f, 3000, 1500, seed + i);
        }
    } else if (f == "dog.mp3") {
        for (int i = 0; i < 2; ++i) {
            m.tone(i * 0.25, 0.16, 420, 240, Wave::Saw, 0.6f, 0.005, 0.08);
            m.noise(i * 0.25, 0.12, 0.4f, 2500, 800, seed + i, 0.005, 0.05);
        }
    } else if (f == "duck.mp3") {
        for (int i = 0; i < 2; ++i) m.tone(i * 0.2, 0.15, 520, 380, Wave::Square, 0.4f, 0.005, 0.08, 30, 0.05);
    } else if (f == "d_banch.mp3") {
        m.tone(0, 0.5, 180, 260, Wave::Saw, 0.4f, 0.05, 0, 14, 0.1);
    } else if (starts("d_house_")) {
        switch (e.index) {
            case 1:
                m.tone(0, 0.6, 200, 330, Wave::Saw, 0.4f, 0.05, 0, 9, 0.08);
                break;  // door creak
            case 2:
                for (int i = 0; i < 2; ++i) m.tone(i * 0.18, 0.1, 160, 110, Wave::Sine, 0.9f, 0.001, 0.03);
                break;  // knock, knock
            case 3:
                m.tone(0, 0.9, 160, 120, Wave::Saw, 0.5f, 0.1, 0, 4, 0.02);
                break;  // the farm's cow
            case 4:
                m.bell(0, 0.5, midi(76), 0.6f);
                m.bell(0.35, 0.7, midi(72), 0.6f);
                break;  // door bell
            case 5:
                m.tone(0, 0.7, 600, 900, Wave::Triangle, 0.4f, 0.05, 0, 3, 0.2);
                break;  // swing squeak
            default:
                m.bell(0, 0.6, midi(79), 0.5f), m.bell(0.15, 0.6, midi(84), 0.5f);
                break;
        }
    } else if (f == "all_complete.mp3") {
        const int notes[] = {60, 64, 67, 72, 67, 72};
        for (int i = 0; i < 6; ++i)
            m.tone(i * 0.14, 0.3, midi(notes[i] + 12), midi(notes[i] + 12), Wave::Square, 0.25f, 0.01, 0.15);
        // The closing major chord enters at 0.85 s, while the last melody note (0.70 to 1.00 s) is
        // still sounding, so there is no gap.
        for (int n : {72, 76, 79}) m.tone(0.85, 1.4, midi(n), midi(n), Wave::Triangle, 0.3f, 0.02, 0.6);
    } else if (f == "task_complete.mp3") {
        const int notes[] = {67, 72, 76, 79};
        for (int i = 0; i < 4; ++i) m.bell(i * 0.16, 0.9, midi(notes[i] + 12), 0.5f);
    } else if (f.size() == 7 && f.compare(1, 6, "1.mp3") == 0) {  // A1.mp3 .. T1.mp3
        m.bell(0, 0.45, midi(60 + e.index * 2), 0.5f);
    } else if (f == "4_tn_ballon_wall_tap.mp3") {
        m.tone(0, 0.3, 220, 440, Wave::Sine, 0.7f, 0.002, 0.08, 18, 0.1);
    } else if (f == "4_tn_ballon_pop.mp3") {
        m.noise(0, 0.18, 1.0f, 8000, 1500, seed, 0.001, 0.04);
        m.tone(0, 0.12, 160, 60, Wave::Sine, 0.7f, 0.001, 0.04);
    } else if (f == "1_nw_write.mp3") {
        const int notes[] = {84, 88, 91};
        for (int i = 0; i < 3; ++i) m.bell(i * 0.1, 0.4, midi(notes[i]), 0.5f);
    } else if (f == "write.mp3") {
        for (int i = 0; i < 6; ++i) m.noise(i * 0.09, 0.08, 0.6f, 4500, 2500, seed + i, 0.01, 0.03, 900);
    } else if (f == "3_tn_bubble_touch.mp3") {
        m.tone(0, 0.3, 300, 1200, Wave::Sine, 0.8f, 0.005, 0.1);
    } else if (f == "6_7_tmmn_hook_catch_up.mp3") {
        // Sixteen clicks end at about 1.07 s, just before the splash at 1.15 s.
        for (int i = 0; i < 16; ++i) m.noise(i * 0.07, 0.02, 0.5f, 6000, 4000, seed + i, 0.001);
        m.noise(1.15, 0.6, 0.7f, 5000, 600, seed + 99, 0.005, 0.2);
    } else if (f == "8_fmn_train_horn.mp3") {
        for (double fr : {311.0, 370.0, 466.0}) m.tone(0.05, 2.3, fr, fr, Wave::Saw, 0.3f, 0.08);
    } else if (f == "8_fmn_train_moving.mp3") {
        for (int i = 0; i < 4; ++i) m.noise(i * 0.245, 0.2, 0.7f, 1500, 500, seed + i, 0.01, 0.07);
    } else if (f == "particle.mp3") {
        m.tone(0, 0.08, midi(88), midi(88), Wave::Square, 0.35f, 0.002);
        m.tone(0.08, 0.3, midi(93), midi(93), Wave::Square, 0.35f, 0.002, 0.1);
    } else if (f == "scooter_loop.mp3") {
        m.tone(0, 5.05, 95, 95, Wave::Saw, 0.45f, 0.02, 0, 18, 0.06);
        m.noise(0, 5.05, 0.15f, 700, 700, seed, 0.02);
    } else if (starts("10_sr_jump_")) {
        m.tone(0, 0.45, e.index == 1 ? 200 : 260, e.index == 1 ? 700 : 900, Wave::Triangle, 0.7f, 0.005, 0.2);
    } else if (f == "car_2_stop.mp3") {
        m.noise(0, 0.9, 0.6f, 5000, 2500, seed, 0.01, 0.4, 1500);
        m.tone(0, 0.9, 1400, 900, Wave::Sine, 0.2f, 0.01, 0.4);
    } else {
        // Any effect without a recipe of its own: a short two-note chime.
        m.bell(0, 0.35, midi(72 + int(seed % 12)), 0.6f);
        // The name's hash picks the notes, 72 to 83 and then 79 to 83, so a name keeps its chime,
        // though two names may share one.
        m.bell(0.12, 0.35, midi(79 + int(seed % 5)), 0.5f);
    }
    return m.pcm();
}

// --- music: a little looping tune per scene -------------------------------------------------

Pcm music(const assets::Entry& e) {
    const uint32_t seed = hashName(e.file);
    Noise rnd(seed);
    // Gives 0 to n - 1; the final % n turns the n that a noise value of exactly 1.0 yields into 0.
    // Each call uses up one value of the shared generator, so adding, removing or moving a call
    // changes the rest of the tune.
    auto pick = [&](int n) { return int((rnd.next() * 0.5f + 0.5f) * n) % n; };
    const bool night = e.file == "world_night.mp3";
    // By day 96, 104, 112, 120 or 128 beats a minute. At night no value is drawn here.
    const int bpm = night ? 76 : 96 + pick(5) * 8;
    const double beat = 60.0 / bpm;
    const int root = 57 + pick(7);                     // A3 .. D#4
    const int major[] = {0, 2, 4, 7, 9, 12, 14, 16};   // pentatonic, major
    const int minor[] = {0, 3, 5, 7, 10, 12, 15, 17};  // pentatonic, minor
    const int* scale = night ? minor : major;
    const Wave lead = night ? Wave::Sine : (pick(2) ? Wave::Triangle : Wave::Square);
    const int bars = 8;
    Mix m;
    const int chords[4] = {0, 5, 7, 3};  // I IV V vi-ish, as scale steps from the root
    for (int bar = 0; bar < bars; ++bar) {
        // The lowest seed bit decides whether the loop opens on the first or second chord; eight
        // bars then go through all four chords twice. The value is added straight to a note
        // number, so it counts semitones and is not an index into scale.
        const int ch = chords[(bar + (seed & 1)) % 4];
        const double t0 = bar * 4 * beat;
        // Bass on every beat, the chord root and fifth.
        for (int b = 0; b < 4; ++b) {
            // An octave below the root, alternating with the note 7 semitones up: root 57 and ch 5
            // give 50, 57, 50, 57.
            const int note = root - 12 + ch + (b % 2 ? 7 : 0);
            m.tone(t0 + b * beat, beat * 0.9, midi(note), midi(note), Wave::Triangle, 0.35f, 0.01, beat * 0.6);
        }
        // Melody: eight steps a bar, a random walk on the scale with rests.
        int step = 2 + pick(3);
        for (int s = 0; s < 8; ++s) {
            // One step in five on average is a rest. It leaves step alone, so the melody goes on
            // from the last note played.
            if (pick(5) == 0) continue;
            // Moves down one, stays or moves up one. The limits 0 and 7 match the eight entries of
            // both scales and must change with them.
            step = std::clamp(step + pick(3) - 1, 0, 7);
            const int note = root + 12 + scale[step];
            const float amp = lead == Wave::Square ? 0.12f : 0.25f;
            m.tone(t0 + s * beat / 2, beat * 0.45, midi(note), midi(note), lead, amp, 0.01, beat * 0.4);
        }
        // A soft hi-hat on the off-beats (not at night).
        if (!night)
            for (int b = 0; b < 4; ++b)
                m.noise(t0 + (b + 0.5) * beat, 0.05, 0.08f, 9000, 7000, seed + bar * 4 + b, 0.001, 0.02);
    }
    // Fixes the length at exactly 32 beats, including the silence after the last note, so that a
    // repeat starts on the beat. At 96 beats a minute that is 20 s, or 441000 samples.
    m.reserve(bars * 4 * beat);
    m.buf.resize(size_t(bars * 4 * beat * kRate));
    return m.pcm(0.7f);
}

// Number of the next scratch file. Being atomic, it gives threads encoding at the same time
// different names; the process id in the name keeps separate runs sharing a folder apart.
std::atomic<unsigned> gScratch{0};

}  // namespace

Pcm synthesize(const assets::Entry& entry) { return entry.kind == assets::Kind::Music ? music(entry) : effect(entry); }

// Writes the clip to a scratch WAV, runs lame on it and reads the MP3 back. With useTools off it
// fails with the same message as a missing lame. out is not touched until lame has exited with 0.
bool encodeMp3(const Pcm& pcm, const SoundSettings& settings, std::string& out, std::string& error) {
    const std::string& lame = toolbox().lame;
    if (!settings.useTools || lame.empty()) {
        error = "lame is not installed";
        return false;
    }
    std::error_code ec;
    // The error code is not looked at here: a folder that could not be made shows up as a failure
    // to write the WAV.
    std::filesystem::create_directories(settings.workDir, ec);
    const std::string stem =
        (settings.workDir / ("clip-" + std::to_string(::getpid()) + "-" + std::to_string(gScratch.fetch_add(1))))
            .string();
    const std::string wav = stem + ".wav", mp3 = stem + ".mp3";
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before
        // lame opens it.
        std::ofstream f(wav, std::ios::binary);
        f << encodeWav(pcm);
        if (!f) {
            error = "cannot write " + wav;
            return false;
        }
    }
    // Variable bit rate: lame then writes its Xing and LAME tags, which give players (and
    // the audit) the clip's exact length without the encoder's delay and padding.
    RunResult r = runProgram({lame, "--quiet", "-V", "4", "-m", "m", "--noreplaygain", wav, mp3}, 60);
    // Done before the exit code is examined, so the WAV goes whether lame succeeded or not.
    std::filesystem::remove(wav, ec);
    if (r.exitCode != 0) {
        std::filesystem::remove(mp3, ec);
        error = "lame failed" + (r.output.empty() ? std::string() : ": " + r.output.substr(0, 200));
        return false;
    }
    std::ifstream in(mp3, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    std::filesystem::remove(mp3, ec);
    // Also covers an MP3 that is missing although lame exited with 0, since reading it yields no
    // bytes.
    if (out.empty()) {
        error = "lame wrote nothing";
        return false;
    }
    return true;
}

// Returns true on every path: when the first encode fails, the clip becomes a silence and note
// says so.
bool makeSound(const assets::Entry& entry, const SoundSettings& settings, std::string& bytes, std::string& note,
               std::string& error) {
    Pcm pcm = synthesize(entry);
    // Leaves 0.1 s for what MP3 encoding adds around the sound: a limit of 1.0 s cuts the samples
    // at 0.9 s. A limit of 0 means the clip is not cut.
    if (entry.maxSeconds > 0) cutTo(pcm, entry.maxSeconds - 0.1);
    // The match is case-sensitive, so only the upper-case ending gives a WAV. The size test comes
    // first because the unsigned subtraction would wrap on a shorter name.
    const bool wav = entry.file.size() > 4 && entry.file.compare(entry.file.size() - 4, 4, ".WAV") == 0;
    if (wav) {
        bytes = encodeWav(pcm);
        return true;
    }
    std::string err;
    if (encodeMp3(pcm, settings, bytes, err)) {
        // An effect the game cuts must fit its time also as a player without gapless
        // support plays it; trim the tail until it does.
        for (int k = 0; k < 3 && entry.maxSeconds > 0; ++k) {
            const double played = rawLength(bytes);
            if (played <= entry.maxSeconds) break;
            // Removes the measured excess plus 20 ms: with a limit of 1.0 s, a 0.9 s clip that
            // plays for 1.05 s is cut to 0.83 s and encoded again.
            cutTo(pcm, pcm.seconds() - (played - entry.maxSeconds) - 0.02);
            if (!encodeMp3(pcm, settings, bytes, err)) break;
        }
        return true;
    }
    // At most half the limit, so the silence fits as well: a limit of 0.4 s gives 0.2 s, and 0.6 s
    // or more gives 0.3 s.
    bytes = silentMp3(entry.maxSeconds > 0 ? std::min(0.3, entry.maxSeconds * 0.5) : 0.3);
    note = "silent";
    (void)error;
    return true;
}

}  // namespace gen
