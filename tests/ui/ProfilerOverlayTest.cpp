#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include <epoxy/gl.h>

#include "engine/app/Application.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ProfilerOverlay.h"
#include "engine/ui/UiText.h"
#include "tests/support/GLFixture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;

namespace {

constexpr int Width = 320, Height = 240;

// One row of the pass table as the overlay shows it.
struct Row {
    double gpuMilliseconds = -1.0;
    uint64_t draws = 0, instances = 0, triangles = 0;
};

// The pass rows of the overlay's text, by pass name; the three lines above them are the frame,
// the CPU times and the column heading.
std::map<std::string, Row> passRows(const ProfilerOverlay& overlay) {
    std::map<std::string, Row> rows;
    const std::vector<std::string>& lines = overlay.lines();
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string name;
        Row row;
        in >> name >> row.gpuMilliseconds >> row.draws >> row.instances >> row.triangles;
        EXPECT_FALSE(in.fail()) << "line " << i << ": \"" << lines[i] << "\"";
        EXPECT_FALSE(rows.contains(name)) << name << " has two rows";
        rows[name] = row;
    }
    return rows;
}

// A camera looking at one cube lit by a shadow-casting sun, and behind it a full-window UI
// rectangle of the given shade, so the overlay is drawn over a known background.
std::unique_ptr<Scene> cubeScene(const char* backgroundShade) {
    return OrbTest::sceneFromXml(
        OrbTest::sceneXml(
            R"(<Entity id="camera"><Components><TransformComponent position="0 0 4" rotation="0 0 0"
                 scale="1 1 1"/><CameraComponent primary="true"/></Components></Entity>)" +
            OrbTest::entityXml(R"(id="sun")", R"(<DirectionalLightComponent intensity="3"/>)") +
            OrbTest::entityXml(R"(id="cube")", R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
            OrbTest::entityXml(R"(id="canvas")",
                               std::string(R"(<UiCanvasComponent><UiRect id="background" width="100vw"
                                   height="100vh" left="0" bottom="0" x-align="left" y-align="bottom"
                                   fill-color=")") +
                                   backgroundShade + R"("/></UiCanvasComponent>)")),
        Width, Height);
}

class ProfilerOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrbTest::glWindow(Width, Height);
        renderer = std::make_unique<Renderer>(Width, Height);
        // The application hands the scene its overlay while it is shown (no window of its own is
        // needed for that).
        app = std::make_unique<Application>("no/such/settings.ini");
        app->profiler = std::make_unique<ProfilerOverlay>();
        ASSERT_TRUE(app->profiler->show());
    }
    void TearDown() override { RenderCommand::setPassTiming(PassTiming::Off); }

    // Draws one frame of the scene as the application does and hands the overlay its numbers;
    // `now` moves on by more than the overlay's refresh interval, so the text is new every frame.
    OrbTest::Image frame(Scene& scene) {
        RenderCommand::resetPassStats();
        scene.update(Timestep(0.0f));
        scene.render(*renderer, &app->profiler->canvas);
        OrbTest::Image image = OrbTest::readWindow();
        now += 0.6;
        app->profiler->record({.update = 0.25, .render = 1.5}, RenderCommand::passStats(), now, Width,
                              Height);
        return image;
    }

    ProfilerOverlay& overlay() { return *app->profiler; }

    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Application> app;
    double now = 100.0;
};

} // namespace

// Each pass that ran gets one row with the renderer's own counts, and a pass that drew something
// measurable has a GPU time above 0.
TEST_F(ProfilerOverlayTest, ShowsARowPerPassWithItsCounts) {
    RenderCommand::setPassTiming(PassTiming::TimerQueries);
    auto scene = cubeScene("0 0 0 1");
    for (int i = 0; i < 3; ++i)
        frame(*scene);
    glFinish(); // the queries of the earlier frames have their results
    frame(*scene);

    const std::map<std::string, Row> rows = passRows(overlay());
    for (const char* pass : {"shadow", "predepth", "lighting", "sky", "bloom", "screen", "ui"})
        EXPECT_TRUE(rows.contains(pass)) << pass;
    for (const PassStats& pass : RenderCommand::passStats()) {
        ASSERT_TRUE(rows.contains(pass.name)) << pass.name;
        const Row& row = rows.at(pass.name);
        EXPECT_EQ(row.draws, pass.draws) << pass.name;
        EXPECT_EQ(row.instances, pass.instances) << pass.name;
        EXPECT_EQ(row.triangles, pass.triangles) << pass.name;
        EXPECT_GE(row.gpuMilliseconds, 0.0) << pass.name;
    }
    // One cube of twelve triangles, drawn once into the depth pre-pass and once lit.
    for (const char* pass : {"predepth", "lighting"}) {
        EXPECT_EQ(rows.at(pass).draws, 1u) << pass;
        EXPECT_EQ(rows.at(pass).instances, 1u) << pass;
        EXPECT_EQ(rows.at(pass).triangles, 12u) << pass;
    }
    EXPECT_GT(rows.at("lighting").gpuMilliseconds, 0.0) << "the lit pass shades every pixel of the window";
    EXPECT_NE(overlay().lines()[1].find("cpu ms  update 0.25  render 1.50"), std::string::npos)
        << overlay().lines()[1];
}

