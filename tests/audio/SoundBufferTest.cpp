/*
 * Checks how sound files are decoded into 16-bit samples and what is left when a file is missing,
 * damaged or of an unsupported kind. The tests write a file into a temporary asset folder, load it
 * by its relative path, and compare the samples or the log. Sound files come from the test support
 * code or from libsndfile itself; faulty ones come from a table of contents and expected messages.
 * The last test goes through the resource manager, to show that a failed load is cached like a
 * good one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <sndfile.h>

#include "engine/audio/SoundBuffer.h"
#include "engine/app/EngineContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"
#include "tests/support/WavFile.h"

using namespace OrbEngine;

namespace {

// A WAV header (16-bit PCM) declaring `declaredBytes` of samples, followed by `presentBytes`.
std::string waveWithDeclaredSize(int channels, uint32_t declaredBytes, std::size_t presentBytes) {
    // A 16-bit sample takes two bytes, so 200 present bytes are 100 samples.
    std::string bytes = OrbTest::wavBytes(std::vector<int16_t>(presentBytes / 2, 1000), channels, 22050);
    // Bytes 40 to 43 of the 44-byte header hold the size of the data chunk, lowest byte first:
    // 2000 is 0x7D0 and is written as D0 07 00 00. The samples behind the header stay as they are,
    // so header and content disagree.
    for (int i = 0; i < 4; ++i)
        bytes[40 + static_cast<std::size_t>(i)] = static_cast<char>((declaredBytes >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(SoundBuffer, DecodesMonoSixteenBitWave) {
    OrbTest::TempAssetDir dir;
    const std::vector<int16_t> tone = OrbTest::sineTone(440.0, 0.1, 0.5, 22050);
    dir.write("assets/game/tone.wav", OrbTest::wavBytes(tone, 1, 22050));
    OrbTest::LogCapture log;
    const auto sound = SoundBuffer::load("assets/game/tone.wav");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(sound->channels, 1u);
    EXPECT_EQ(sound->sampleRate, 22050u);
    // The file is 16-bit already, so the samples must come back exactly, with no rounding allowed
    // for.
    EXPECT_EQ(sound->samples, tone);
    EXPECT_NEAR(sound->duration(), 0.1f, 1e-4f);
}

TEST(SoundBuffer, DecodesStereoFloatWaveToFullRange) {
    OrbTest::TempAssetDir dir;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // sf_open creates no folders, so assets/game has to exist in the temporary tree by now.
    const std::string path = (dir.root() / "assets/game/float.wav").string();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const float frames[4] = {0.5f, -0.5f, 1.0f, -1.0f};
    // The count is in frames, not values: two frames of two channels are the four floats.
    sf_writef_float(file, frames, 2);
    // Closing completes the file, so it has to come before the load.
    sf_close(file);

    const auto sound = SoundBuffer::load("assets/game/float.wav");
    ASSERT_EQ(sound->channels, 2u);
    ASSERT_EQ(sound->samples.size(), 4u);
    // Left and right stay apart, and 1.0 is full scale rather than 1 of 32767.
    EXPECT_NEAR(sound->samples[0], 16384, 2);
    EXPECT_NEAR(sound->samples[1], -16384, 2);
    // 16 bits end at 32767, so 1.0 cannot become 32768; the bound allows for either way of scaling
    // and a rounding step.
    EXPECT_GE(sound->samples[2], 32766);
    EXPECT_LE(sound->samples[3], -32766);
}

// Vorbis is lossy, so the samples cannot be compared one by one. The test measures pitch and
// loudness instead.
TEST(SoundBuffer, DecodesOggVorbis) {
    OrbTest::TempAssetDir dir;
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    const std::string path = (dir.root() / "assets/game/tone.ogg").string();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> tone = OrbTest::sineTone(440.0, 0.5, 0.5, 22050);
    sf_writef_short(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);

    OrbTest::LogCapture log;
    const auto sound = SoundBuffer::load("assets/game/tone.ogg");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(sound->channels, 1u);
    EXPECT_EQ(sound->sampleRate, 22050u);
    EXPECT_NEAR(sound->duration(), 0.5f, 0.01f);
    OrbTest::WavData decoded{22050, {std::vector<float>(sound->samples.begin(), sound->samples.end())}};
    // Brings the 16-bit values back to the range -1 to 1, in which the expected loudness is given.
    for (float& s : decoded.channels[0])
        s /= 32768.0f;
    EXPECT_NEAR(decoded.frequency(0, 0.1, 0.3), 440.0, 5.0);
    // A sine's RMS is its peak divided by the root of 2: 0.5 gives about 0.354. The measured
    // stretch lies inside the half second, away from the ends of the tone.
    EXPECT_NEAR(decoded.rms(0, 0.1, 0.3), 0.5 / std::sqrt(2.0), 0.05);
}

struct BadSoundCase {
    const char* name;
    std::string contents; // written as assets/game/sounds/bad.wav; "-" = no file
    const char* error;    // the error line after "Sound file assets/game/sounds/bad.wav "
    bool playable;        // some samples survive (played after the error)
};

void PrintTo(const BadSoundCase& c, std::ostream* out) {
    *out << c.name;
}

class BadSoundFiles : public ::testing::TestWithParam<BadSoundCase> {};

TEST_P(BadSoundFiles, LogOneLineNamingTheFile) {
    const BadSoundCase& c = GetParam();
    OrbTest::TempAssetDir dir;
    // "-" leaves the file out, while an empty string writes a file of zero bytes; the two have
    // different messages.
    if (c.contents != "-")
        dir.write("assets/game/sounds/bad.wav", c.contents);
    OrbTest::LogCapture log;
    const auto sound = SoundBuffer::load("assets/game/sounds/bad.wav");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], std::string("[error]: Sound file assets/game/sounds/bad.wav ") + c.error);
    EXPECT_EQ(sound->empty(), !c.playable);
    EXPECT_EQ(sound->deviceBuffer(), 0u); // no device in this test
}

// HeaderOnly stops at byte 30, before the data chunk's marker at byte 36. In HugeDeclaredSize,
// 0xFFFFFF00 is 4294967040, which must be reported unsigned while only the 400 bytes present are
// used. The two texts about the format and the marker are libsndfile's own.
const BadSoundCase badSoundCases[] = {
    {"Missing", "-", "could not be loaded: no such file", false},
    {"ZeroLength", "", "could not be loaded: the file is empty", false},
    {"WrongHeader", "this is not a sound file at all, just some words\n",
     "could not be loaded: Format not recognised.", false},
    {"HeaderOnly", OrbTest::wavBytes({}, 1, 22050).substr(0, 30),
     "could not be loaded: Error in WAV file. No 'data' chunk marker.", false},
    {"NoSamples", OrbTest::wavBytes({}, 1, 22050), "could not be loaded: it holds no samples", false},
    {"SixChannels", OrbTest::wavBytes(std::vector<int16_t>(60, 100), 6, 22050),
     "could not be loaded: 6 channels (only mono and stereo are played)", false},
    {"Truncated", waveWithDeclaredSize(1, 2000, 200),
     "is cut short: its header declares 2000 bytes of samples, the file holds 200; playing what there is",
     true},
    {"HugeDeclaredSize", waveWithDeclaredSize(1, 0xFFFFFF00u, 400),
     "is cut short: its header declares 4294967040 bytes of samples, the file holds 400; playing what there "
     "is",
     true},
};

INSTANTIATE_TEST_SUITE_P(Audio, BadSoundFiles, ::testing::ValuesIn(badSoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundBuffer, CacheLoadsOnceAndKeepsAFailure) {
    OrbTest::TempAssetDir dir;
    auto& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    SoundBuffer* first = resources.get<SoundBuffer>("assets/game/sounds/absent.wav");
    SoundBuffer* second = resources.get<SoundBuffer>("assets/game/sounds/absent.wav");
    EXPECT_EQ(first, second);
    // A failed load gives an empty buffer and not a null pointer, and the second request gets that
    // same buffer without reading or logging again.
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(log.count("assets/game/sounds/absent.wav"), 1);
}

} // namespace
