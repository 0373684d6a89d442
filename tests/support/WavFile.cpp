/*
 * Reads WAV files into one float vector per channel, measures the sound in them, and builds WAV
 * bytes and test tones. readWav walks the file's chunks and fills WavData, whose rms and frequency
 * both work on a slice picked by window. In the other direction, sineTone makes samples that
 * wavBytes can wrap in a header. Numbers are put together and split byte by byte, so the host's
 * byte order does not matter.
 */
#include "tests/support/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace OrbTest {

namespace {

// Goes from the last byte down, so the bytes 44 AC 00 00 give 0xAC44, or 44100. The cast to
// uint8_t stops a negative char from spreading its sign bits. The caller makes sure the bytes lie
// within b.
uint32_t le(const std::string& b, std::size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return value;
}

void put(std::string& b, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::pair<std::size_t, std::size_t> window(const WavData& wav, int channel, double from, double length) {
    const std::size_t size = wav.channels[static_cast<std::size_t>(channel)].size();
    const auto begin = std::min(size, static_cast<std::size_t>(std::max(0.0, from) * wav.sampleRate));
    const auto end = std::min(size, static_cast<std::size_t>(std::max(0.0, from + length) * wav.sampleRate));
    return {begin, std::max(begin, end)};
}

} // namespace

double WavData::seconds() const {
    return channels.empty() || sampleRate == 0 ? 0.0 : static_cast<double>(channels[0].size()) / sampleRate;
}

double WavData::rms(int channel, double from, double length) const {
    const auto [begin, end] = window(*this, channel, from, length);
    if (end == begin)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(channels[static_cast<std::size_t>(channel)][i]) *
               channels[static_cast<std::size_t>(channel)][i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// Counts upward zero crossings and divides the whole periods between the first and last by their
// span, so partial periods at the edges do not distort the result. Crossings at samples 100, 200
// and 300 at 8000 Hz give 2 * 8000 / 200 = 80 Hz. Fewer than two crossings hold no full period and
// give 0.
double WavData::frequency(int channel, double from, double length) const {
    const auto [begin, end] = window(*this, channel, from, length);
    const std::vector<float>& s = channels[static_cast<std::size_t>(channel)];
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        // Zero counts as the upper side, so a rise that lands exactly on zero is counted once.
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return static_cast<double>(crossings - 1) * sampleRate / static_cast<double>(last - first);
}

std::optional<WavData> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and is turned away here too.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    int format = 0, channelCount = 0, bits = 0;
    WavData wav;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string tag = b.substr(at, 4);
        std::size_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // A writer that never finished leaves the data size unset: take what is there.
        if (tag == "data" && (size == 0 || body + size > b.size()))
            size = b.size() - body;
        // Apart from data, a chunk that runs past the end of the file makes the whole file
        // unreadable.
        if (body + size > b.size())
            return std::nullopt;
        if (tag == "fmt " && size >= 16) {
            format = static_cast<int>(le(b, body, 2));
            channelCount = static_cast<int>(le(b, body + 2, 2));
            wav.sampleRate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
            if (format == 0xFFFE && size >= 26)
                format = static_cast<int>(le(b, body + 24, 2)); // the sub-format's first two bytes
        } else if (tag == "data") {
            // Also rejects a data chunk that comes before the format chunk, as channelCount is
            // then still 0.
            if (channelCount < 1 || !((format == 1 && bits == 16) || (format == 3 && bits == 32)))
                return std::nullopt;
            const std::size_t frameBytes = static_cast<std::size_t>(channelCount) * (bits / 8);
            // A partial last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give
            // 2 frames.
            const std::size_t frames = size / frameBytes;
            wav.channels.assign(static_cast<std::size_t>(channelCount), std::vector<float>(frames));
            for (std::size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < channelCount; ++c) {
                    const std::size_t at2 = body + f * frameBytes + static_cast<std::size_t>(c) * (bits / 8);
                    float value = 0.0f;
                    if (bits == 16) {
                        // The cast to int16_t restores the sign, and dividing by 32768 maps -32768
                        // to exactly -1, with 32767 just under 1.
                        value = static_cast<float>(static_cast<int16_t>(le(b, at2, 2))) / 32768.0f;
                    } else {
                        const uint32_t raw = le(b, at2, 4);
                        std::memcpy(&value, &raw, sizeof value);
                    }
                    wav.channels[static_cast<std::size_t>(c)][f] = value;
                }
            }
            return wav;
        }
        // Chunks start at even offsets and the stored size leaves out the padding byte, so a
        // 5-byte body at 20 is followed by a chunk at 26.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// Samples are interleaved by channel. The RIFF size covers what follows its own 8 bytes, 36 of
// header plus the data: 100 stereo frames are 400 data bytes, so it holds 436.
std::string wavBytes(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string b = "RIFF";
    put(b, 36 + dataBytes, 4);
    b += "WAVEfmt ";
    put(b, 16, 4);
    put(b, 1, 2);
    put(b, static_cast<uint32_t>(channels), 2);
    put(b, static_cast<uint32_t>(sampleRate), 4);
    put(b, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    put(b, static_cast<uint32_t>(channels * 2), 2);
    put(b, 16, 2);
    b += "data";
    put(b, dataBytes, 4);
    for (int16_t s : samples)
        put(b, static_cast<uint16_t>(s), 2);
    return b;
}

// Makes one channel, with the sample count rounded down. An amplitude of at most 1 keeps values
// within int16_t: 1000 Hz at 8000 samples a second peaks at sample 2 with 32767.
std::vector<int16_t> sineTone(double frequency, double seconds, double amplitude, int sampleRate) {
    std::vector<int16_t> samples(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 *
                        std::sin(2.0 * 3.14159265358979 * frequency * static_cast<double>(i) / sampleRate)));
    return samples;
}

} // namespace OrbTest
