// The real output path, without a sound card: OpenAL Soft's file writer mixes everything played into
// a WAV file in real time (stereo, 44.1 kHz, 32-bit float), which the tests read back. OpenAL reads
// its configuration once per process, so each test process names its own file (by process id) before
// the first device opens; every opening rewrites the file from its start, which is the moment the
// device opened. Each test plays for a fraction of a second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/app/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/platform/Process.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/WavFile.h"

using namespace OrbEngine;
using OrbTest::entityXml;
using OrbTest::sceneXml;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double ToneAmplitude = 0.25; // of full scale; far from the output limiter
constexpr double Silence = 0.002;      // RMS below this is silence
constexpr double Audible = 0.02;       // RMS above this is the tone

std::filesystem::path outputFolder() {
    return std::filesystem::temp_directory_path() /
           ("orb-audio-output-" + std::to_string(Process::currentId()));
}

class AudioOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::filesystem::create_directories(outputFolder());
        const auto config = outputFolder() / "alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers = wave\n[wave]\nfile = "
                              << (outputFolder() / "out.wav").string() << "\n";
        // The test environment selects the null output; this process writes a file instead.
        Process::unsetEnvironment("ALSOFT_DRIVERS");
        Process::setEnvironment("ALSOFT_CONF", config.string());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(outputFolder(), ignored);
    }

    void SetUp() override {
        auto& resources = *EngineContext::get().resourceManager;
        for (const auto& [name, frequency, seconds] : tones) {
            if (!resources.has<SoundBuffer>(name))
                resources.add<SoundBuffer>(
                    name, std::make_unique<SoundBuffer>(
                              name, OrbTest::sineTone(frequency, seconds, ToneAmplitude), 1, 44100));
        }
    }
    void TearDown() override { audio().close(); }

    AudioDevice& audio() { return *EngineContext::get().audio; }

    void open(float masterVolume = 1.0f) {
        ASSERT_TRUE(audio().open({.enabled = true, .masterVolume = masterVolume}));
        opened = Clock::now();
    }
    double now() const { return std::chrono::duration<double>(Clock::now() - opened).count(); }
    void waitUntil(double seconds) const {
        std::this_thread::sleep_until(
            opened + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    }
    OrbTest::WavData closeAndRead() {
        audio().close();
        auto wav = OrbTest::readWav((outputFolder() / "out.wav").string());
        EXPECT_TRUE(wav.has_value());
        if (!wav || wav->channels.size() != 2)
            return OrbTest::WavData{44100, {{}, {}}};
        return *wav;
    }

    // The first 5 ms window from `from` on whose RMS (either channel) passes Audible; -1 if none.
    static double onset(const OrbTest::WavData& wav, double from = 0.0) {
        for (double t = from; t < wav.seconds(); t += 0.005)
            if (wav.rms(0, t, 0.005) > Audible || wav.rms(1, t, 0.005) > Audible)
                return t;
        return -1.0;
    }
    // The first 5 ms window after `from` in which both channels are silent; -1 if none.
    static double silenceAfter(const OrbTest::WavData& wav, double from) {
        for (double t = from; t < wav.seconds(); t += 0.005)
            if (wav.rms(0, t, 0.005) < Silence && wav.rms(1, t, 0.005) < Silence)
                return t;
        return -1.0;
    }
    // Seconds of windows with sound from `from` on (both channels).
    static double soundingTime(const OrbTest::WavData& wav, double from = 0.0) {
        double total = 0.0;
        for (double t = from; t < wav.seconds(); t += 0.005)
            if (wav.rms(0, t, 0.005) > Audible || wav.rms(1, t, 0.005) > Audible)
                total += 0.005;
        return total;
    }

    Clock::time_point opened;
    struct Tone {
        const char* name;
        double frequency;
        double seconds;
    };
    static constexpr Tone tones[] = {
        {"assets/game/test/a440.wav", 440.0, 0.2},
        {"assets/game/test/a220_loop.wav", 220.0, 1.0},
        {"assets/game/test/e660_loop.wav", 660.0, 1.0},
        {"assets/game/test/a880.wav", 880.0, 0.08},
    };
};

const std::string Camera = entityXml(R"(id="camera")", R"(<CameraComponent primary="true"/>)");
// A scene whose music (a looping 220 Hz tone) plays from its first update.
const std::string MusicScene =
    sceneXml(Camera + entityXml(R"(id="music")",
                                R"(<AudioSourceComponent asset-file="test/a220_loop.wav" loop="true"/>)"));

