// The audio source component: what the loader makes of its element, the checks on its values, and
// its voice's life on the null output (a device that plays silently in real time).
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/app/EngineContext.h"
#include "engine/scene/Components.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempAssetDir.h"
#include "tests/support/WavFile.h"

using namespace OrbEngine;
using OrbTest::entityXml;
using OrbTest::sceneXml;

namespace {

// Put first in the scene by sceneWith, so the camera is entity 1 and the first source entity 2;
// the expected log messages rely on these numbers.
const std::string Camera = entityXml(R"(id="camera")", R"(<CameraComponent primary="true"/>)");

// A temporary asset tree with a mono and a stereo tone.
class AudioSourceFixture : public ::testing::Test {
protected:
    // Writes the sounds before the test body runs, because the scenes loaded there refer to them
    // by name. The device is left closed: each test that needs one opens it itself.
    void SetUp() override {
        dir.write("assets/game/sounds/tone.wav",
                  OrbTest::wavBytes(OrbTest::sineTone(440.0, 0.2, 0.3), 1, 44100));
        // Each mono sample is written twice, since stereo WAV data interleaves left and right;
        // both channels carry the same tone.
        std::vector<int16_t> stereo;
        for (int16_t s : OrbTest::sineTone(440.0, 0.2, 0.3)) {
            stereo.push_back(s);
            stereo.push_back(s);
        }
        dir.write("assets/game/sounds/stereo.wav", OrbTest::wavBytes(stereo, 2, 44100));
    }
    // Runs after the test body has returned, so a scene held in a local variable is already
    // destroyed when the device closes. Closing here keeps an open device from reaching the next
    // test through the shared context.
    void TearDown() override { EngineContext::get().audio->close(); }

    AudioDevice& audio() { return *EngineContext::get().audio; }
    // Loading alone starts no sound. A source gets its voice only when the caller updates the
    // scene with a device open.
    std::unique_ptr<Scene> sceneWith(const std::string& sources) {
        return OrbTest::sceneFromXml(sceneXml(Camera + sources));
    }

