// No audio output at all: this program runs with an output driver that does not exist, so no
// device can be opened. The engine logs one line and everything stays silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/app/EngineContext.h"
#include "engine/scene/Components.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Process.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempAssetDir.h"
#include "tests/support/WavFile.h"

using namespace OrbEngine;

namespace {

constexpr const char* NoDeviceLine = "No audio device could be opened: the game runs silent";

TEST(AudioWithoutDevice, OpeningLogsOneErrorAndEverythingStaysSilent) {
    OrbTest::TempAssetDir dir;
    dir.write("assets/game/sounds/tone.wav", OrbTest::wavBytes(OrbTest::sineTone(440.0, 0.2, 0.3), 1, 44100));
    AudioDevice& audio = *EngineContext::get().audio;
    OrbTest::LogCapture log;
    EXPECT_FALSE(audio.open({}));
    EXPECT_FALSE(audio.isOpen());
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("[error]: ") + NoDeviceLine});

    auto scene = OrbTest::sceneFromXml(OrbTest::sceneXml(
        OrbTest::entityXml(R"(id="camera")", R"(<CameraComponent primary="true"/>)") +
        OrbTest::entityXml(R"(id="music")",
                           R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)")));
    scene->update(Timestep(0.0f));
    auto& music = scene->get<AudioSourceComponent>(scene->findEntity("music"));
    EXPECT_FALSE(music.isPlaying());
    music.play();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(audio.playSound("sounds/tone.wav"));
    audio.pauseAll();
    audio.resumeAll();
    audio.setMasterVolume(0.5f);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AudioWithoutDevice, TheGameRunsWithItsOneLine) {
    const OrbTest::ProcessResult result =
        OrbTest::runProcess(OrbTest::binPath("orb-capture"),
                            {"--scene", "scenes/win_scene.xml", "--size", "160x90", "--frames", "3"}, 90.0);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Shutting Down!"), std::string::npos) << result.output;
    std::vector<std::string> errors;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') // Windows line ends
            line.pop_back();
        if (line.find("][ORB][error]: ") != std::string::npos)
            errors.push_back(line.substr(line.find("]: ") + 3));
    }
    EXPECT_EQ(errors, std::vector<std::string>{NoDeviceLine}) << result.output;
}

// Through the system's own output (ALSA on Linux; on a machine without a sound card it fails),
// the sound libraries say nothing on the console: the engine's line is the only word of it.
TEST(AudioWithoutDevice, TheSoundLibrariesAddNothingToTheConsole) {
#if defined(_WIN32)
    _putenv_s("ALSOFT_DRIVERS", "alsa");
#else
    setenv("ALSOFT_DRIVERS", "alsa", 1);
#endif
    const OrbTest::ProcessResult result =
        OrbTest::runProcess(OrbTest::binPath("orb-capture"),
                            {"--scene", "scenes/win_scene.xml", "--size", "160x90", "--frames", "1"}, 90.0);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[", 0), 0u) << "a line not from the engine's log: " << line;
}

} // namespace