TEST_F(AudioOutput, SceneSoundIsHeardWhenItsSceneFirstUpdates) {
    auto scene = OrbTest::sceneFromXml(sceneXml(
        Camera + entityXml(R"(id="tone")", R"(<AudioSourceComponent asset-file="test/a440.wav"/>)")));
    open();
    waitUntil(0.25);
    const double played = now();
    scene->update(Timestep(0.0f));
    waitUntil(played + 0.4);
    const OrbTest::WavData wav = closeAndRead();

    const double start = onset(wav);
    // The writer mixes in blocks of about 20 ms and catches up after a stall, so the tone lands
    // within a few blocks of the moment it was started.
    EXPECT_GT(start, played - 0.1);
    EXPECT_LT(start, played + 0.15);
    EXPECT_LT(wav.rms(0, 0.0, start), Silence);
    EXPECT_NEAR(soundingTime(wav), 0.2, 0.03);
    EXPECT_NEAR(wav.frequency(0, start + 0.02, 0.15), 440.0, 5.0);
    // Unpositioned: the same in both ears.
    const double left = wav.rms(0, start + 0.02, 0.15), right = wav.rms(1, start + 0.02, 0.15);
    EXPECT_NEAR(left, right, 0.05 * left);
    RecordProperty("onset_after_play_ms", std::to_string(static_cast<int>((start - played) * 1000)));
    RecordProperty("rms_left_right", std::to_string(left) + " " + std::to_string(right));
}

