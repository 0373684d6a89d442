/*
 * Checks how the [audio] section of INI text becomes AudioSettings. Each table row pairs a text
 * with the settings expected from it and at most one error line; a single parameterized test
 * parses the text, passes the reader to readSettings and compares both the result and the captured
 * log. A separate test covers a null reader, which must give the same defaults as a missing
 * section: enabled, volume 0.8.
 */
#include <gtest/gtest.h>

#include <INIReader.h>

#include "engine/core/AudioSettings.h"
#include "engine/core/Settings.h"
#include "tests/support/LogCapture.h"

using namespace OrbEngine;

namespace {

struct AudioSettingsCase {
    const char* name;
    const char* ini;
    bool enabled;
    float masterVolume;
    const char* error; // the one error line expected, or null for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AudioSettingsCase; without it a failure would dump the struct's raw bytes.
void PrintTo(const AudioSettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioSettingsValues : public ::testing::TestWithParam<AudioSettingsCase> {};

TEST_P(AudioSettingsValues, ReadWithDefaultsAndErrors) {
    const AudioSettingsCase& c = GetParam();
    const std::string text = c.ini;
    INIReader reader(text.c_str(), text.size());
    ASSERT_EQ(reader.ParseError(), 0);
    OrbTest::LogCapture log;
    const AudioSettings s = readSettings(&reader).audio;
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_FLOAT_EQ(s.masterVolume, c.masterVolume);
    if (c.error) {
        // Fatal on purpose: with no line captured, the index below would be out of range.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], std::string("[error]: ") + c.error);
    } else {
        // The streamed message is evaluated only on failure, when a first line exists.
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    }
}

// A rejected volume falls back to the default and isn't clamped: 1.5 gives 0.8, not 1.0. Both
// bounds, 0 and 1, are accepted.
const AudioSettingsCase audioSettingsCases[] = {
    {"NoSection", "[window]\nwidth = 640\n", true, 0.8f, nullptr},
    {"Disabled", "[audio]\nenabled = false\n", false, 0.8f, nullptr},
    {"DisabledWithNo", "[AUDIO]\nEnabled = No\n", false, 0.8f, nullptr},
    {"EnabledWithOne", "[audio]\nenabled = 1\n", true, 0.8f, nullptr},
    {"HalfVolume", "[audio]\nmaster_volume = 0.5\n", true, 0.5f, nullptr},
    {"SilentButOpen", "[audio]\nmaster_volume = 0\n", true, 0.0f, nullptr},
    {"FullVolume", "[audio]\nmaster_volume = 1.0 ; loudest\n", true, 1.0f, nullptr},
    {"EnabledNotABoolean", "[audio]\nenabled = maybe\n", true, 0.8f,
     "Settings [audio] enabled \"maybe\": not true or false; using true"},
    {"VolumeAboveOne", "[audio]\nmaster_volume = 1.5\n", true, 0.8f,
     "Settings [audio] master_volume \"1.5\": not a number from 0 to 1; using 0.8"},
    {"VolumeNegative", "[audio]\nmaster_volume = -0.1\n", true, 0.8f,
     "Settings [audio] master_volume \"-0.1\": not a number from 0 to 1; using 0.8"},
    {"VolumeAWord", "[audio]\nmaster_volume = loud\n", true, 0.8f,
     "Settings [audio] master_volume \"loud\": not a number from 0 to 1; using 0.8"},
    {"VolumeTrailingText", "[audio]\nmaster_volume = 0.5x\n", true, 0.8f,
     "Settings [audio] master_volume \"0.5x\": not a number from 0 to 1; using 0.8"},
    {"VolumeNotANumber", "[audio]\nmaster_volume = nan\n", true, 0.8f,
     "Settings [audio] master_volume \"nan\": not a number from 0 to 1; using 0.8"},
    {"VolumeEmpty", "[audio]\nmaster_volume =\n", true, 0.8f,
     "Settings [audio] master_volume \"\": not a number from 0 to 1; using 0.8"},
};

// Row names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Audio, AudioSettingsValues, ::testing::ValuesIn(audioSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSettings, DefaultsWithoutReader) {
    const AudioSettings s = readSettings(nullptr).audio;
    EXPECT_TRUE(s.enabled);
    EXPECT_FLOAT_EQ(s.masterVolume, 0.8f);
}

} // namespace
