// One decoded sound file: 16-bit samples, mono or stereo, kept in memory and uploaded to the
// open audio device on first play. Sound buffers are cached by the ResourceManager under their
// full relative path ("assets/game/sounds/coin.wav") and live until process exit, so pointers to
// them stay valid for the rest of the run. A file that cannot be read gives an empty buffer (one
// error line naming the file), which plays nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ResourceManager.h"

namespace OrbEngine {

class SoundBuffer {
public:
    // Interleaved samples (left, right, left, ... for stereo).
    SoundBuffer(std::string path, std::vector<int16_t> samples, uint32_t channels, uint32_t sampleRate);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Decodes a WAV or Ogg Vorbis file (anything libsndfile reads) with one or two channels, at
    // 1000 to 192000 frames a second and at most 2^25 samples (33554432: 6 min 20 s of 44.1 kHz
    // stereo, 12 min 40 s of mono). On failure logs "Sound file <path> ...: <reason>" and returns
    // an empty buffer.
    static std::unique_ptr<SoundBuffer> load(const std::string& path);

    // True for the buffer of a file that did not load: it plays nothing.
    bool empty() const { return samples.empty(); }
    // Sample frames (one sample per channel each).
    uint64_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    float duration() const; // seconds

    // The device's buffer holding these samples, uploaded on the first call after the device
    // opened; 0 when the buffer is empty or no device is open.
    uint32_t deviceBuffer();

    std::string path; // for messages
    std::vector<int16_t> samples;
    uint32_t channels = 0;
    uint32_t sampleRate = 0; // frames per second

private:
    uint32_t buffer = 0;
    uint32_t bufferGeneration = 0; // the device opening the buffer belongs to
};

// Cache loader: the key is the file's full relative path.
template <>
std::unique_ptr<SoundBuffer> loadResource<SoundBuffer>(const std::string& key);

} // namespace OrbEngine