    OrbTest::TempAssetDir dir;
};

// One entity sets every attribute to something other than its default, the other gives only the
// file, so a value that was not read cannot pass for one that was. The booleans also cover the
// spellings "yes" and "no" beside "true".
TEST_F(AudioSourceFixture, LoaderReadsEveryAttributeAndTheDefaults) {
    auto scene =
        sceneWith(entityXml(R"(id="full")",
                            R"(<AudioSourceComponent asset-file="sounds/tone.wav" volume="0.5" pitch="1.5"
                  loop="true" autoplay="no" spatial="yes" min-distance="2" max-distance="30"/>)") +
                  entityXml(R"(id="plain")", R"(<AudioSourceComponent asset-file="sounds/tone.wav"/>)"));
    const auto& full = scene->get<AudioSourceComponent>(scene->findEntity("full"));
    // The asset-file attribute is relative to assets/game, while the resource manager's key is the
    // full path.
    EXPECT_EQ(full.sound,
              EngineContext::get().resourceManager->get<SoundBuffer>("assets/game/sounds/tone.wav"));
    EXPECT_FLOAT_EQ(full.volume, 0.5f);
    EXPECT_FLOAT_EQ(full.pitch, 1.5f);
    EXPECT_TRUE(full.loop);
    EXPECT_FALSE(full.autoplay);
    // The loader derives playRequested from autoplay: a source that does not start by itself has
    // no request waiting for the first update.
    EXPECT_FALSE(full.playRequested);
    EXPECT_TRUE(full.spatial);
    EXPECT_FLOAT_EQ(full.minDistance, 2.0f);
    EXPECT_FLOAT_EQ(full.maxDistance, 30.0f);

    const auto& plain = scene->get<AudioSourceComponent>(scene->findEntity("plain"));
    EXPECT_EQ(plain.sound, full.sound); // one cached buffer
    EXPECT_FLOAT_EQ(plain.volume, 1.0f);
    EXPECT_FLOAT_EQ(plain.pitch, 1.0f);
    EXPECT_FALSE(plain.loop);
    EXPECT_TRUE(plain.autoplay);
    EXPECT_TRUE(plain.playRequested);
    EXPECT_FALSE(plain.spatial);
    // The defaults 4 and 60 turn up again in the table of unusable values below, as the distances
    // of sources that set none.
    EXPECT_FLOAT_EQ(plain.minDistance, 4.0f);
    EXPECT_FLOAT_EQ(plain.maxDistance, 60.0f);
}

// One unusable attribute with the message it causes and the state of the component afterwards. The
// last two lines of fields hold the values expected after the replacement, not those in the XML.
struct SourceValueCase {
    const char* name;
    const char* attributes;
    const char* error; // after "test.xml: <AudioSourceComponent> of entity 2 "
    float volume, pitch, minDistance, maxDistance;
    bool spatial;
};

// GoogleTest finds this overload by the type of the argument and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const SourceValueCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioSourceValues : public AudioSourceFixture, public ::testing::WithParamInterface<SourceValueCase> {};

// The component must survive a bad value: the entity keeps its source, and only the offending
// value is replaced. Since every field is compared, a correction that spilled over into another
// one would show.
TEST_P(AudioSourceValues, UnusableValuesAreLoggedAndReplaced) {
    const SourceValueCase& c = GetParam();
    // Capturing starts before the scene is loaded because the messages come from loading; the
    // scene is never updated here.
    OrbTest::LogCapture log;
    auto scene =
        sceneWith(entityXml(R"(id="source")", std::string("<AudioSourceComponent ") + c.attributes + "/>"));
    // Asserted rather than expected, since the next check reads the first line, which would not
    // exist in an empty log.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              std::string("[error]: test.xml: <AudioSourceComponent> of entity 2 ") + c.error);
    const auto& source = scene->get<AudioSourceComponent>(scene->findEntity("source"));
    EXPECT_FLOAT_EQ(source.volume, c.volume);
    EXPECT_FLOAT_EQ(source.pitch, c.pitch);
    EXPECT_FLOAT_EQ(source.minDistance, c.minDistance);
    EXPECT_FLOAT_EQ(source.maxDistance, c.maxDistance);
    EXPECT_EQ(source.spatial, c.spatial);
}

// Every row must produce exactly one log line. In MaxBelowMin the maximum of 5 is replaced by 70
// and not by the default 60, while the given minimum of 10 stays. In StereoInSpace the sound is
// kept and spatial is turned off instead.
const SourceValueCase sourceValueCases[] = {
    {"NegativeVolume", R"(asset-file="sounds/tone.wav" volume="-1")",
     "volume -1: not a volume of 0 or more; using 1", 1.0f, 1.0f, 4.0f, 60.0f, false},
    {"VolumeAboveOne", R"(asset-file="sounds/tone.wav" volume="2")",
     "volume 2: louder than the sound itself, which is the most a source plays; using 1", 1.0f, 1.0f, 4.0f,
     60.0f, false},
    {"ZeroPitch", R"(asset-file="sounds/tone.wav" pitch="0")", "pitch 0: not a pitch above 0; using 1", 1.0f,
     1.0f, 4.0f, 60.0f, false},
    {"NegativeMinDistance", R"(asset-file="sounds/tone.wav" spatial="true" min-distance="-2")",
     "min-distance -2: not a distance of 0 or more; using 4", 1.0f, 1.0f, 4.0f, 60.0f, true},
    {"MaxBelowMin", R"(asset-file="sounds/tone.wav" spatial="true" min-distance="10" max-distance="5")",
     "max-distance 5: not beyond min-distance 10; using 70", 1.0f, 1.0f, 10.0f, 70.0f, true},
    {"NoFile", R"(volume="0.5")", "asset-file: no sound file given; it plays nothing", 0.5f, 1.0f, 4.0f,
     60.0f, false},
    {"StereoInSpace", R"(asset-file="sounds/stereo.wav" spatial="true")",
     "asset-file \"sounds/stereo.wav\": a stereo sound cannot be placed in space; playing it unpositioned",
     1.0f, 1.0f, 4.0f, 60.0f, false},
};

// The row's name becomes the suffix of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Audio, AudioSourceValues, ::testing::ValuesIn(sourceValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceFixture, MissingFileIsLoggedOnceAndPlaysNothing) {
    // The device is opened before the capture begins, as opening logs a line of its own that would
    // break the exact comparison below.
    ASSERT_TRUE(audio().open({}));
    OrbTest::LogCapture log;
    auto scene = sceneWith(entityXml(R"(id="a")", R"(<AudioSourceComponent asset-file="sounds/none.wav"/>)") +
                           entityXml(R"(id="b")", R"(<AudioSourceComponent asset-file="sounds/none.wav"/>)"));
    scene->update(Timestep(0.0f));
    // Two sources name the same file but the log holds one line: the failure is remembered and not
    // reported again for the second.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "[error]: Sound file assets/game/sounds/none.wav could not be loaded: no such file"});
    EXPECT_FALSE(scene->get<AudioSourceComponent>(scene->findEntity("a")).isPlaying());
    EXPECT_EQ(audio().sourceVoiceCount(), 0u);
    EXPECT_FALSE(audio().playSound("sounds/none.wav"));
    // playSound fails for the same remembered file without adding a second message.
    EXPECT_EQ(log.lines().size(), 1u);
}