// The frame time is the time between two records, and the median covers the last second only.
TEST_F(ProfilerOverlayTest, FrameTimeAndTheMedianOfTheLastSecond) {
    const std::vector<PassStats> none;
    // Frames of 460, 10, 10, 10 and 40 ms; the text is refreshed at the first record and again
    // half a second later.
    for (double at : {0.0, 0.46, 0.47, 0.48, 0.49, 0.53})
        overlay().record({}, none, at, Width, Height);
    EXPECT_NE(overlay().lines()[0].find("frame 40.00 ms  median 10.00 ms  100.0 fps"), std::string::npos)
        << overlay().lines()[0];
    // After a long frame the earlier ones are more than a second old.
    overlay().record({}, none, 1.6, Width, Height);
    EXPECT_NE(overlay().lines()[0].find("frame 1070.00 ms  median 1070.00 ms"), std::string::npos)
        << overlay().lines()[0];
}

// Hidden, a record changes nothing: no text is composed or laid out.
TEST_F(ProfilerOverlayTest, HiddenItNeitherComposesNorLaysOut) {
    auto scene = cubeScene("0 0 0 1");
    frame(*scene);
    const std::vector<std::string> shown = overlay().lines();
    const UiText& first = *overlay().canvas.get<UiText>("line0");
    const std::vector<glm::vec4> glyphs = first.vertexList;

    overlay().hide();
    std::vector<PassStats> other = RenderCommand::passStats();
    other.push_back(PassStats{.name = "another", .draws = 7});
    overlay().record({.update = 9.0, .render = 9.0}, other, now + 5.0, Width * 2, Height * 2);
    EXPECT_EQ(overlay().lines(), shown);
    EXPECT_EQ(first.vertexList, glyphs);
    EXPECT_FALSE(first.contentDirty);
}

// Light text on a dark panel: over a white and over a black background, the panel around the text
// is dark and the text on it bright.
TEST_F(ProfilerOverlayTest, ReadableOverBrightAndDarkScenes) {
    for (const char* shade : {"1 1 1 1", "0 0 0 1"}) {
        SCOPED_TRACE(shade);
        auto scene = cubeScene(shade);
        frame(*scene); // lays the text out
        const OrbTest::Image image = frame(*scene);
        if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
            image.save(std::string(dir) + "/profiler_overlay_" + shade[0] + ".png");

        const UiRect& panel = *overlay().canvas.get<UiRect>("panel");
        // The panel's left padding, beside the text, halfway down (bounds are measured from the top).
        const int x = static_cast<int>(panel.bounds.x) + 3;
        const int y = static_cast<int>((panel.bounds.y + panel.bounds.w) / 2.0f);
        EXPECT_LT(image.luminance(x, y), 0.25f);
        // Every line lies on the panel, and its glyphs draw bright pixels.
        for (std::size_t i = 0; i < overlay().lines().size(); ++i) {
            const UiText& line = *overlay().canvas.get<UiText>("line" + std::to_string(i));
            ASSERT_FALSE(line.vertexList.empty());
            float brightest = 0.0f;
            for (std::size_t q = 0; q < line.vertexList.size(); q += 4) {
                const glm::vec4 low = line.vertexList[q], high = line.vertexList[q + 2];
                EXPECT_GE(low.x, panel.bounds.x);
                EXPECT_LE(high.x, panel.bounds.z);
                EXPECT_GE(Height - high.y, panel.bounds.y);
                EXPECT_LE(Height - low.y, panel.bounds.w);
                for (int py = static_cast<int>(Height - high.y); py < static_cast<int>(Height - low.y); ++py)
                    for (int px = static_cast<int>(low.x); px < static_cast<int>(high.x); ++px)
                        brightest = std::max(brightest, image.luminance(px, py));
            }
            EXPECT_GT(brightest, 0.8f) << "line " << i;
        }
    }
}
