#include "engine/audio/SoundBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <AL/al.h>
#include <sndfile.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace OrbEngine {

namespace {

// Longer files are refused rather than decoded into memory (64 MiB): a sound effect or a music
// loop is seconds long, and a broken header can declare days.
constexpr uint64_t MaxSamples = uint64_t{1} << 25;
constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 192000;

std::unique_ptr<SoundBuffer> failed(const std::string& path, const std::string& reason) {
    ORB_ERROR("Sound file {0} could not be loaded: {1}", path, reason);
    return std::make_unique<SoundBuffer>(path, std::vector<int16_t>{}, 0, 0);
}

struct DataChunk {
    uint64_t declared = 0; // bytes the header promises
    uint64_t present = 0;  // bytes the file holds after the chunk header
};

// The sample chunk of a RIFF WAVE file as its header declares it, for files that end early. The
// decoder quietly plays what there is; a file that promises more is reported.
std::optional<DataChunk> waveDataChunk(const std::string& path, uint64_t fileSize) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 12> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()) ||
        std::string(head.begin(), head.begin() + 4) != "RIFF" ||
        std::string(head.begin() + 8, head.end()) != "WAVE")
        return std::nullopt;
    uint64_t at = 12;
    std::array<unsigned char, 8> chunk{};
    while (at + 8 <= fileSize && in.seekg(static_cast<std::streamoff>(at)) &&
           in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) {
        const uint64_t size = uint64_t{chunk[4]} | uint64_t{chunk[5]} << 8 | uint64_t{chunk[6]} << 16 |
                              uint64_t{chunk[7]} << 24;
        if (std::string(chunk.begin(), chunk.begin() + 4) == "data")
            return DataChunk{size, fileSize - (at + 8)};
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

SoundBuffer::SoundBuffer(std::string path, std::vector<int16_t> samples, uint32_t channels,
                         uint32_t sampleRate)
    : path(std::move(path)), samples(std::move(samples)), channels(channels), sampleRate(sampleRate) {}

SoundBuffer::~SoundBuffer() {
    if (buffer != 0 && bufferGeneration == AudioDevice::currentGeneration())
        alDeleteBuffers(1, &buffer);
}

float SoundBuffer::duration() const {
    return sampleRate == 0 ? 0.0f : static_cast<float>(frames()) / static_cast<float>(sampleRate);
}

std::unique_ptr<SoundBuffer> SoundBuffer::load(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return failed(path, "no such file");
    if (std::filesystem::file_size(path, error) == 0)
        return failed(path, "the file is empty");

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
        return failed(path, sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2)
        return failed(path, std::to_string(info.channels) + " channels (only mono and stereo are played)");
    if (info.samplerate < MinSampleRate || info.samplerate > MaxSampleRate)
        return failed(path, "sample rate " + std::to_string(info.samplerate) + " Hz");
    // Read as floats of -1 to 1 whatever the file holds (integer data is scaled by the decoder, float
    // data comes as it is) and converted here, so that every format reaches the same 16-bit range.
    const auto channels = static_cast<uint32_t>(info.channels);
    std::vector<int16_t> samples;
    constexpr sf_count_t ChunkFrames = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames) * channels);
    uint64_t frames = 0;
    for (;;) {
        const sf_count_t read = sf_readf_float(file.get(), chunk.data(), ChunkFrames);
        if (read <= 0)
            break;
        frames += static_cast<uint64_t>(read);
        if (frames * channels > MaxSamples)
            return failed(path, "longer than " + std::to_string(MaxSamples) + " samples");
        for (std::size_t i = 0; i < static_cast<std::size_t>(read) * channels; ++i) {
            // The decoder scales 16-bit data by 1/32768: the inverse gives those samples back exactly.
            const float value = std::isfinite(chunk[i]) ? std::round(chunk[i] * 32768.0f) : 0.0f;
            samples.push_back(static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f)));
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return failed(path, sf_strerror(file.get()));
    if (frames == 0)
        return failed(path, "it holds no samples");
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (const auto data = waveDataChunk(path, fileSize); data && data->declared > data->present)
        ORB_ERROR(
            "Sound file {0} is cut short: its header declares {1} bytes of samples, the file holds {2}; "
            "playing what there is",
            path, data->declared, data->present);
    return std::make_unique<SoundBuffer>(path, std::move(samples), channels,
                                         static_cast<uint32_t>(info.samplerate));
}

uint32_t SoundBuffer::deviceBuffer() {
    const uint32_t generation = AudioDevice::currentGeneration();
    if (empty() || generation == 0)
        return 0;
    if (buffer != 0 && bufferGeneration == generation)
        return buffer;
    // A buffer of an earlier opening went with that device.
    buffer = 0;
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alBufferData(name, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), static_cast<ALsizei>(sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        ORB_ERROR("Sound file {0}: the audio device refused its samples", path);
        alDeleteBuffers(1, &name);
        return 0;
    }
    buffer = name;
    bufferGeneration = generation;
    return buffer;
}

template <>
std::unique_ptr<SoundBuffer> loadResource<SoundBuffer>(const std::string& key) {
    return SoundBuffer::load(key);
}

} // namespace OrbEngine
