/*
 * Builds the game's looping music and its short effects entirely from code. Each builder makes a
 * Track of fixed length, adds Voices to it, scales the sum to a chosen peak and moves the samples
 * into a named clip; GameSounds gathers the clips. Voice amplitudes are therefore only relative
 * within one sound, since the final scaling sets its loudness. Each builder seeds its own Noise,
 * so editing one sound leaves the others as they were.
 */
#include "tools/soundgen/sounds.h"

#include <array>
#include <utility>

#include "tools/soundgen/synth.h"

namespace soundgen {

namespace {

// Effects peak below full scale so a few at once rarely clip in the mixer.
constexpr float kEffectPeak = 0.7f;

// Scales before fading, so the peak is measured on unfaded samples, and a peak that falls inside
// one of the ramps ends up lower than asked. At 44100 Hz the ramps cover 88 samples at the start
// and 220 at the end. The track comes in by value because Take moves its samples out.
[[nodiscard]] platform::AudioClip Finish(std::string name, Track track, float peak) {
    track.Normalise(peak);
    track.FadeEdges(0.002, 0.005);
    return {std::move(name), kSampleRate, std::move(track).Take()};
}

// --- Music: C G Am F, two bars each, at 100 beats a minute: 8 bars, 19.2 s. ---

constexpr double kBeat = 0.6;
// 0.3 s, which is 13230 whole samples at 44100 Hz.
constexpr double kEighth = kBeat / 2;
// Must stay at twice the number of chords in kSong, because Music picks the chord with bar / 2.
constexpr int kBars = 8;

// A pitch as a MIDI note number and a length counted in eighth notes, so 2 is one beat.
struct Note {
    int midi;
    int eighths;
};

// Two bars of harmony and tune. The melody's lengths should add up to 16 eighths, as the first row
// does with 8 in each of its two lines; fewer leave a rest, more run into the next chord's melody.
struct Chord {
    int root;  // bass octave
    std::array<int, 3> triad;
    std::array<Note, 12> melody;  // two bars; unused slots have 0 eighths
};

// clang-format off
constexpr std::array<Chord, 4> kSong{{
    {36, {60, 64, 67}, {{{76, 1}, {79, 1}, {84, 2}, {79, 1}, {76, 1}, {79, 2},
                         {77, 1}, {76, 1}, {74, 1}, {72, 1}, {74, 2}, {76, 2}}}},
    {43, {59, 62, 67}, {{{74, 1}, {79, 1}, {83, 2}, {79, 1}, {74, 1}, {79, 2},
                         {81, 1}, {79, 1}, {77, 1}, {76, 1}, {74, 4}}}},
    {45, {57, 60, 64}, {{{72, 1}, {76, 1}, {81, 2}, {76, 1}, {72, 1}, {76, 2},
                         {77, 1}, {76, 1}, {74, 1}, {72, 1}, {71, 2}, {72, 2}}}},
    {41, {57, 60, 65}, {{{69, 1}, {72, 1}, {77, 2}, {76, 1}, {74, 1}, {72, 2},
                         {74, 1}, {72, 1}, {71, 1}, {67, 1}, {72, 4}}}},
}};
// clang-format on

void AddLead(Track& track, Noise& noise, double start, const Note& note) {
    // Stops 30 ms early so that repeated pitches are heard as separate notes: one eighth sounds
    // for 0.27 s, four for 1.17 s.
    const double length = note.eighths * kEighth - 0.03;
    const double hz = MidiToHz(note.midi);
    Voice lead{.start = start,
               .duration = length,
               .wave = Wave::Pulse,
               .freq = hz,
               .amp = 0.09f,
               .attack = 0.006,
               .release = 0.05,
               .decay = 0.9,
               .vibratoHz = 5.5,
               .vibratoCents = 8.0};
    track.Add(lead, noise);
    // Reusing the voice gives the triangle the same timing, pitch, decay and vibrato as the pulse,
    // so the two blend into one note. The triangle is the louder of the pair and softens the
    // pulse's edge.
    lead.wave = Wave::Triangle;
    lead.amp = 0.12f;
    track.Add(lead, noise);
}

// Adds one bar of four beats. Beats 0 and 2 get a sine that drops from 130 to 42 Hz like a kick
// drum, beats 1 and 3 a burst of low-passed noise like a snare.
void AddDrums(Track& track, Noise& noise, double barStart) {
    for (int beat = 0; beat < 4; ++beat) {
        const double at = barStart + beat * kBeat;
        if (beat % 2 == 0) {
            track.Add({.start = at,
                       .duration = 0.22,
                       .wave = Wave::Sine,
                       .freq = 130.0,
                       .freqEnd = 42.0,
                       .amp = 0.55f,
                       .attack = 0.002,
                       .release = 0.06,
                       .decay = 0.09},
                      noise);
        } else {
            track.Add({.start = at,
                       .duration = 0.16,
                       .wave = Wave::NoiseLow,
                       .freq = 5000.0,
                       .freqEnd = 1500.0,
                       .amp = 0.35f,
                       .attack = 0.002,
                       .release = 0.05,
                       .decay = 0.05},
                      noise);
        }
        // A short tick of high-passed noise half a beat after every drum hit. Noise voices draw
        // one value per rendered sample from the shared generator, so changing the length of one
        // changes the noise in those added after it.
        track.Add({.start = at + kEighth,
                   .duration = 0.05,
                   .wave = Wave::NoiseHigh,
                   .freq = 7000.0,
                   .amp = 0.14f,
                   .attack = 0.001,
                   .release = 0.02,
                   .decay = 0.015},
                  noise);
    }
}

// Fills 8 bars of 2.4 s, or 846720 samples. Bass, chords and drums go in bar by bar, then the lead
// in a second pass; voices are summed, so the two passes play together.
[[nodiscard]] platform::AudioClip Music() {
    Track track(kBars * 4 * kBeat, /*loops=*/true);
    Noise noise(0x7A11u);
    for (int bar = 0; bar < kBars; ++bar) {
        // Integer division gives each chord two bars: bars 0 and 1 use chord 0, bars 6 and 7 use
        // chord 3.
        const Chord& chord = kSong[static_cast<std::size_t>(bar / 2)];
        const double barStart = bar * 4 * kBeat;
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double at = barStart + eighth * kEighth;
            // Bass bounces between root and octave.
            const int bassNote = chord.root + (eighth % 2 == 1 ? 12 : 0);
            // Lasts 0.28 s of the 0.3 s slot, so the release finishes before the next bass note
            // starts.
            track.Add({.start = at,
                       .duration = kEighth - 0.02,
                       .wave = Wave::Triangle,
                       .freq = MidiToHz(bassNote),
                       .amp = 0.32f,
                       .attack = 0.005,
                       .release = 0.04},
                      noise);
            // Off-beat chord stabs keep it bouncy.
            if (eighth % 2 == 1) {
                // Each of the three notes is kept very quiet, as they sound together on top of the
                // bass and the lead.
                for (int note : chord.triad)
                    track.Add({.start = at,
                               .duration = 0.14,
                               .wave = Wave::Pulse,
                               .freq = MidiToHz(note),
                               .amp = 0.035f,
                               .attack = 0.004,
                               .release = 0.05,
                               .duty = 0.3},
                              noise);
            }
        }
        AddDrums(track, noise, barStart);
    }
    // The lead is placed by running time instead of by bar. Section 1 starts at 4.8 s, and each
    // note starts where the full length of the one before it ends, counting the gap that AddLead
    // leaves.
    for (int section = 0; section < 4; ++section) {
        double at = section * 8 * kBeat;
        for (const Note& note : kSong[static_cast<std::size_t>(section)].melody) {
            // Slots left out of a kSong row are zero-initialised, so the first zero length marks
            // the end of the melody.
            if (note.eighths == 0) break;
            AddLead(track, noise, at, note);
            at += note.eighths * kEighth;
        }
    }
    // Doesn't go through Finish, because fading the edges would make the volume dip each time the
    // loop comes round.
    track.Normalise(0.5f);
    return {"Music", kSampleRate, std::move(track).Take()};
}

// --- Effects ---

[[nodiscard]] platform::AudioClip Dead1() {
    Track track(0.2, false);
    Noise noise(101);
    // The cutoff sweeps down from 6000 to 300 Hz, so the burst starts bright and turns dull. With
    // a decay of 0.06 s, only about 4% of the level is left by 0.2 s, even before the release.
    track.Add({.duration = 0.2,
               .wave = Wave::NoiseLow,
               .freq = 6000.0,
               .freqEnd = 300.0,
               .amp = 0.8f,
               .attack = 0.002,
               .release = 0.05,
               .decay = 0.06},
              noise);
    // A falling tone gives the noise some body. Glides are exponential, so halfway through it is
    // near 194 Hz, the geometric mean of 420 and 90, and not at 255.
    track.Add({.duration = 0.2,
               .wave = Wave::Sine,
               .freq = 420.0,
               .freqEnd = 90.0,
               .amp = 0.6f,
               .attack = 0.002,
               .release = 0.05,
               .decay = 0.07},
              noise);
    return Finish("Dead1", std::move(track), kEffectPeak);
}

[[nodiscard]] platform::AudioClip Dead2() {
    // Lower and wetter: a splat rather than a pop.
    Track track(0.26, false);
    Noise noise(202);
    // The cutoff starts at 2500 Hz against 6000 in Dead1, and the decay is half as long again,
    // which makes the noise darker and longer.
    track.Add({.duration = 0.26,
               .wave = Wave::NoiseLow,
               .freq = 2500.0,
               .freqEnd = 150.0,
               .amp = 0.9f,
               .attack = 0.003,
               .release = 0.07,
               .decay = 0.09},
              noise);
    // A triangle has overtones that a sine lacks, which keeps a tone this low audible.
    track.Add({.duration = 0.26,
               .wave = Wave::Triangle,
               .freq = 260.0,
               .freqEnd = 55.0,
               .amp = 0.5f,
               .attack = 0.003,
               .release = 0.07,
               .decay = 0.1},
              noise);
    return Finish("Dead2", std::move(track), kEffectPeak);
}

[[nodiscard]] platform::AudioClip Dead3() {
    // Short and high: a bubble pop with a click on top.
    Track track(0.17, false);
    Noise noise(303);
    track.Add({.duration = 0.17,
               .wave = Wave::Sine,
               .freq = 900.0,
               .freqEnd = 160.0,
               .amp = 0.8f,
               .attack = 0.001,
               .release = 0.04,
               .decay = 0.04},
              noise);
    // Sounds only for the first 30 ms, so the falling sine is left alone after it. With no
    // freqEnd, the cutoff stays at 3000 Hz.
    track.Add({.duration = 0.03,
               .wave = Wave::NoiseHigh,
               .freq = 3000.0,
               .amp = 0.4f,
               .attack = 0.001,
               .release = 0.015,
               .decay = 0.008},
              noise);
    return Finish("Dead3", std::move(track), kEffectPeak);
}

[[nodiscard]] platform::AudioClip Portal() {
    Track track(0.32, false);
    Noise noise(404);
    constexpr std::array kArpeggio{84, 88, 91, 96};  // C6 E6 G6 C7
    for (std::size_t i = 0; i < kArpeggio.size(); ++i) {
        const double start = 0.045 * static_cast<double>(i);
        const double hz = MidiToHz(kArpeggio[i]);
        // Notes start 45 ms apart but all end with the track at 0.32 s, so they ring over one
        // another. The last one starts at 0.135 s and lasts 0.185 s.
        const Voice bell{.start = start,
                         .duration = 0.32 - start,
                         .wave = Wave::Sine,
                         .freq = hz,
                         .amp = 0.4f,
                         .attack = 0.003,
                         .release = 0.06,
                         .decay = 0.12};
        track.Add(bell, noise);
        // An octave above the bell and with half its decay time, so each note starts bright and
        // then mellows.
        Voice overtone = bell;
        overtone.freq = hz * 2.0;
        overtone.amp = 0.12f;
        overtone.decay = 0.06;
        track.Add(overtone, noise);
    }
    // A quiet sweep up two octaves under the arpeggio, with a slow 20 ms attack so that it swells
    // in without a click of its own.
    track.Add({.duration = 0.3,
               .wave = Wave::Sine,
               .freq = 600.0,
               .freqEnd = 2400.0,
               .amp = 0.1f,
               .attack = 0.02,
               .release = 0.1},
              noise);
    return Finish("Portal", std::move(track), kEffectPeak);
}

[[nodiscard]] platform::AudioClip Fire() {
    Track track(0.08, false);
    Noise noise(505);
    // With a single voice, amp has no lasting effect, since Finish scales the result to its peak
    // anyway; change that peak to change the loudness.
    track.Add({.duration = 0.08,
               .wave = Wave::Pulse,
               .freq = 1600.0,
               .freqEnd = 350.0,
               .amp = 0.5f,
               .attack = 0.002,
               .release = 0.02,
               .decay = 0.04},
              noise);
    return Finish("Fire", std::move(track), 0.5f);
}

[[nodiscard]] platform::AudioClip Click() {
    Track track(0.05, false);
    Noise noise(606);
    track.Add({.duration = 0.05,
               .wave = Wave::Sine,
               .freq = 1800.0,
               .freqEnd = 1200.0,
               .amp = 0.7f,
               .attack = 0.001,
               .release = 0.015,
               .decay = 0.012},
              noise);
    // A tick of 12 ms on top of the tone. The 2 ms fade-in from Finish outlasts its 0.5 ms attack,
    // so that fade largely shapes the onset.
    track.Add({.duration = 0.012,
               .wave = Wave::NoiseHigh,
               .freq = 4000.0,
               .amp = 0.3f,
               .attack = 0.0005,
               .release = 0.006,
               .decay = 0.003},
              noise);
    return Finish("Click", std::move(track), 0.5f);
}

// One brass-like note from two voices, a pulse at 60% of amp and a triangle at full amp. No decay
// is set, so the note holds its level until the last 80 ms.
void AddBrass(Track& track, Noise& noise, double start, double duration, int midi, float amp) {
    const Voice square{.start = start,
                       .duration = duration,
                       .wave = Wave::Pulse,
                       .freq = MidiToHz(midi),
                       .amp = amp * 0.6f,
                       .attack = 0.008,
                       .release = 0.08,
                       .vibratoHz = 6.0,
                       .vibratoCents = 10.0};
    track.Add(square, noise);
    Voice body = square;
    body.wave = Wave::Triangle;
    body.amp = amp;
    track.Add(body, noise);
}

[[nodiscard]] platform::AudioClip Win() {
    Track track(1.2, false);
    Noise noise(707);
    // C E G, then a held C major chord crowned by top C.
    AddBrass(track, noise, 0.00, 0.13, 72, 0.5f);
    // Each short note starts just as the one before it ends, at 0.13 s steps.
    AddBrass(track, noise, 0.13, 0.13, 76, 0.5f);
    AddBrass(track, noise, 0.26, 0.13, 79, 0.5f);
    // The three lower notes get half the amplitude of the top C, so the top line stands out. All
    // four last from 0.39 s to the end of the track at 1.2 s.
    for (int note : {72, 76, 79}) AddBrass(track, noise, 0.39, 0.81, note, 0.25f);
    AddBrass(track, noise, 0.39, 0.81, 84, 0.5f);
    return Finish("Win", std::move(track), kEffectPeak);
}

[[nodiscard]] platform::AudioClip Lose() {
    Track track(1.2, false);
    Noise noise(808);
    // G F# F, then a long wavering E.
    constexpr std::array<std::pair<int, double>, 3> kSteps{{{67, 0.0}, {66, 0.25}, {65, 0.5}}};
    // Steps are 0.25 s apart and last 0.24 s, which leaves 10 ms of silence between them.
    for (const auto& [note, start] : kSteps)
        track.Add({.start = start,
                   .duration = 0.24,
                   .wave = Wave::Triangle,
                   .freq = MidiToHz(note),
                   .amp = 0.6f,
                   .attack = 0.01,
                   .release = 0.06},
                  noise);
    // Slides down a semitone, from about 330 to 311 Hz, while the vibrato swings 25 cents to
    // either side. It ends with the track at 1.2 s.
    track.Add({.start = 0.75,
               .duration = 0.45,
               .wave = Wave::Triangle,
               .freq = MidiToHz(64),
               .freqEnd = MidiToHz(63),
               .amp = 0.6f,
               .attack = 0.01,
               .release = 0.2,
               .vibratoHz = 5.0,
               .vibratoCents = 25.0},
              noise);
    return Finish("Lose", std::move(track), kEffectPeak);
}

[[nodiscard]] platform::AudioClip Coin() {
    Track track(0.25, false);
    Noise noise(909);
    track.Add({.duration = 0.07,
               .wave = Wave::Pulse,
               .freq = MidiToHz(83),
               .amp = 0.4f,
               .attack = 0.002,
               .release = 0.01,
               .duty = 0.25},
              noise);
    // Starts as the first note ends, five semitones higher. Only this one decays, so the pair
    // sounds like a quick flick followed by a ring.
    track.Add({.start = 0.07,
               .duration = 0.18,
               .wave = Wave::Pulse,
               .freq = MidiToHz(88),
               .amp = 0.4f,
               .attack = 0.002,
               .release = 0.05,
               .decay = 0.08,
               .duty = 0.25},
              noise);
    return Finish("Coin", std::move(track), 0.6f);
}

}  // namespace

// The clip names become file names in main, so two clips must not share one.
std::vector<platform::AudioClip> GameSounds() {
    std::vector<platform::AudioClip> sounds;
    sounds.push_back(Music());
    sounds.push_back(Dead1());
    sounds.push_back(Dead2());
    sounds.push_back(Dead3());
    sounds.push_back(Portal());
    sounds.push_back(Fire());
    sounds.push_back(Click());
    sounds.push_back(Win());
    sounds.push_back(Lose());
    sounds.push_back(Coin());
    return sounds;
}

}  // namespace soundgen
