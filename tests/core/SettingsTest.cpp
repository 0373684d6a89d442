#include <gtest/gtest.h>

#include <INIReader.h>

#include "engine/core/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

namespace {
EngineSettings readFrom(const std::string& text) {
    OrbTest::TempFile file(text, ".ini");
    auto reader = loadSettingsFile(file.path());
    EXPECT_NE(reader, nullptr);
    return readSettings(reader.get());
}
} // namespace

TEST(Settings, DefaultsWithoutReader) {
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
    OrbTest::LogCapture log;
    auto reader = loadSettingsFile("does/not/exist.ini");
    EXPECT_EQ(reader, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[error]: Failed to load 'does/not/exist.ini'. Using default values instead.");
}

TEST(Settings, EmptyFileGivesDefaultsAndNoMessage) {
    OrbTest::LogCapture log;
    const EngineSettings s = readFrom("");
    EXPECT_EQ(s.window.width, 1280);
    EXPECT_EQ(s.startScene, "default_scene.xml");
    EXPECT_TRUE(log.lines().empty());
}

struct SettingsCase {
    const char* name;
    const char* ini;
    void (*check)(const EngineSettings&);
};

class SettingsDialect : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsDialect, Reads) {
    GetParam().check(readFrom(GetParam().ini));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDialect,
    ::testing::Values(
        SettingsCase{"HexResolution", "[application]\nshadow_map_resolution = 0x800\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.shadowMapResolution, 2048); }},
        SettingsCase{"OctalResolution", "[application]\nshadow_map_resolution = 010\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.shadowMapResolution, 8); }},
        SettingsCase{"VSyncOff", "[window]\nv_sync = off\n",
                     [](const EngineSettings& s) { EXPECT_FALSE(s.window.vSync); }},
        SettingsCase{"UnknownBooleanKeepsDefault", "[window]\nv_sync = maybe\n",
                     [](const EngineSettings& s) { EXPECT_TRUE(s.window.vSync); }},
        SettingsCase{"BooleanWords", "[application]\ndebug_show_normals = YES\nenable_bloom = 0\n",
                     [](const EngineSettings& s) {
                         EXPECT_TRUE(s.debugShowNormals);
                         EXPECT_FALSE(s.enableBloom);
                     }},
        SettingsCase{"UpperCaseNames", "[WINDOW]\nWIDTH = 800\n[Game]\nSTARTSCENE = scenes/a.xml\n",
                     [](const EngineSettings& s) {
                         EXPECT_EQ(s.window.width, 800);
                         EXPECT_EQ(s.startScene, "scenes/a.xml");
                     }},
        SettingsCase{"NumericPrefix", "[window]\nwidth = 1920px\nheight = tall\n",
                     [](const EngineSettings& s) {
                         EXPECT_EQ(s.window.width, 1920);
                         EXPECT_EQ(s.window.height, 720);
                     }},
        SettingsCase{"RealLookup", "[application]\nanisotropic_filtering = 16.5x\n",
                     [](const EngineSettings& s) { EXPECT_FLOAT_EQ(s.anisotropicFiltering, 16.5f); }},
        SettingsCase{"ByteOrderMark", "\xEF\xBB\xBF[window]\ntitle = Maze\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.window.title, "Maze"); }},
        SettingsCase{"InlineCommentAndColon", "[window]\ntitle: Maze ; the game\n; width = 1\n# height = 2\n",
                     [](const EngineSettings& s) {
                         EXPECT_EQ(s.window.title, "Maze");
                         EXPECT_EQ(s.window.width, 1280);
                         EXPECT_EQ(s.window.height, 720);
                     }},
        SettingsCase{"DuplicateKeyNumericUsesFirst", "[window]\nwidth = 640\nwidth = 800\n",
                     [](const EngineSettings& s) { EXPECT_EQ(s.window.width, 640); }},
        SettingsCase{"MalformedLinesSkipped",
                     "[window]\nthis line is broken\nwidth = 640\n[unterminated\nheight = 480\n",
                     [](const EngineSettings& s) {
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