// No device is opened in this test, so every call has to cope with a closed one: the component
// calls do nothing, and the play functions answer false.
TEST_F(AudioSourceFixture, WithoutADeviceNothingPlaysAndNothingFails) {
    auto scene = sceneWith(
        entityXml(R"(id="a")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)"));
    scene->update(Timestep(0.0f));
    auto& source = scene->get<AudioSourceComponent>(scene->findEntity("a"));
    // The autoplaying source was updated and still has no voice, because voices belong to an open
    // device.
    EXPECT_FALSE(source.voice);
    EXPECT_FALSE(source.isPlaying());
    source.play();
    source.pause();
    source.resume();
    audio().pauseAll();
    audio().resumeAll();
    EXPECT_FALSE(audio().playSound("sounds/tone.wav"));
    EXPECT_FALSE(audio().playSoundAt("sounds/tone.wav", glm::vec3(1.0f)));
}

// Follows the voice count through the whole life of two sources: 0 after loading, 2 after the
// first update, 1 once an entity is destroyed and 0 when the scene goes.
TEST_F(AudioSourceFixture, VoiceComesWithTheFirstUpdateAndGoesWithTheEntity) {
    ASSERT_TRUE(audio().open({}));
    auto scene = sceneWith(
        entityXml(R"(id="a")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)") +
        entityXml(R"(id="b")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)"));
    // Loaded but not updated (a pending scene): no voice yet.
    EXPECT_EQ(audio().sourceVoiceCount(), 0u);
    scene->update(Timestep(0.0f));
    EXPECT_EQ(audio().sourceVoiceCount(), 2u);
    EXPECT_TRUE(scene->get<AudioSourceComponent>(scene->findEntity("b")).isPlaying());

    // Destroying the first entity moves the second component into its place; its voice goes along.
    scene->destroyEntity(scene->findEntity("a"));
    EXPECT_EQ(audio().sourceVoiceCount(), 1u);
    // Fetched only after the destruction, because a reference taken earlier could point to the
    // slot the component was moved out of.
    auto& b = scene->get<AudioSourceComponent>(scene->findEntity("b"));
    EXPECT_TRUE(audio().isCurrent(b.voice));
    EXPECT_TRUE(b.isPlaying());
    // A stopped source keeps its place in the scene and can be started again with play(), here
    // without another update in between.
    b.stop();
    EXPECT_FALSE(b.isPlaying());
    b.play();
    EXPECT_TRUE(b.isPlaying());

    // The device stays open, so the count can only fall to 0 because the components give up their
    // voices when destroyed.
    scene.reset();
    EXPECT_EQ(audio().sourceVoiceCount(), 0u);
}