TEST_F(AudioOutput, SpatialSourceOnTheLeftIsLouderInTheLeftEar) {
    // The camera looks down -z: -x is its left. Within min-distance both play at full volume.
    auto scene = OrbTest::sceneFromXml(sceneXml(
        Camera +
        R"(<Entity id="left"><Components><TransformComponent position="-3 0 0" rotation="0 0 0" scale="1 1 1"/>
           <AudioSourceComponent asset-file="test/a440.wav" spatial="true" autoplay="false" min-distance="5"/></Components></Entity>
           <Entity id="right"><Components><TransformComponent position="3 0 0" rotation="0 0 0" scale="1 1 1"/>
           <AudioSourceComponent asset-file="test/a440.wav" spatial="true" autoplay="false" min-distance="5"/></Components></Entity>)"));
    open();
    scene->update(Timestep(0.0f));
    waitUntil(0.1);
    scene->get<AudioSourceComponent>(scene->findEntity("left")).play();
    waitUntil(0.5);
    scene->get<AudioSourceComponent>(scene->findEntity("right")).play();
    waitUntil(0.9);
    const OrbTest::WavData wav = closeAndRead();

    const double first = onset(wav);
    const double second = onset(wav, first + 0.3);
    ASSERT_GE(first, 0.0);
    ASSERT_GE(second, 0.0);
    const double leftOfFirst = wav.rms(0, first + 0.02, 0.15), rightOfFirst = wav.rms(1, first + 0.02, 0.15);
    const double leftOfSecond = wav.rms(0, second + 0.02, 0.15),
                 rightOfSecond = wav.rms(1, second + 0.02, 0.15);
    EXPECT_GT(leftOfFirst, Audible);
    EXPECT_LT(rightOfFirst, 0.1 * leftOfFirst);
    EXPECT_GT(rightOfSecond, Audible);
    EXPECT_LT(leftOfSecond, 0.1 * rightOfSecond);
    RecordProperty("left_source_rms_left_right",
                   std::to_string(leftOfFirst) + " " + std::to_string(rightOfFirst));
    RecordProperty("right_source_rms_left_right",
                   std::to_string(leftOfSecond) + " " + std::to_string(rightOfSecond));
}

TEST_F(AudioOutput, TheListenerFollowsTheCameraAndSourcesFollowTheirEntities) {
    // The camera stands at x = 10 turned to look down +z, so +x is its left. The source starts 3
    // units to that side and is moved to the other side while it plays.
    auto scene = OrbTest::sceneFromXml(sceneXml(
        R"(<Entity id="camera"><Components><TransformComponent position="10 0 0" rotation="0 180 0" scale="1 1 1"/>
           <CameraComponent primary="true"/></Components></Entity>
           <Entity id="source"><Components><TransformComponent position="13 0 0" rotation="0 0 0" scale="1 1 1"/>
           <AudioSourceComponent asset-file="test/a220_loop.wav" loop="true" spatial="true" min-distance="5"/></Components></Entity>)"));
    open();
    scene->update(Timestep(0.0f));
    const double started = now();
    waitUntil(0.35);
    scene->get<TransformComponent>(scene->findEntity("source")).setPosition({7.0f, 0.0f, 0.0f});
    scene->update(Timestep(0.0f));
    const double moved = now();
    waitUntil(0.7);
    const OrbTest::WavData wav = closeAndRead();

    const double before = onset(wav) + 0.03, after = moved + 0.15;
    ASSERT_GE(before, 0.0);
    ASSERT_LT(before, started + 0.15);
    EXPECT_GT(wav.rms(0, before, 0.1), Audible);
    EXPECT_LT(wav.rms(1, before, 0.1), 0.1 * wav.rms(0, before, 0.1));
    EXPECT_GT(wav.rms(1, after, 0.1), Audible);
    EXPECT_LT(wav.rms(0, after, 0.1), 0.1 * wav.rms(1, after, 0.1));
}

TEST_F(AudioOutput, DistanceFadesASpatialSound) {
    // min-distance 2, max-distance 12: at 7 units in front the gain is one half, at 12 nothing.
    auto scene = OrbTest::sceneFromXml(sceneXml(
        Camera +
        R"(<Entity id="near"><Components><TransformComponent position="0 0 -1" rotation="0 0 0" scale="1 1 1"/>
           <AudioSourceComponent asset-file="test/a440.wav" spatial="true" autoplay="false" min-distance="2" max-distance="12"/></Components></Entity>
           <Entity id="mid"><Components><TransformComponent position="0 0 -7" rotation="0 0 0" scale="1 1 1"/>
           <AudioSourceComponent asset-file="test/a440.wav" spatial="true" autoplay="false" min-distance="2" max-distance="12"/></Components></Entity>
           <Entity id="far"><Components><TransformComponent position="0 0 -13" rotation="0 0 0" scale="1 1 1"/>
           <AudioSourceComponent asset-file="test/a440.wav" spatial="true" autoplay="false" min-distance="2" max-distance="12"/></Components></Entity>)"));
    open();
    scene->update(Timestep(0.0f));
    waitUntil(0.1);
    scene->get<AudioSourceComponent>(scene->findEntity("near")).play();
    waitUntil(0.45);
    scene->get<AudioSourceComponent>(scene->findEntity("mid")).play();
    waitUntil(0.85);
    scene->get<AudioSourceComponent>(scene->findEntity("far")).play();
    waitUntil(1.2);
    const OrbTest::WavData wav = closeAndRead();

    const double first = onset(wav);
    ASSERT_GE(first, 0.0);
    const double near = wav.rms(0, first + 0.02, 0.15);
    // The mid source may be too quiet for onset(): take the loudest window where it was started.
    double mid = 0.0;
    for (double t = first + 0.25; t < first + 0.55; t += 0.01)
        mid = std::max(mid, wav.rms(0, t, 0.1));
    EXPECT_NEAR(mid / near, 0.5, 0.05);
    EXPECT_LT(wav.rms(0, first + 0.7, wav.seconds()), Silence);
    RecordProperty("near_mid_rms", std::to_string(near) + " " + std::to_string(mid));
}

TEST_F(AudioOutput, MasterVolumeOfHalfHalvesTheAmplitude) {
    open(1.0f);
    waitUntil(0.1);
    ASSERT_TRUE(audio().playSound("test/a440.wav"));
    waitUntil(0.45);
    audio().setMasterVolume(0.5f);
    ASSERT_TRUE(audio().playSound("test/a440.wav"));
    waitUntil(0.8);
    const OrbTest::WavData wav = closeAndRead();

    const double first = onset(wav);
    ASSERT_GE(first, 0.0);
    const double loud = wav.rms(0, first + 0.02, 0.15);
    // The quieter copy starts about 0.35 s later; find it by its window of highest level.
    double quiet = 0.0;
    for (double t = first + 0.25; t < first + 0.5; t += 0.01)
        quiet = std::max(quiet, wav.rms(0, t, 0.1));
    EXPECT_NEAR(quiet / loud, 0.5, 0.03);
    RecordProperty("rms_master_1_and_half", std::to_string(loud) + " " + std::to_string(quiet));
}

TEST_F(AudioOutput, PauseAllSilencesTheGameButNotTheMenuAndResumeAllContinues) {
    auto scene = OrbTest::sceneFromXml(MusicScene);
    open();
    scene->update(Timestep(0.0f));
    waitUntil(0.3);
    audio().pauseAll();
    waitUntil(0.5);
    ASSERT_TRUE(audio().playSound("test/a880.wav")); // a pause menu's click, 80 ms
    waitUntil(0.7);
    audio().resumeAll();
    waitUntil(1.0);
    const OrbTest::WavData wav = closeAndRead();

    // What the file holds, in order: music, silence, the click alone, silence, music again.
    const double music = onset(wav);
    ASSERT_GE(music, 0.0);
    EXPECT_NEAR(wav.frequency(0, music + 0.02, 0.15), 220.0, 5.0);
    const double pause = silenceAfter(wav, music);
    const double click = onset(wav, pause);
    const double clickEnd = silenceAfter(wav, click);
    const double resumed = onset(wav, clickEnd);
    ASSERT_GT(pause, music);
    ASSERT_GT(click, pause);
    ASSERT_GT(clickEnd, click);
    ASSERT_GT(resumed, clickEnd) << "the music came back";
    EXPECT_GT(click - pause, 0.08) << "silent while paused";
    EXPECT_NEAR(wav.frequency(0, click + 0.01, 0.06), 880.0, 15.0);
    EXPECT_NEAR(clickEnd - click, 0.08, 0.03);
    EXPECT_GT(resumed - clickEnd, 0.05) << "silent again until resumed";
    EXPECT_NEAR(wav.frequency(0, resumed + 0.02, 0.15), 220.0, 5.0);
}

TEST_F(AudioOutput, SceneSwitchStopsTheOldScenesSources) {
    auto& resources = *EngineContext::get().resourceManager;
    resources.add<XMLFile>("assets/game/test/first.xml", XMLFile::fromString(MusicScene));
    resources.add<XMLFile>(
        "assets/game/test/second.xml",
        XMLFile::fromString(sceneXml(
            Camera + entityXml(R"(id="music")",
                               R"(<AudioSourceComponent asset-file="test/e660_loop.wav" loop="true"/>)"))));
    SceneManager& scenes = *EngineContext::get().sceneManager;
    open();
    scenes.loadScene("test/first.xml");
    scenes.applyPendingScene();
    scenes.activeScene->update(Timestep(0.0f));
    waitUntil(0.3);
    // Loaded but pending: the first scene still plays, the second is silent.
    scenes.loadScene("test/second.xml");
    waitUntil(0.6);
    scenes.applyPendingScene();
    scenes.activeScene->update(Timestep(0.0f));
    const double switched = now();
    waitUntil(0.9);
    const OrbTest::WavData wav = closeAndRead();
    scenes.activeScene.reset();

    // The first scene alone, also while the second is pending (two tones would sum: the level would
    // rise and the crossings blur); after the switch the second scene alone, at the same level.
    const double start = onset(wav);
    ASSERT_GE(start, 0.0);
    const double first = wav.rms(0, start + 0.05, 0.15);
    EXPECT_NEAR(wav.frequency(0, start + 0.05, 0.15), 220.0, 3.0);
    EXPECT_NEAR(wav.frequency(0, start + 0.35, 0.15), 220.0, 3.0);
    EXPECT_NEAR(wav.rms(0, start + 0.35, 0.15), first, 0.1 * first);
    EXPECT_NEAR(wav.frequency(0, switched + 0.12, 0.15), 660.0, 8.0);
    EXPECT_NEAR(wav.rms(0, switched + 0.12, 0.15), first, 0.1 * first);
}

TEST_F(AudioOutput, UnreadableSoundPlaysNothing) {
    // A name of its own in every run of the test: the cache remembers a failed file.
    static int run = 0;
    const std::string name = "test/none" + std::to_string(run++) + ".wav";
    OrbTest::LogCapture log;
    auto scene = OrbTest::sceneFromXml(sceneXml(
        Camera + entityXml(R"(id="broken")", "<AudioSourceComponent asset-file=\"" + name + "\"/>")));
    open();
    scene->update(Timestep(0.0f));
    EXPECT_FALSE(audio().playSound(name));
    waitUntil(0.3);
    const OrbTest::WavData wav = closeAndRead();
    EXPECT_GT(wav.seconds(), 0.2);
    EXPECT_LT(wav.rms(0, 0.0, wav.seconds()), Silence);
    EXPECT_LT(wav.rms(1, 0.0, wav.seconds()), Silence);
    EXPECT_EQ(log.count("[error]: Sound file assets/game/" + name + " could not be loaded: no such file"), 1);
}

} // namespace

TEST_F(AudioOutput, StopPausedEndsWhatThePauseHeld) {
    auto scene = OrbTest::sceneFromXml(MusicScene);
    open();
    scene->update(Timestep(0.0f));
    waitUntil(0.3);
    audio().pauseAll();
    audio().stopPaused();
    EXPECT_FALSE(audio().isPaused());
    audio().resumeAll(); // nothing left to resume
    waitUntil(0.8);
    const OrbTest::WavData wav = closeAndRead();

    const double music = onset(wav);
    ASSERT_GE(music, 0.0);
    const double pause = silenceAfter(wav, music);
    ASSERT_GT(pause, music);
    EXPECT_LT(wav.rms(0, pause + 0.01, wav.seconds()), Silence) << "the music stays stopped";
}
