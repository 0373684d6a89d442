/*
 * Builds a fixed set of sound effects and one looping track as WAV bytes, and can read the written
 * files back to test them. Each recipe function mixes notes and filtered noise into a Track of
 * doubles, which finish then scales to a chosen peak and rounds to 16 bits. Because that scaling
 * comes last, the amplitudes inside a recipe matter only relative to one another. makeSounds and
 * checkSounds walk the same table of path, recipe, expected length and loop flag, so a change of
 * length in a recipe has to be repeated in the table. The check reads from disk, so the files must
 * have been written below the root first.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

namespace AssetGen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------------------------------------ synthesis

enum class Wave { Sine, Triangle, Square, Saw };

// One period of each wave at `phase` in [0, 1). Square and saw are sums of a few harmonics, which
// keeps them soft and free of aliasing at this sample rate.
double waveValue(Wave wave, double phase) {
    const double x = 2.0 * kPi * phase;
    switch (wave) {
    case Wave::Sine:
        return std::sin(x);
    case Wave::Triangle:
        // Unlike the other waves, this one starts at its trough: phase 0 gives -1, 0.5 gives 1 and
        // 0.75 gives 0. The attack, which begins at zero, hides that jump at the start of a note.
        // The formula uses the phase directly, so it relies on the range [0, 1) that the sines
        // would not need.
        return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Wave::Square:
        // The full odd-harmonic series sums to pi/4, so 4/pi brings it to 1, and 0.8 makes room
        // for the overshoot of a cut-off series. At phase 0.25 the bracket is 1 - 1/3 + 1/5 - 1/7
        // = 0.724, which gives about 0.74.
        return (std::sin(x) + std::sin(3.0 * x) / 3.0 + std::sin(5.0 * x) / 5.0 + std::sin(7.0 * x) / 7.0) *
               (4.0 / kPi) * 0.8;
    case Wave::Saw: {
        double sum = 0.0;
        for (int k = 1; k <= 6; ++k) {
            // Alternating signs make the wave rise through zero at phase 0 and drop at phase 0.5,
            // so a note does not begin on the jump. At phase 0.25 the sum is 1 - 1/3 + 1/5 =
            // 0.867, scaled to 0.55, where an ideal saw has 0.5.
            sum += ((k % 2 == 1) ? 1.0 : -1.0) * std::sin(k * x) / k;
        }
        return sum * (2.0 / kPi);
    }
    }
    return 0.0;
}

// Equal temperament around note 69 at 440 Hz: twelve steps double the frequency, so 81 gives 880
// Hz and 57 gives 220 Hz.
double midiFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// One tone for addNote. The recipes name the fields they set and leave the rest at these defaults;
// such designated initialisers must follow the order of declaration, so moving a field here breaks
// the calls. The duration and the frequency must be above zero, since addNote divides by both.
struct Note {
    double start = 0.0;        // seconds
    double duration = 0.1;     // seconds before the release
    double frequency = 440.0;  // Hz at the start
    double endFrequency = 0.0; // Hz at the end of `duration` (exponential glide); 0 = no glide
    Wave wave = Wave::Sine;
    double amplitude = 0.5;
    double attack = 0.005;     // seconds
    // After one time constant the level is down to 37 percent, after two to 14 percent.
    double decay = 0.0;        // time constant of an exponential fall after the attack; 0 = held
    double release = 0.02;     // seconds of linear fade after `duration`
    double vibratoRate = 0.0;  // Hz
    double vibratoDepth = 0.0; // fraction of the frequency
};

// A burst of low-passed noise for addNoise, shaped by the same envelope as a Note. The cutoff
// glides the way a note's frequency does, so it must be above zero too, as must the duration.
struct Noise {
    double start = 0.0;
    double duration = 0.05;
    double amplitude = 0.3;
    double attack = 0.001;
    double decay = 0.0;
    double release = 0.01;
    double cutoff = 4000.0; // Hz, one-pole low-pass at the start
    double endCutoff = 0.0; // Hz at the end of `duration`; 0 = fixed
    uint32_t seed = 1;
};

// A mono signal. In a looping track, sound running past the end continues at the start.
struct Track {
    // The length is fixed here, and add does not extend it: 0.24 s becomes 5292 samples, 12 s
    // becomes 264600.
    explicit Track(double seconds, bool looping = false)
        : samples(static_cast<size_t>(std::llround(seconds * kSoundRate)), 0.0), loop(looping) {}

    void add(long index, double value) {
        const long size = static_cast<long>(samples.size());
        if (loop) {
            // The remainder in C++ takes the sign of the index, hence the second step: with 10
            // samples, index 12 lands on 2, and index -1 gives -1, then 9. A looping track needs
            // at least one sample, or this divides by zero.
            samples[static_cast<size_t>(((index % size) + size) % size)] += value;
        } else if (index >= 0 && index < size) {
            // Sound outside a track that does not loop is dropped silently, so a recipe may let a
            // release run past the end.
            samples[static_cast<size_t>(index)] += value;
        }
    }

    std::vector<double> samples;
    bool loop;
};

// Level of a sound at t seconds after its start: a linear rise over the attack, then an
// exponential fall or a held 1, then a linear fade that reaches zero at duration + release.
double envelope(double t, double duration, double attack, double decay, double release) {
    auto level = [&](double at) {
        // With an attack of 0 this is false from the first sample on, so the division is not
        // reached.
        if (at < attack) {
            return at / attack;
        }
        return decay > 0.0 ? std::exp(-(at - attack) / decay) : 1.0;
    };
    if (t < duration) {
        return level(t);
    }
    // The fade starts from the level reached at `duration`, not from 1, so there is no step where
    // the two parts meet. With attack 0.005, decay 0.07 and duration 0.16 that level is exp(-0.155
    // / 0.07) = 0.11, and halfway through the release it is 0.055.
    return level(duration) * std::max(0.0, 1.0 - (t - duration) / release);
}

// Mixes a tone into the track by stepping a phase forward sample by sample. Computing sin(2 pi f
// t) from the current frequency instead would make the phase jump about whenever a glide or
// vibrato changes f.
void addNote(Track& track, const Note& n) {
    const long first = std::lround(n.start * kSoundRate);
    const long count = std::lround((n.duration + n.release) * kSoundRate);
    const double endFrequency = n.endFrequency > 0.0 ? n.endFrequency : n.frequency;
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // Held at 1 during the release, so the tone fades on its final pitch instead of gliding
        // on.
        const double progress = std::min(t / n.duration, 1.0);
        // Equal times cover equal musical intervals: a glide from 1100 to 170 Hz passes 432 Hz
        // halfway, not 635. Without a glide the ratio is 1 and the power leaves the frequency
        // alone.
        double frequency = n.frequency * std::pow(endFrequency / n.frequency, progress);
        frequency *= 1.0 + n.vibratoDepth * std::sin(2.0 * kPi * n.vibratoRate * t);
        track.add(first + i, n.amplitude * envelope(t, n.duration, n.attack, n.decay, n.release) *
                                 waveValue(n.wave, phase));
        phase += frequency / kSoundRate;
        // Keeps the phase in [0, 1), the range waveValue expects.
        phase -= std::floor(phase);
    }
}

// Mixes in noise from a small xorshift generator whose state lives in this call. The same seed
// therefore gives the same samples on each run, and recipes do not affect one another's noise.
void addNoise(Track& track, const Noise& n) {
    const long first = std::lround(n.start * kSoundRate);
    const long count = std::lround((n.duration + n.release) * kSoundRate);
    const double endCutoff = n.endCutoff > 0.0 ? n.endCutoff : n.cutoff;
    // Xorshift cannot leave the state 0 and would yield a constant, so seed 0 is replaced and
    // sounds the same as seed 1.
    uint32_t state = n.seed == 0 ? 1u : n.seed;
    double filtered = 0.0;
    for (long i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to the range -1 to 1: the largest value, 4294967295, divided by
        // 2147483647.5 is 2.
        const double white = static_cast<double>(state) / 2147483647.5 - 1.0;
        const double t = static_cast<double>(i) / kSoundRate;
        const double cutoff = n.cutoff * std::pow(endCutoff / n.cutoff, std::min(t / n.duration, 1.0));
        // One-pole low-pass: the output moves part of the way towards the new white sample. At
        // 4000 Hz the part is 1 - exp(-1.14) = 0.68, at 1500 Hz it is 0.35. A lower cutoff thus
        // makes the noise quieter as well as duller.
        filtered += (1.0 - std::exp(-2.0 * kPi * cutoff / kSoundRate)) * (white - filtered);
        track.add(first + i, n.amplitude * envelope(t, n.duration, n.attack, n.decay, n.release) * filtered);
    }
}

// Scales the signal to `peak` (of full scale); effects fade in over 2 ms and out over 10 ms so
// that they start and end at silence.
std::vector<int16_t> finish(Track track, double peak) {
    // The track was passed by value, so the fades change a copy and not the caller's signal.
    std::vector<double>& s = track.samples;
    // A looping track keeps its ends as they are, since a fade would be heard as a gap at each
    // repeat.
    if (!track.loop) {
        const size_t fadeIn = kSoundRate / 500;
        const size_t fadeOut = kSoundRate / 100;
        for (size_t i = 0; i < fadeIn && i < s.size(); ++i) {
            // Factor 0 at i = 0 makes the first sample exactly zero, and the loop below does the
            // same to the last one. checkSounds relies on these quiet ends. The fades take 44 and
            // 220 samples, or fewer if the track is shorter.
            s[i] *= static_cast<double>(i) / fadeIn;
        }
        for (size_t i = 0; i < fadeOut && i < s.size(); ++i) {
            s[s.size() - 1 - i] *= static_cast<double>(i) / fadeOut;
        }
    }
    double loudest = 0.0;
    for (double v : s) {
        loudest = std::max(loudest, std::abs(v));
    }
    // Measured after the fades, so that the loudest remaining sample lands on the peak: 0.6 gives
    // 19660 of 32767. A silent track gets scale 0 instead of a division by zero.
    const double scale = loudest > 0.0 ? peak / loudest : 0.0;
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // With a peak of at most 1 the clamp changes nothing; above that it limits the samples
        // instead of letting the cast wrap them round. The range is symmetric, so -32768 does not
        // occur.
        pcm[i] = static_cast<int16_t>(std::clamp(std::lround(s[i] * scale * 32767.0), -32767L, 32767L));
    }
    return pcm;
}

// ------------------------------------------------------------------------------------------------ WAV files

void put16(std::vector<uint8_t>& bytes, uint32_t value) {
    // WAV numbers are stored low byte first. Shifting the bytes out gives that order on any host;
    // bits above the lower 16 are ignored.
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Low half first, so 22050, which is 0x5622, is stored as 22 56 00 00.
void put32(std::vector<uint8_t>& bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Copies exactly four characters without a terminator, so a shorter tag must be padded with
// spaces, as in "fmt ".
void putTag(std::vector<uint8_t>& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// Builds a 44-byte header followed by the samples. Two bytes per sample keep the data chunk even,
// so it needs no padding byte.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& pcm) {
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> bytes;
    putTag(bytes, "RIFF");
    // Counts what follows this field: 36 more header bytes plus the data. 5292 samples make 10584
    // data bytes, a value of 10620 here and a file of 10628 bytes.
    put32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1); // integer PCM
    put16(bytes, 1); // mono
    put32(bytes, kSoundRate);
    // Bytes per second, then bytes per sample frame and bits per sample. The three depend on one
    // another and on the mono format, so they have to change together.
    put32(bytes, kSoundRate * 2);
    put16(bytes, 2);
    put16(bytes, 16);
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    for (int16_t sample : pcm) {
        // The cast keeps the two's complement bits, so -2 is stored as FE FF.
        put16(bytes, static_cast<uint16_t>(sample));
    }
    return bytes;
}

// ------------------------------------------------------------------------------------------------ the sounds

std::vector<int16_t> coin() {
    // The first note's release ends at 0.06 s, just where the second note begins, and the second
    // ends at 0.06 + 0.16 + 0.02 = 0.24 s, the full length of the track.
    Track t(0.24);
    addNote(t, {.start = 0.0,
                .duration = 0.05,
                .frequency = midiFrequency(83),
                .wave = Wave::Square,
                .amplitude = 0.5,
                .release = 0.01});
    addNote(t, {.start = 0.06,
                .duration = 0.16,
                .frequency = midiFrequency(88),
                .wave = Wave::Square,
                .amplitude = 0.5,
                .decay = 0.07,
                .release = 0.02});
    return finish(t, 0.6);
}

// A saw falling from 1100 to 170 Hz carries the sound, while the noise, gone after 0.07 s, adds a
// sharp onset that dulls as its cutoff drops.
std::vector<int16_t> shot() {
    Track t(0.32);
    addNote(t, {.duration = 0.26,
                .frequency = 1100.0,
                .endFrequency = 170.0,
                .wave = Wave::Saw,
                .amplitude = 0.6,
                .attack = 0.003,
                .decay = 0.09,
                .release = 0.04});
    addNoise(t, {.duration = 0.06,
                 .amplitude = 0.5,
                 .decay = 0.03,
                 .cutoff = 7000.0,
                 .endCutoff = 1500.0,
                 .seed = 7});
    return finish(t, 0.65);
}

// Noise gives the impact and a falling triangle the body. The noise is over at 0.13 s, the tone at
// 0.25 s.
std::vector<int16_t> ghostHit() {
    Track t(0.28);
    addNoise(t, {.duration = 0.12,
                 .amplitude = 0.8,
                 .decay = 0.035,
                 .cutoff = 3500.0,
                 .endCutoff = 600.0,
                 .seed = 21});
    addNote(t, {.duration = 0.2,
                .frequency = 240.0,
                .endFrequency = 80.0,
                .wave = Wave::Triangle,
                .amplitude = 0.7,
                .attack = 0.002,
                .decay = 0.07,
                .release = 0.05});
    return finish(t, 0.7);
}

// The vibrato swings the falling pitch by 6 percent, about a semitone, to either side nine times a
// second.
std::vector<int16_t> ghostHome() {
    Track t(0.85);
    addNote(t, {.duration = 0.72,
                .frequency = 760.0,
                .endFrequency = 130.0,
                .wave = Wave::Square,
                .amplitude = 0.5,
                .attack = 0.01,
                .decay = 0.6,
                .release = 0.1,
                .vibratoRate = 9.0,
                .vibratoDepth = 0.06});
    return finish(t, 0.6);
}

// The first two notes last 0.19 s and so end before the next begins 0.2 s after them. The last one
// bends down by about a semitone and would run to 1.1 s; Track::add cuts it at 1.05 s and the
// closing fade in finish smooths the cut.
std::vector<int16_t> lifeLost() {
    Track t(1.05);
    const int notes[3] = {67, 64, 60}; // G4, E4, C4
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        addNote(t, {.start = 0.2 * i,
                    .duration = last ? 0.5 : 0.17,
                    .frequency = midiFrequency(notes[i]),
                    .endFrequency = last ? midiFrequency(notes[i]) * 0.94 : 0.0,
                    .wave = Wave::Square,
                    .amplitude = 0.45,
                    .decay = last ? 0.45 : 0.0,
                    .release = last ? 0.2 : 0.02,
                    .vibratoRate = last ? 6.0 : 0.0,
                    .vibratoDepth = last ? 0.015 : 0.0});
    }
    // Enters together with the last note, at 0.2 * 2 = 0.4 s, and drops one octave below it.
    addNote(t, {.start = 0.4,
                .duration = 0.25,
                .frequency = 110.0,
                .endFrequency = 55.0,
                .wave = Wave::Sine,
                .amplitude = 0.5,
                .decay = 0.15,
                .release = 0.1});
    return finish(t, 0.65);
}

// The second tone lies an octave higher, quieter and faster to decay, so it colours just the
// onset.
std::vector<int16_t> countdownTick() {
    Track t(0.12);
    addNote(t, {.duration = 0.08,
                .frequency = 880.0,
                .wave = Wave::Sine,
                .amplitude = 0.6,
                .attack = 0.002,
                .decay = 0.03,
                .release = 0.02});
    addNote(t, {.duration = 0.05,
                .frequency = 1760.0,
                .wave = Wave::Sine,
                .amplitude = 0.15,
                .attack = 0.002,
                .decay = 0.015,
                .release = 0.02});
    return finish(t, 0.5);
}

// Two tones an octave apart. With no decay set they hold their level until the release, unlike the
// tick, which dies away at once.
std::vector<int16_t> countdownGo() {
    Track t(0.5);
    addNote(t, {.duration = 0.32,
                .frequency = 1318.5,
                .wave = Wave::Square,
                .amplitude = 0.35,
                .attack = 0.003,
                .release = 0.14});
    addNote(t, {.duration = 0.32,
                .frequency = 659.25,
                .wave = Wave::Sine,
                .amplitude = 0.35,
                .attack = 0.003,
                .release = 0.14});
    return finish(t, 0.55);
}

// Both layers share their timing, glide ratio and vibrato, so they stay exactly an octave apart
// all the way up. A change to one of them has to be made to the other as well.
std::vector<int16_t> ghostRelease() {
    Track t(0.75);
    addNote(t, {.duration = 0.55,
                .frequency = 190.0,
                .endFrequency = 620.0,
                .wave = Wave::Sine,
                .amplitude = 0.6,
                .attack = 0.12,
                .release = 0.15,
                .vibratoRate = 6.5,
                .vibratoDepth = 0.08});
    addNote(t, {.duration = 0.55,
                .frequency = 380.0,
                .endFrequency = 1240.0,
                .wave = Wave::Triangle,
                .amplitude = 0.2,
                .attack = 0.12,
                .release = 0.15,
                .vibratoRate = 6.5,
                .vibratoDepth = 0.08});
    return finish(t, 0.55);
}

// The arpeggio notes start 0.12 s apart and last 0.13 s, so they overlap slightly. The fourth ends
// at 0.49 s, just ahead of the chord at 0.5 s.
std::vector<int16_t> winJingle() {
    Track t(1.6);
    const int arpeggio[4] = {72, 76, 79, 84}; // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        addNote(t, {.start = 0.12 * i,
                    .duration = 0.1,
                    .frequency = midiFrequency(arpeggio[i]),
                    .wave = Wave::Square,
                    .amplitude = 0.35,
                    .release = 0.03});
    }
    // The three notes sound at once and add up, hence a lower amplitude than in the arpeggio.
    for (int note : {84, 88, 91}) { // C6 E6 G6
        addNote(t, {.start = 0.5,
                    .duration = 0.55,
                    .frequency = midiFrequency(note),
                    .wave = Wave::Square,
                    .amplitude = 0.22,
                    .decay = 0.6,
                    .release = 0.45,
                    .vibratoRate = 5.5,
                    .vibratoDepth = 0.006});
    }
    addNote(t, {.start = 0.5,
                .duration = 0.55,
                .frequency = midiFrequency(48),
                .wave = Wave::Triangle,
                .amplitude = 0.5,
                .decay = 0.5,
                .release = 0.4});
    return finish(t, 0.65);
}

// Four falling semitones, the last one longer and with vibrato. The bass below starts at 0.78 s,
// which is 0.26 * 3, so it must move if the spacing of the notes does.
std::vector<int16_t> lostJingle() {
    Track t(1.85);
    const int notes[4] = {67, 66, 65, 64}; // G4 F#4 F4 E4
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        addNote(t, {.start = 0.26 * i,
                    .duration = last ? 0.55 : 0.22,
                    .frequency = midiFrequency(notes[i]),
                    .wave = Wave::Triangle,
                    .amplitude = 0.55,
                    .decay = last ? 0.5 : 0.0,
                    .release = last ? 0.25 : 0.03,
                    .vibratoRate = last ? 5.0 : 0.0,
                    .vibratoDepth = last ? 0.02 : 0.0});
    }
    addNote(t, {.start = 0.78,
                .duration = 0.6,
                .frequency = midiFrequency(40),
                .wave = Wave::Saw,
                .amplitude = 0.35,
                .decay = 0.5,
                .release = 0.3});
    return finish(t, 0.65);
}

// A single short blip, given the lowest peak of the set, 0.35.
std::vector<int16_t> menuHover() {
    Track t(0.07);
    addNote(t, {.duration = 0.04,
                .frequency = 1500.0,
                .wave = Wave::Sine,
                .amplitude = 0.5,
                .attack = 0.002,
                .decay = 0.015,
                .release = 0.02});
    return finish(t, 0.35);
}

// Noise of 12 ms plus its release marks the click, and a short falling square gives it a pitch.
std::vector<int16_t> menuClick() {
    Track t(0.12);
    addNoise(t, {.duration = 0.012, .amplitude = 0.6, .decay = 0.004, .cutoff = 6000.0, .seed = 3});
    addNote(t, {.duration = 0.06,
                .frequency = 720.0,
                .endFrequency = 480.0,
                .wave = Wave::Square,
                .amplitude = 0.5,
                .attack = 0.002,
                .decay = 0.025,
                .release = 0.03});
    return finish(t, 0.55);
}

// 80 beats a minute, four bars of A minor, F, C and G: bass on the first and third beat, a slow
// pad and a soft arpeggio in eighths. Tails past the end continue at the start.
std::vector<int16_t> mazeMusic() {
    // Seconds per beat: 60 / 80. Sixteen beats make 12 s, the length that soundSpecs expects for
    // this track.
    constexpr double beat = 0.75;
    Track t(16 * beat, true);
    struct Chord {
        int bass;
        int tones[3];
    };
    // MIDI notes, one chord per bar. The tones are inverted where needed to stay between 53 and
    // 64, so the pad moves in small steps from bar to bar.
    const Chord chords[4] = {{45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    // Indices into Chord::tones, one per eighth note, so the values must stay within 0 to 2.
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = chords[bar];
        const double barStart = bar * 4 * beat;
        for (int b = 0; b < 4; b += 2) {
            // 1.2 s plus 0.3 s of release fill exactly two beats, so a bass note has faded out
            // when the next one starts.
            addNote(t, {.start = barStart + b * beat,
                        .duration = 1.2,
                        .frequency = midiFrequency(chord.bass),
                        .wave = Wave::Triangle,
                        .amplitude = 0.5,
                        .attack = 0.01,
                        .decay = 0.7,
                        .release = 0.3});
        }
        for (int tone : chord.tones) {
            // The pad holds for 2.8 s and fades over 0.9 s, 0.7 s past its bar of 3 s. That equals
            // the attack of the next pad, so the chords cross-fade. In the last bar the tail wraps
            // round into the first bar, which carries the cross-fade over the loop point.
            addNote(t, {.start = barStart,
                        .duration = 4 * beat - 0.2,
                        .frequency = midiFrequency(tone),
                        .wave = Wave::Sine,
                        .amplitude = 0.09,
                        .attack = 0.7,
                        .release = 0.9,
                        .vibratoRate = 4.5,
                        .vibratoDepth = 0.003});
        }
        for (int e = 0; e < 8; ++e) {
            addNote(t, {.start = barStart + e * beat / 2,
                        .duration = 0.12,
                        .frequency = midiFrequency(chord.tones[pattern[e]] + 12),
                        .wave = Wave::Triangle,
                        .amplitude = 0.16,
                        .attack = 0.004,
                        .decay = 0.12,
                        .release = 0.2});
            // Soft ticks on the off-beat eighths. The seed differs for each of them, from 101 to
            // 131, so they do not repeat the same burst.
            if (e % 2 == 1) {
                addNoise(t, {.start = barStart + e * beat / 2,
                             .duration = 0.02,
                             .amplitude = 0.05,
                             .decay = 0.015,
                             .release = 0.03,
                             .cutoff = 9000.0,
                             .seed = static_cast<uint32_t>(100 + bar * 8 + e)});
            }
        }
    }
    return finish(t, 0.45);
}

// Ties an output path, relative to the asset root, to its recipe and to what checkSounds should
// find. The length and the loop flag repeat what the recipe passes to its Track.
struct SoundSpec {
    const char* path;
    std::function<std::vector<int16_t>()> make;
    double seconds; // length
    bool loop;
};

const std::vector<SoundSpec>& soundSpecs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Its order is the order of the generated files and of the check results.
    static const std::vector<SoundSpec> specs = {
        {"game/sounds/coin.wav", coin, 0.24, false},
        {"game/sounds/shot.wav", shot, 0.32, false},
        {"game/sounds/ghost_hit.wav", ghostHit, 0.28, false},
        {"game/sounds/ghost_home.wav", ghostHome, 0.85, false},
        {"game/sounds/life_lost.wav", lifeLost, 1.05, false},
        {"game/sounds/countdown_tick.wav", countdownTick, 0.12, false},
        {"game/sounds/countdown_go.wav", countdownGo, 0.5, false},
        {"game/sounds/ghost_release.wav", ghostRelease, 0.75, false},
        {"game/sounds/win.wav", winJingle, 1.6, false},
        {"game/sounds/lost.wav", lostJingle, 1.85, false},
        {"game/sounds/menu_hover.wav", menuHover, 0.07, false},
        {"game/sounds/menu_click.wav", menuClick, 0.12, false},
        {"game/sounds/maze_music.wav", mazeMusic, 12.0, true},
    };
    return specs;
}

// ------------------------------------------------------------------------------------------------ reading
// back

struct WavInfo {
    // Whenever readWav returns with this false, `problem` holds the reason.
    bool parsed = false;
    std::string problem;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reverses put16 and put32 by starting at the highest byte: 22 56 gives 0x56, then 0x5622 = 22050.
// Nothing is checked here, so the caller must make sure that the bytes lie within the buffer.
uint32_t get(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | b[at + static_cast<size_t>(i)];
    }
    return value;
}

WavInfo readWav(const std::filesystem::path& path) {
    WavInfo info;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and is reported below as not being a WAVE file.
    // The extra parentheses keep the line from being parsed as a function declaration.
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        info.problem = "not a RIFF WAVE file";
        return info;
    }
    bool haveFormat = false;
    // Walks the chunks by their sizes instead of assuming a 44-byte header, so unknown chunks are
    // skipped. Fewer than 8 bytes left over cannot hold a chunk header and end the walk.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string tag(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const uint32_t size = get(b, at + 4, 4);
        const size_t body = at + 8;
        // The size comes from the file, so it is compared with the buffer before the body is read.
        if (body + size > b.size()) {
            info.problem = "chunk " + tag + " runs past the end";
            return info;
        }
        // The minimum of 16 bytes covers the last field read, at offset 14. Longer format chunks
        // are accepted and their extra bytes ignored.
        if (tag == "fmt " && size >= 16) {
            info.format = static_cast<int>(get(b, body, 2));
            info.channels = static_cast<int>(get(b, body + 2, 2));
            info.rate = static_cast<int>(get(b, body + 4, 4));
            info.bits = static_cast<int>(get(b, body + 14, 2));
            haveFormat = true;
        } else if (tag == "data") {
            // Samples are taken as 16-bit whatever the format says; checkSounds tests the stated
            // bits separately. An odd last byte is left out.
            for (size_t i = 0; i + 1 < size; i += 2) {
                info.samples.push_back(static_cast<int16_t>(get(b, body + i, 2)));
            }
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a size of 5
        // advances by 8 + 5 + 1.
        at = body + size + (size & 1);
    }
    info.parsed = haveFormat && !info.samples.empty();
    if (!info.parsed) {
        info.problem = "no format or no samples";
    }
    return info;
}

// The pattern may use up to two conversions, and they must be for doubles, even where the caller
// passes an int. Text beyond 255 characters is cut off.
std::string describe(const char* pattern, double a, double b = 0.0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

} // namespace

// Synthesises the whole set in memory; writing it is left to the caller.
std::vector<OutputFile> makeSounds() {
    std::vector<OutputFile> files;
    for (const SoundSpec& spec : soundSpecs()) {
        files.push_back({spec.path, encodeWav(spec.make())});
    }
    return files;
}

std::vector<std::pair<bool, std::string>> checkSounds(const std::filesystem::path& root) {
    std::vector<std::pair<bool, std::string>> results;
    auto expect = [&](bool ok, const std::string& what) { results.emplace_back(ok, what); };
    for (const SoundSpec& spec : soundSpecs()) {
        const std::string name = spec.path;
        const WavInfo wav = readWav(root / spec.path);
        // One failure stands for the file and the other checks are skipped. Past this point there
        // is at least one sample, which front, back and the division for the RMS need.
        if (!wav.parsed) {
            expect(false, name + " reads back: " + wav.problem);
            continue;
        }
        expect(wav.format == 1 && wav.channels == 1 && wav.rate == kSoundRate && wav.bits == 16,
               name + " is 16-bit mono PCM at 22050 Hz");
        const double seconds = static_cast<double>(wav.samples.size()) / kSoundRate;
        // The tolerance of 0.01 s is about 220 samples, far more than the rounding in Track can
        // cause.
        expect(std::abs(seconds - spec.seconds) < 0.01, name + describe(" lasts %.3f s", seconds));
        int peak = 0;
        double sumSquares = 0.0;
        // Largest step between neighbouring samples, kept as the yardstick for the loop's seam.
        int steepest = 0;
        for (size_t i = 0; i < wav.samples.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(wav.samples[i])));
            sumSquares += static_cast<double>(wav.samples[i]) * wav.samples[i];
            if (i > 0) {
                steepest = std::max(steepest, std::abs(wav.samples[i] - wav.samples[i - 1]));
            }
        }
        const double peakLevel = peak / 32767.0;
        const double rms = std::sqrt(sumSquares / static_cast<double>(wav.samples.size())) / 32767.0;
        expect(peakLevel > 0.2 && peakLevel < 0.9,
               name + describe(" peaks at %.2f of full scale (no clipping, audible)", peakLevel));
        if (spec.loop) {
            // On repeat the last sample is followed by the first. If that step is no larger than
            // one already found inside the music, it does not stand out as a click.
            const int seam = std::abs(wav.samples.back() - wav.samples.front());
            expect(seam <= steepest,
                   name +
                       describe(" loops without a seam (step %.0f, steepest inside %.0f)", seam, steepest));
            expect(rms < 0.15, name + describe(" is quiet (RMS %.3f of full scale)", rms));
        } else {
            // 32 is about 0.1 percent of full scale. Files from finish have exactly 0 at both
            // ends, so this leaves a little slack.
            const int ends = std::max(std::abs(static_cast<int>(wav.samples.front())),
                                      std::abs(static_cast<int>(wav.samples.back())));
            expect(ends <= 32, name + describe(" starts and ends at silence (%.0f)", ends));
        }
    }
    return results;
}

} // namespace AssetGen
