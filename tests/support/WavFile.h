// WAV files for the sound tests, read and written without the engine's decoder: 16-bit integer
// and 32-bit float PCM, plain or in the extensible format (which OpenAL Soft's file writer uses).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrbTest {

struct WavData {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels; // one array per channel, -1 to 1

    double seconds() const;
    // Root mean square of `channel` over [from, from + length) seconds (clipped to the file).
    double rms(int channel, double from, double length) const;
    // The frequency of the signal in that window from its upward zero crossings (Hz).
    double frequency(int channel, double from, double length) const;
};

std::optional<WavData> readWav(const std::string& path);

// The bytes of a 16-bit PCM WAV file with interleaved `samples`.
std::string wavBytes(const std::vector<int16_t>& samples, int channels, int sampleRate);

// A sine tone: `amplitude` of full scale, mono 16-bit samples.
std::vector<int16_t> sineTone(double frequency, double seconds, double amplitude, int sampleRate = 44100);

} // namespace OrbTest
