/*
 * Checks how ini text becomes an EngineSettings value and what is logged on the way. Most tests go
 * through readFrom, which writes the text to a temporary file, loads it and reads the values; the
 * two tables run their rows on that path. The tests that layer a player's file over a base file
 * call loadSettingsFile directly with two paths. Where messages matter, a LogCapture is created
 * before the load, so that lines from loading and from reading are both caught.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <INIReader.h>

#include "engine/core/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

namespace {
// Runs the load and the read in one go. The temporary file and the reader are both gone once this
// returns, so an EngineSettings has to hold its own copies of the strings in it.
EngineSettings readFrom(const std::string& text) {
    OrbTest::TempFile file(text, ".ini");
    auto reader = loadSettingsFile(file.path());
    // This has to be EXPECT: gtest's ASSERT macros need a function that returns void. After a
    // failure the null reader still goes to readSettings, which takes null and gives the defaults,
    // so the caller's checks run as well.
    EXPECT_NE(reader, nullptr);
    return readSettings(reader.get());
}
} // namespace

TEST(Settings, DefaultsWithoutReader) {
    // Null is a valid argument: it is what loadSettingsFile returns when the file is missing, so
    // these are the values in use without a settings file. Several tests below rely on the same
    // numbers as their fallback, such as 1280, 720, 2048 and 60, and have to change together with
    // them.
    const EngineSettings s = readSettings(nullptr);
    EXPECT_FALSE(s.debugShowPhysicsColliders);
    EXPECT_FALSE(s.debugShowNormals);
    EXPECT_FALSE(s.debugRenderLines);
    EXPECT_FLOAT_EQ(s.anisotropicFiltering, 1.0f);
    EXPECT_EQ(s.shadowMapResolution, 2048);
    EXPECT_TRUE(s.enableBloom);
    EXPECT_EQ(s.window.width, 1280);
    EXPECT_EQ(s.window.height, 720);
    EXPECT_EQ(s.window.title, "ORB Engine");
    EXPECT_EQ(s.window.icon, "");
    EXPECT_FALSE(s.window.fullscreen);
    EXPECT_EQ(s.window.refreshRate, 60);
    EXPECT_TRUE(s.window.vSync);
    EXPECT_EQ(s.startScene, "default_scene.xml");
}

TEST(Settings, MissingFileLogsOneErrorAndGivesNull) {
    // The message is written during the load, so the capture has to exist before it.
    OrbTest::LogCapture log;
    auto reader = loadSettingsFile("does/not/exist.ini");
    EXPECT_EQ(reader, nullptr);
    // ASSERT ends the test here if nothing was logged; otherwise the next line would index an
    // empty list.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[error]: Failed to load 'does/not/exist.ini'. Using default values instead.");
}

TEST(Settings, EmptyFileGivesDefaultsAndNoMessage) {
    OrbTest::LogCapture log;
    // An empty file is not a missing one: readFrom expects a reader for it, so each key falls back
    // to its default without an error line.
    const EngineSettings s = readFrom("");
    EXPECT_EQ(s.window.width, 1280);
    EXPECT_EQ(s.startScene, "default_scene.xml");
    EXPECT_TRUE(log.lines().empty());
}

// One row of the table. The name becomes part of the gtest test name, so it must be unique and
// hold just letters, digits and underscores. The check is a plain function pointer, so the lambdas
// given for it can't capture anything.
struct SettingsCase {
    const char* name;
    const char* ini;
    void (*check)(const EngineSettings&);
};

class SettingsDialect : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsDialect, Reads) {
    // Only values are checked here. Some rows, such as the one with height = tall, also log an
    // error; the out of range table below checks those messages.
    GetParam().check(readFrom(GetParam().ini));
}

// Integers follow the C prefixes: 0x800 is 8 * 256 = 2048, and 010 is octal, so it reads as 8 and
// not as ten. An icon path gets assets/game/ in front unless it already starts with it, and an
// empty icon stays empty instead of turning into the bare prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDialect,
    ::testing::Values(
        SettingsCase{"HexResolution", "[application]\nshadow_map_resolution = 0x800\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.shadowMapResolution, 2048); }},
        SettingsCase{"OctalResolution", "[application]\nshadow_map_resolution = 010\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.shadowMapResolution, 8); }},
        SettingsCase{"VSyncOff", "[window]\nv_sync = off\n",
                     [](const EngineSettings& s) { EXPECT_FALSE(s.window.vSync); }},
        SettingsCase{"BooleanWords", "[application]\ndebug_show_normals = YES\nenable_bloom = 0\n",
                     [](const EngineSettings& s) {
                         // Both values are the opposite of their defaults (false and true), so a
                         // word that was not understood would fail here. YES shows that case is
                         // ignored, and 0 counts as false.
                         EXPECT_TRUE(s.debugShowNormals);
                         EXPECT_FALSE(s.enableBloom);
                     }},
        SettingsCase{"UpperCaseNames", "[WINDOW]\nWIDTH = 800\n[Game]\nSTARTSCENE = scenes/a.xml\n",
                     [](const EngineSettings& s) {
                         // Section and key names match in any case: [WINDOW] WIDTH is found as
                         // width in window.
                         EXPECT_EQ(s.window.width, 800);
                         EXPECT_EQ(s.startScene, "scenes/a.xml");
                     }},
        SettingsCase{"NumericPrefix", "[window]\nwidth = 1920px\nheight = tall\n",
                     [](const EngineSettings& s) {
                         // An integer is read as far as its digits go, so 1920px gives 1920. The
                         // text tall has no leading digits, so nothing can be read and the default
                         // 720 stays.
                         EXPECT_EQ(s.window.width, 1920);
                         EXPECT_EQ(s.window.height, 720);
                     }},
        SettingsCase{"RealLookup", "[application]\nanisotropic_filtering = 16.5x\n",
                     [](const EngineSettings& s) { EXPECT_FLOAT_EQ(s.anisotropicFiltering, 16.5f); }},
        SettingsCase{"RenderScale", "[application]\nrender_scale = 0.5\n",
                     [](const EngineSettings& s) {
                         // A number sets a fixed scale and leaves the automatic mode off.
                         EXPECT_FLOAT_EQ(s.renderScale, 0.5f);
                         EXPECT_FALSE(s.automaticRenderScale);
                     }},
        SettingsCase{"AutomaticRenderScale", "[application]\nrender_scale = Auto \ntarget_frame_ms = 33.3\n",
                     [](const EngineSettings& s) {
                         // The word auto is accepted in any case, and the space after it is
                         // dropped. It gives no number, so the scale stays at its default of 1,
                         // while the target time comes from its own key: 33.3 ms is about 30
                         // frames a second.
                         EXPECT_TRUE(s.automaticRenderScale);
                         EXPECT_FLOAT_EQ(s.renderScale, 1.0f);
                         EXPECT_FLOAT_EQ(s.targetFrameMilliseconds, 33.3f);
                     }},
        SettingsCase{"ByteOrderMark", "\xEF\xBB\xBF[window]\ntitle = Maze\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.window.title, "Maze"); }},
        SettingsCase{"InlineCommentAndColon", "[window]\ntitle: Maze ; the game\n; width = 1\n# height = 2\n",
                     [](const EngineSettings& s) {
                         // A colon separates key and value just as an equals sign does. The text
                         // from the semicolon on is a comment, and the space before it is trimmed
                         // too, so the title is exactly "Maze". Lines starting with ; or # are
                         // skipped whole, which leaves width and height at their defaults.
                         EXPECT_EQ(s.window.title, "Maze");
                         EXPECT_EQ(s.window.width, 1280);
                         EXPECT_EQ(s.window.height, 720);
                     }},
        SettingsCase{"MalformedLinesSkipped",
                     "[window]\nthis line is broken\nwidth = 640\n[unterminated\nheight = 480\n",
                     [](const EngineSettings& s) {
                         // The first bad line has no separator and the second has no closing
                         // bracket. Each is skipped on its own, and the broken header does not end
                         // the current section, so height = 480 still belongs to [window]. A
                         // player's file is treated more strictly: one bad line rejects all of it.
                         EXPECT_EQ(s.window.width, 640);
                         EXPECT_EQ(s.window.height, 480);
                     }},
        SettingsCase{
            "IconGetsGamePrefix", "[window]\nicon = textures/icon.png\n",
            [](const EngineSettings& s) { EXPECT_EQ(s.window.icon, "assets/game/textures/icon.png"); }},
        SettingsCase{
            "IconAlreadyPrefixed", "[window]\nicon = assets/game/textures/icon.png\n",
            [](const EngineSettings& s) { EXPECT_EQ(s.window.icon, "assets/game/textures/icon.png"); }},
        SettingsCase{"EmptyIconStaysEmpty", "[window]\nicon =\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.window.icon, ""); }}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// One row of the table of rejected values. The error text leaves out the "[error]: " prefix, which
// the test adds, and must match the logged line to the last character, down to the default being
// printed as 1 and not as 1.0.
struct OutOfRangeCase {
    const char* name;
    const char* ini;
    const char* error; // the one error line expected
    void (*check)(const EngineSettings&);
};

class SettingsOutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

// Values that would wrap or reach the driver as they are: one error line naming key and text,
// then the default.
TEST_P(SettingsOutOfRange, LogsKeyAndValueAndTakesTheDefault) {
    OrbTest::LogCapture log;
    // The file is loaded and read while the capture is active, and the whole list is compared
    // afterwards, so a second message fails the test just as a missing one does.
    GetParam().check(readFrom(GetParam().ini));
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("[error]: ") + GetParam().error});
}

// 4294968576 is 2^32 + 1280 and 0x100000800 is 2^32 + 2048, so cutting them to 32 bits would give
// exactly the defaults; only the error line tells a rejected value from a wrapped one. -2147483649
// is one below the smallest 32-bit integer, and 1e39 fits a double but not a float. The texts nan
// and -inf do parse as numbers, so they are reported as out of range and not as "not a number".
// The word automatic is no substitute for auto.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsOutOfRange,
    ::testing::Values(
        OutOfRangeCase{"WidthBeyond32Bits", "[window]\nwidth = 4294968576\n",
                       "Settings [window] width = 4294968576: out of range, using the default 1280",
                       [](const EngineSettings& s) { EXPECT_EQ(s.window.width, 1280); }},
        OutOfRangeCase{"HeightBelow32Bits", "[window]\nheight = -2147483649\n",
                       "Settings [window] height = -2147483649: out of range, using the default 720",
                       [](const EngineSettings& s) { EXPECT_EQ(s.window.height, 720); }},
        OutOfRangeCase{"RefreshRateBeyondLong", "[window]\nrefresh_rate = 99999999999999999999999\n",
                       "Settings [window] refresh_rate = 99999999999999999999999: out of range, using the "
                       "default 60",
                       [](const EngineSettings& s) { EXPECT_EQ(s.window.refreshRate, 60); }},
        OutOfRangeCase{"HexResolutionBeyond32Bits", "[application]\nshadow_map_resolution = 0x100000800\n",
                       "Settings [application] shadow_map_resolution = 0x100000800: out of range, using the "
                       "default 2048",
                       [](const EngineSettings& s) { EXPECT_EQ(s.shadowMapResolution, 2048); }},
        OutOfRangeCase{
            "AnisotropyNaN", "[application]\nanisotropic_filtering = nan\n",
            "Settings [application] anisotropic_filtering = nan: out of range, using the default 1",
            [](const EngineSettings& s) { EXPECT_EQ(s.anisotropicFiltering, 1.0f); }},
        OutOfRangeCase{
            "AnisotropyInfinite", "[application]\nanisotropic_filtering = -inf\n",
            "Settings [application] anisotropic_filtering = -inf: out of range, using the default 1",
            [](const EngineSettings& s) { EXPECT_EQ(s.anisotropicFiltering, 1.0f); }},
        OutOfRangeCase{
            "AnisotropyBeyondFloat", "[application]\nanisotropic_filtering = 1e39\n",
            "Settings [application] anisotropic_filtering = 1e39: out of range, using the default 1",
            [](const EngineSettings& s) { EXPECT_EQ(s.anisotropicFiltering, 1.0f); }},
        OutOfRangeCase{
            "AnisotropyBelowOne", "[application]\nanisotropic_filtering = 0.5\n",
            "Settings [application] anisotropic_filtering = 0.5: out of range, using the default 1",
            [](const EngineSettings& s) { EXPECT_EQ(s.anisotropicFiltering, 1.0f); }},
        OutOfRangeCase{"RenderScaleTooSmall", "[application]\nrender_scale = 0.1\n",
                       "Settings [application] render_scale = 0.1: out of range, using the default 1",
                       [](const EngineSettings& s) { EXPECT_EQ(s.renderScale, 1.0f); }},
        OutOfRangeCase{"HeightNotANumber", "[window]\nheight = tall\n",
                       "Settings [window] height = tall: not a number, using the default 720",
                       [](const EngineSettings& s) { EXPECT_EQ(s.window.height, 720); }},
        OutOfRangeCase{"RenderScaleNotANumber", "[application]\nrender_scale = half\n",
                       "Settings [application] render_scale = half: not a number, using the default 1",
                       [](const EngineSettings& s) { EXPECT_EQ(s.renderScale, 1.0f); }},
        OutOfRangeCase{"BooleanNotAWord", "[window]\nv_sync = maybe\n",
                       "Settings [window] v_sync = maybe: not true or false, using the default true",
                       [](const EngineSettings& s) { EXPECT_TRUE(s.window.vSync); }},
        OutOfRangeCase{"TargetFrameTimeZero", "[application]\ntarget_frame_ms = 0\n",
                       "Settings [application] target_frame_ms = 0: out of range, using the default 50",
                       [](const EngineSettings& s) { EXPECT_EQ(s.targetFrameMilliseconds, 50.0f); }},
        OutOfRangeCase{"RenderScaleAutomaticMisspelt", "[application]\nrender_scale = automatic\n",
                       "Settings [application] render_scale = automatic: not a number, using the default 1",
                       [](const EngineSettings& s) { EXPECT_FALSE(s.automaticRenderScale); }},
        OutOfRangeCase{"RenderScaleAboveOne", "[application]\nrender_scale = 2\n",
                       "Settings [application] render_scale = 2: out of range, using the default 1",
                       [](const EngineSettings& s) { EXPECT_EQ(s.renderScale, 1.0f); }}),
    [](const ::testing::TestParamInfo<OutOfRangeCase>& info) { return std::string(info.param.name); });

TEST(Settings, LargestAndSmallest32BitValuesAreKept) {
    OrbTest::LogCapture log;
    // The limits themselves are accepted: 2^31 - 1 and -2^31 both fit, while -2147483649, one
    // lower, is rejected in the table above. For the height the check is about what fits the type,
    // so a negative number passes through unchanged.
    const EngineSettings s = readFrom("[window]\nwidth = 2147483647\nheight = -2147483648\n"
                                      "[application]\nanisotropic_filtering = 16\n");
    EXPECT_EQ(s.window.width, 2147483647);
    EXPECT_EQ(s.window.height, -2147483648);
    // 16 has an exact float representation, so plain equality is enough.
    EXPECT_EQ(s.anisotropicFiltering, 16.0f);
    EXPECT_TRUE(log.lines().empty());
}

// One rule for every key of every section: the first value of a key set twice is kept, and the
// repeat is reported in one line (the reader joins the values with a line break).
TEST(Settings, KeySetTwiceKeepsItsFirstValueWithOneWarning) {
    // Unlike the error text in the table above, the warning here is the complete log line with its
    // prefix.
    struct Case {
        const char* ini;
        const char* warning;
        void (*check)(const EngineSettings&);
    };
    // The rows cover an integer, a boolean, a string and a float, because the joined text has to
    // be cut at the line break before it is converted: "false" and "true" joined would match no
    // boolean word. The title row opens [window] twice; both blocks count as one section, so its
    // second title is a repeat as well.
    const Case cases[] = {
        {"[window]\nwidth = 640\nwidth = 800\n",
         "[warning]: Settings [window] width is set more than once; the first value \"640\" is used",
         [](const EngineSettings& s) { EXPECT_EQ(s.window.width, 640); }},
        {"[window]\nv_sync = false\nv_sync = true\n",
         "[warning]: Settings [window] v_sync is set more than once; the first value \"false\" is used",
         [](const EngineSettings& s) { EXPECT_FALSE(s.window.vSync); }},
        {"[window]\ntitle = Maze\n[window]\ntitle = Other\n",
         "[warning]: Settings [window] title is set more than once; the first value \"Maze\" is used",
         [](const EngineSettings& s) { EXPECT_EQ(s.window.title, "Maze"); }},
        {"[audio]\nmaster_volume = 0.5\nmaster_volume = 0.9\n",
         "[warning]: Settings [audio] master_volume is set more than once; the first value \"0.5\" is used",
         [](const EngineSettings& s) { EXPECT_FLOAT_EQ(s.audio.masterVolume, 0.5f); }},
    };
    for (const Case& c : cases) {
        // All cases share one test, so the ini text is added to a failure message to show which
        // case it came from.
        SCOPED_TRACE(c.ini);
        // A new capture for each case keeps the warnings of earlier cases out of the one-line list
        // compared below.
        OrbTest::LogCapture log;
        c.check(readFrom(c.ini));
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.warning});
    }
}

// The player's saved options over the shipped file.
TEST(Settings, ThePlayersFileOverridesTheSettingsFileKeyByKey) {
    OrbTest::TempFile base("[application]\nrender_scale = 1.0\nenable_bloom = false\n"
                           "[window]\nwidth = 800\nv_sync = true\n[game]\nstartScene = scenes/a.xml\n",
                           ".ini");
    // The section and key names are written in another case than in the base file, so the override
    // works only if both files' names are matched without regard to case.
    OrbTest::TempFile user("[WINDOW]\nV_Sync = false\n[application]\nrender_scale = 0.5\n"
                           "[audio]\nmaster_volume = 0.25\n",
                           ".ini");
    OrbTest::LogCapture log;
    // The second path wins over the first. A key found in both files is an override and not a key
    // set twice, so it must not cause the repeat warning; the empty log at the end checks that.
    const auto reader = loadSettingsFile(base.path(), user.path());
    ASSERT_NE(reader, nullptr);
    const EngineSettings s = readSettings(reader.get());
    EXPECT_FLOAT_EQ(s.renderScale, 0.5f);
    EXPECT_FALSE(s.window.vSync) << "section and key names in any case";
    EXPECT_FLOAT_EQ(s.audio.masterVolume, 0.25f) << "a key only the player's file has";
    EXPECT_FALSE(s.enableBloom) << "keys the player's file leaves alone";
    EXPECT_EQ(s.window.width, 800);
    EXPECT_EQ(s.startScene, "scenes/a.xml");
    // gtest evaluates the streamed part only when the check fails, and then there is at least one
    // line to index.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];

    // Without the shipped file the player's keys still count.
    const auto alone = loadSettingsFile("does/not/exist.ini", user.path());
    // One readable file is enough for a reader; null comes back when the only file asked for is
    // missing.
    ASSERT_NE(alone, nullptr);
    EXPECT_FLOAT_EQ(readSettings(alone.get()).renderScale, 0.5f);
}

TEST(Settings, APlayersFileThatIsMissingOrDamagedLeavesTheSettingsFileAlone) {
    OrbTest::TempFile base("[window]\nwidth = 800\n", ".ini");
    {
        // The inner block ends this capture before the next one is created, so the two never
        // overlap.
        OrbTest::LogCapture log;
        // A missing second file is silent, whereas a missing first file logs an error.
        const auto reader = loadSettingsFile(base.path(), base.path() + ".none");
        EXPECT_EQ(readSettings(reader.get()).window.width, 800);
        EXPECT_TRUE(log.lines().empty()) << "no saved options yet is the usual case";
    }
    const std::string damaged = "[window]\nwidth = 640\nthis is no setting\n";
    OrbTest::TempFile user(damaged, ".ini");
    OrbTest::LogCapture log;
    const auto reader = loadSettingsFile(base.path(), user.path());
    EXPECT_EQ(readSettings(reader.get()).window.width, 800) << "nothing of a damaged file is used";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[error]: Settings: the player's file '" + user.path() +
                                  "' is damaged at line 3; it is left as it is and not used");
    // Reads the file back to make sure that loading neither rewrote nor removed it.
    std::ifstream in(user.path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}