// Many components sit in shared storage and are moved as it changes. A move has to hand the voice
// over: if the old object released it too, the survivors would fall silent.
TEST_F(AudioSourceFixture, ManySourcesKeepTheirVoicesThroughReallocation) {
    ASSERT_TRUE(audio().open({}));
    std::string entities;
    for (int i = 0; i < 40; ++i)
        entities += entityXml("id=\"s" + std::to_string(i) + "\"",
                              R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)");
    auto scene = sceneWith(entities);
    scene->update(Timestep(0.0f));
    EXPECT_EQ(audio().sourceVoiceCount(), 40u);
    // Removes the even-numbered half, s0 to s38, which leaves the 20 odd ones and makes the
    // storage close gaps all along its length.
    for (int i = 0; i < 40; i += 2)
        scene->destroyEntity(scene->findEntity("s" + std::to_string(i)));
    EXPECT_EQ(audio().sourceVoiceCount(), 20u);
    // The count alone would not notice a voice that stopped during a move, so each survivor is
    // asked as well.
    for (auto& source : scene->view<AudioSourceComponent>())
        EXPECT_TRUE(source.isPlaying());
}

// Three sources in different states go through one global pause: one playing, one already paused
// by itself, one never started. Only the first may change, and only for as long as the pause
// lasts.
TEST_F(AudioSourceFixture, PauseAllHoldsWhatPlaysAndResumeAllOnlyThat) {
    ASSERT_TRUE(audio().open({}));
    auto scene = sceneWith(
        entityXml(R"(id="music")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)") +
        entityXml(R"(id="held")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)") +
        entityXml(R"(id="idle")",
                  R"(<AudioSourceComponent asset-file="sounds/tone.wav" autoplay="false"/>)"));
    scene->update(Timestep(0.0f));
    // These references stay usable to the end of the test because no component is added or removed
    // after them.
    auto& music = scene->get<AudioSourceComponent>(scene->findEntity("music"));
    auto& held = scene->get<AudioSourceComponent>(scene->findEntity("held"));
    auto& idle = scene->get<AudioSourceComponent>(scene->findEntity("idle"));
    held.pause(); // paused by the game's own logic before the pause

    audio().pauseAll();
    EXPECT_TRUE(audio().isPaused());
    EXPECT_TRUE(music.isPaused());
    EXPECT_TRUE(held.isPaused());
    EXPECT_FALSE(idle.isPlaying());
    // A sound of the pause menu plays while the game is paused.
    EXPECT_TRUE(audio().playSound("sounds/tone.wav"));

    audio().resumeAll();
    EXPECT_FALSE(audio().isPaused());
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(held.isPaused()); // not the pause's to resume
    EXPECT_FALSE(idle.isPlaying());
}

// Opening again while a device is open begins a new opening, and handles from the one before must
// be recognised as stale instead of being taken for new voices.
TEST_F(AudioSourceFixture, ReopeningTheDeviceLeavesOldVoicesBehind) {
    ASSERT_TRUE(audio().open({}));
    auto scene = sceneWith(
        entityXml(R"(id="a")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)"));
    scene->update(Timestep(0.0f));
    // A copy of the handle, kept so that it can still be tested after the component has received
    // another one.
    const AudioVoice old = scene->get<AudioSourceComponent>(scene->findEntity("a")).voice;
    ASSERT_TRUE(audio().open({}));
    EXPECT_FALSE(audio().isCurrent(old));
    // The next update gives it a voice of the new opening; the buffer is uploaded again.
    auto& a = scene->get<AudioSourceComponent>(scene->findEntity("a"));
    a.play();
    scene->update(Timestep(0.0f));
    EXPECT_TRUE(audio().isCurrent(a.voice));
    EXPECT_TRUE(a.isPlaying());
    // Counts only the voice of the new opening; the stale one is not included.
    EXPECT_EQ(audio().sourceVoiceCount(), 1u);
}

// A device that goes away (a headset unplugged) is reported once and closed; the game goes on
// silent, and once a device can be opened again, a source that was playing plays on from where it
// was, and one that had stopped stays stopped.
TEST_F(AudioSourceFixture, ALostDeviceIsReplacedAndPlayingSourcesPlayOn) {
    // A volume other than the default 0.8, so the check after the reconnection shows that the
    // settings were carried over and not reset.
    ASSERT_TRUE(audio().open({.masterVolume = 0.4f}));
    auto scene = sceneWith(
        entityXml(R"(id="music")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" loop="true"/>)") +
        entityXml(R"(id="stopped")",
                  R"(<AudioSourceComponent asset-file="sounds/tone.wav" autoplay="false"/>)"));
    scene->update(Timestep(0.0f));
    auto& music = scene->get<AudioSourceComponent>(scene->findEntity("music"));
    auto& stopped = scene->get<AudioSourceComponent>(scene->findEntity("stopped"));
    ASSERT_TRUE(music.isPlaying());

    OrbTest::LogCapture log;
    // With no waiting time between attempts, the single checkConnection below may try at once and
    // the test need not sleep.
    audio().reconnectInterval = 0.0f;
    // Called directly, as no real device can be unplugged here. It leaves the device closed but
    // marked as reconnecting, which is what checkConnection acts on.
    audio().deviceLost();
    EXPECT_EQ(log.count("[error]"), 1);
    EXPECT_TRUE(log.contains("is gone: the game runs silent until a device is there again"))
        << log.lines().front();
    EXPECT_FALSE(audio().isOpen());
    EXPECT_TRUE(audio().isReconnecting());
    scene->update(Timestep(0.0f)); // silent, and nothing fails
    // Not playing for now, although the source has not been stopped: the update after the
    // reconnection gives it a new voice without any call to play().
    EXPECT_FALSE(music.isPlaying());

    audio().checkConnection(); // the null output is always there: it opens again
    EXPECT_TRUE(audio().isOpen());
    EXPECT_FALSE(audio().isReconnecting());
    EXPECT_FLOAT_EQ(audio().masterVolume(), 0.4f) << "the settings of the last opening";
    scene->update(Timestep(0.0f));
    EXPECT_TRUE(audio().isCurrent(music.voice));
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(stopped.isPlaying());
    // Still the one error from the loss: neither the silent update nor the reconnection added
    // another.
    EXPECT_EQ(log.count("[error]"), 1);
    EXPECT_TRUE(log.contains("Audio device: "));
}

// A source made in code may start without a sound: it waits, silent, and plays once one is set.
TEST_F(AudioSourceFixture, SourceMadeInCodeWithoutASoundWaitsForOne) {
    ASSERT_TRUE(audio().open({}));
    auto scene = sceneWith(entityXml(R"(id="a")"));
    AudioSourceComponent made;
    made.entity = scene->findEntity("a");
    // Set by hand, since only the loader derives the request from autoplay.
    made.playRequested = true;
    scene->components->add(std::move(made));
    scene->update(Timestep(0.0f));
    // The component was moved into the scene, so the local object no longer stands for it and the
    // stored one has to be looked up.
    auto& source = scene->get<AudioSourceComponent>(scene->findEntity("a"));
    EXPECT_FALSE(source.voice);
    EXPECT_EQ(audio().sourceVoiceCount(), 0u);

    // No second play() is needed: the request made before the first update is still pending and is
    // served once a sound is there.
    source.sound = EngineContext::get().resourceManager->get<SoundBuffer>("assets/game/sounds/tone.wav");
    source.loop = true;
    scene->update(Timestep(0.0f));
    EXPECT_TRUE(audio().isCurrent(source.voice));
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceFixture, DisabledInTheSettingsOpensNothing) {
    OrbTest::LogCapture log;
    // The result is false although nothing went wrong, so callers cannot take it for an error; the
    // volume is stored all the same, as the check below shows.
    EXPECT_FALSE(audio().open({.enabled = false, .masterVolume = 0.3f}));
    EXPECT_FALSE(audio().isOpen());
    EXPECT_FLOAT_EQ(audio().masterVolume(), 0.3f);
    EXPECT_EQ(
        log.lines(),
        std::vector<std::string>{
            "[info]: Audio is disabled in the settings ([audio] enabled = false): the game runs silent"});
}

TEST_F(AudioSourceFixture, OpensTheNullOutputAndLogsIt) {
    OrbTest::LogCapture log;
    EXPECT_TRUE(audio().open({}));
    // The default master volume, in force because the settings passed in are empty.
    EXPECT_FLOAT_EQ(audio().masterVolume(), 0.8f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[info]: Audio device: OpenAL Soft"});
}

} // namespace

// Music and effects each follow their own volume under the master: a source's gain is its volume
// times its group's, and follows a change at its next update.
TEST_F(AudioSourceFixture, MusicAndEffectsFollowTheirGroupsVolume) {
    // Only the music volume differs from the defaults, so the effects group stays at 1.
    AudioSettings settings;
    settings.musicVolume = 0.5f;
    ASSERT_TRUE(audio().open(settings));
    OrbTest::LogCapture log;
    auto scene = sceneWith(
        entityXml(
            R"(id="music")",
            R"(<AudioSourceComponent asset-file="sounds/tone.wav" volume="0.8" group="music" loop="true"/>)") +
        entityXml(R"(id="shot")",
                  R"(<AudioSourceComponent asset-file="sounds/tone.wav" volume="0.8" loop="true"/>)") +
        entityXml(R"(id="odd")", R"(<AudioSourceComponent asset-file="sounds/tone.wav" group="speech"/>)"));
    // Loading logs one line, for the unknown group. Entity 4 is "odd": the camera is 1, "music" 2
    // and "shot" 3.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(
        log.lines()[0].find("<AudioSourceComponent> of entity 4 group \"speech\": not music or effects; "
                            "using effects"),
        std::string::npos)
        << log.lines()[0];
    scene->update(Timestep(0.0f));
    // Looks the component up on every call, so it reads the gain of the voice the source holds at
    // that moment.
    const auto gain = [&](const char* id) {
        return audio().voiceGain(scene->get<AudioSourceComponent>(scene->findEntity(id)).voice);
    };
    // 0.8 * 0.5 = 0.4 for the music and 0.8 * 1 = 0.8 for the shot, which names no group and so
    // counts as an effect. The master volume is not part of a voice's gain.
    EXPECT_FLOAT_EQ(gain("music"), 0.4f);
    EXPECT_FLOAT_EQ(gain("shot"), 0.8f);
    audio().setGroupVolume(SoundGroup::Music, 0.25f);
    audio().setGroupVolume(SoundGroup::Effects, 2.0f); // clamped
    // A new group volume reaches voices that are already playing through this update, so the gains
    // are read only after it.
    scene->update(Timestep(0.0f));
    // 0.8 * 0.25 = 0.2, worked out from the source's own volume and not from the previous gain of
    // 0.4. The effects volume of 2 was held at 1, so the shot stays at 0.8 and does not rise to
    // 1.6.
    EXPECT_FLOAT_EQ(gain("music"), 0.2f);
    EXPECT_FLOAT_EQ(gain("shot"), 0.8f);
    EXPECT_FLOAT_EQ(audio().groupVolume(SoundGroup::Effects), 1.0f);
}
