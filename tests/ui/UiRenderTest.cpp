/*
 * Checks how a canvas of UI elements becomes draw batches, and which pixels those batches give.
 * The batch tests fill the fixture's canvas, lay it out with update(), hand it to the renderer and
 * read the counts and vertices left in renderer->frame.ui, keyed by z-index. The limit tests run a
 * table of fill functions through the same path, up to each limit and then beyond it in a death
 * test. The pixel tests build a scene from XML, render it and compare window pixels. Layout has to
 * come before submission, because the batches take their vertices from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Components.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiCanvasComponent.h"
#include "tests/support/GLFixture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;

namespace {

constexpr int WindowWidth = 320, WindowHeight = 240;

// Dereferences the resource manager of the EngineContext, so it may run only once that exists. The
// limit table therefore calls it from inside a fill function and not while the table itself is
// initialised.
Font& spaceMono() {
    return *EngineContext::get().resourceManager->get<Font>("SpaceMono-Bold.ttf");
}

// One opaque grey texel. Each call makes a texture of its own, so two calls count as two textures
// in a batch, whatever their shades.
std::unique_ptr<Texture2D> solidTexture(uint8_t shade) {
    const uint8_t pixel[] = {shade, shade, shade, 255};
    return std::make_unique<Texture2D>(pixel, 1, 1, TextureFilter::Nearest, TextureWrap::ClampToEdge);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty canvas and a new
// renderer. The window is opened before the renderer, which gets the same size.
class UiRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrbTest::glWindow(WindowWidth, WindowHeight);
        renderer = std::make_unique<Renderer>(WindowWidth, WindowHeight);
    }

    // Adds a 10 x 10 pixel rectangle. The reference points at the element in the canvas, so a
    // caller can go on changing it before submit(). A null texture leaves the rectangle
    // untextured, which shows up as slot -1 in its vertices.
    UiRect& rect(const std::string& id, int32_t z, Texture2D* texture = nullptr) {
        UiRect& r = canvas.createRect(id);
        r.width = r.height = {10.0f, LengthUnit::Pixels};
        r.zIndex = z;
        r.texture = texture;
        return r;
    }

    // Lays out, then batches. An element added between the two steps would have no vertices yet
    // and would drop out of the counts.
    void submit() {
        canvas.update(WindowWidth, WindowHeight);
        renderer->submitCanvas(canvas);
    }

    UiCanvasComponent canvas;
    std::unique_ptr<Renderer> renderer;
};

// Two rectangles share z-index 0 and the other elements have one each, so four batches are
// expected. The signed z-index -1 becomes the unsigned key 0xFFFFFFFF, which puts that batch after
// all the others.
TEST_F(UiRenderTest, BatchesByZIndexInUnsignedOrder) {
    rect("a", 0);
    rect("b", 0);
    rect("c", 1);
    canvas.createCircle("d").zIndex = 5;
    UiText& text = canvas.createText("e");
    text.font = &spaceMono();
    text.text = "ab";
    text.size = {20.0f, LengthUnit::Pixels};
    text.zIndex = -1;
    submit();

    std::vector<uint32_t> keys;
    for (const auto& [z, batch] : renderer->frame.ui)
        keys.push_back(z);
    // The keys are compared in the order in which the container yields them, so this checks the
    // drawing order as well as the set of batches.
    EXPECT_EQ(keys, (std::vector<uint32_t>{0, 1, 5, 0xFFFFFFFFu}));
    const UiBatch& zero = renderer->frame.ui.at(0);
    // Each element is a quad of 4 vertices and 6 indices: two rectangles give 2 * 6 = 12 indices
    // and 2 * 4 = 8 vertices.
    EXPECT_EQ(zero.rectIndexCount, 12u);
    EXPECT_EQ(zero.rectVertices.size(), 8u);
    EXPECT_EQ(zero.circleIndexCount + zero.textIndexCount, 0u);
    EXPECT_EQ(renderer->frame.ui.at(1).rectIndexCount, 6u);
    EXPECT_EQ(renderer->frame.ui.at(5).circleIndexCount, 6u);
    const UiBatch& last = renderer->frame.ui.at(0xFFFFFFFFu);
    // Text counts by glyph: "ab" is two quads, hence 12 indices and 8 vertices from a single
    // UiText.
    EXPECT_EQ(last.textIndexCount, 12u);
    EXPECT_EQ(last.textVertices.size(), 8u);
    EXPECT_EQ(last.fontCount, 1u);
    // A font slot holds the GL name of the font's atlas texture, not a reference to the Font.
    EXPECT_EQ(last.fonts[0], spaceMono().atlas->id);
}

// Elements that were never laid out (the canvas was only ever updated at a window size of 0x0,
// or they were added after its last update) have no vertices and must add no indices: the draw
// would read past the vertices that were uploaded.
TEST_F(UiRenderTest, ElementsNeverLaidOutAddNoIndices) {
    rect("early", 0);
    canvas.createCircle("earlyCircle").zIndex = 0;
    canvas.update(0, 0);
    renderer->submitCanvas(canvas);
    {
        // at() throws when the key is missing, so the test also relies on a batch for z-index 0
        // existing even though nothing was added to it.
        const UiBatch& batch = renderer->frame.ui.at(0);
        EXPECT_EQ(batch.rectIndexCount, 0u);
        EXPECT_EQ(batch.circleIndexCount, 0u);
        EXPECT_TRUE(batch.rectVertices.empty());
    }
    // Drops the batch of the first half, so that the counts below come from the second submission
    // alone.
    renderer->frame.ui.clear();

    // This update lays out the two early elements. The late ones are created after it and stay
    // without vertices, so one rectangle and one circle are left to count.
    canvas.update(WindowWidth, WindowHeight);
    rect("late", 0);
    canvas.createCircle("lateCircle").zIndex = 0;
    renderer->submitCanvas(canvas);
    const UiBatch& batch = renderer->frame.ui.at(0);
    EXPECT_EQ(batch.rectVertices.size(), 4u);
    EXPECT_EQ(batch.rectIndexCount, 6u) << "only the laid-out rectangle counts";
    EXPECT_EQ(batch.circleVertices.size(), 4u);
    EXPECT_EQ(batch.circleIndexCount, 6u);
}

// Three textured rectangles use two textures, so a batch has to reuse the slot of a texture it
// already holds: the expected count is 2, not 3.
TEST_F(UiRenderTest, TexturesShareSlotsByGlName) {
    const auto first = solidTexture(10), second = solidTexture(20);
    rect("plain", 0);
    rect("one", 0, first.get());
    rect("two", 0, second.get());
    rect("oneAgain", 0, first.get());
    submit();

    const UiBatch& batch = renderer->frame.ui.at(0);
    EXPECT_EQ(batch.textureCount, 2u);
    // Remembers the slot first seen for each GL name, to check that later vertices with that
    // texture carry the same slot.
    std::map<uint32_t, float> slotOfTexture;
    for (const RectVertex& v : batch.rectVertices) {
        // Untextured vertices are skipped before the cast below, since a negative slot cannot
        // index the texture table.
        if (v.textureSlot < 0.0f) {
            EXPECT_EQ(v.textureSlot, -1.0f);
            continue;
        }
        const uint32_t name = batch.textures[static_cast<std::size_t>(v.textureSlot)];
        EXPECT_TRUE(name == first->id || name == second->id);
        // emplace() leaves an existing entry alone, so it->second is the first slot seen for this
        // name and the comparison catches a second, different one.
        auto [it, fresh] = slotOfTexture.emplace(name, v.textureSlot);
        EXPECT_EQ(it->second, v.textureSlot);
    }
    // Without this the loop would also pass if no vertex had a texture slot at all.
    EXPECT_EQ(slotOfTexture.size(), 2u);
}

// Fills `canvas` with n of something that a batch limits; the limit itself is accepted and one
// more is fatal with the message.
struct LimitCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    int limit;
    // EXPECT_DEATH matches this as a regular expression against what the dying process writes to
    // stderr.
    const char* message;
    // A plain function pointer, so the lambdas in the table cannot capture anything. What they
    // must keep alive goes into the two vectors below.
    void (*fill)(UiCanvasComponent& canvas, int n);
};

// Elements refer to textures and fonts by raw pointer, so these vectors own them beyond the call
// to fill(). Growing a vector moves the unique_ptrs but not the objects they point to.
std::vector<std::unique_ptr<Texture2D>> textures;
std::vector<std::unique_ptr<Font>> fonts;

// The fill functions leave the z-index at its default, so everything lands in the batch with key
// 0, the one the test reads. Ids are the running number, which keeps them distinct within one
// canvas.
const LimitCase limitCases[] = {
    {"Rectangles", 5000, "Cannot render that many UIRects",
     [](UiCanvasComponent& c, int n) {
         for (int i = 0; i < n; ++i)
             c.createRect(std::to_string(i));
     }},
    {"Circles", 5000, "Cannot render that many UICircles",
     [](UiCanvasComponent& c, int n) {
         for (int i = 0; i < n; ++i)
             c.createCircle(std::to_string(i));
     }},
    {"TextGlyphs", 5000, "Cannot render that many UIText",
     [](UiCanvasComponent& c, int n) {
         // The glyphs are what is limited, so one element with n letters is enough.
         UiText& text = c.createText("t");
         text.font = &spaceMono();
         text.text.assign(static_cast<std::size_t>(n), 'H');
         text.size = {4.0f, LengthUnit::Pixels};
     }},
    {"Textures", 15, "Cannot render that many different Textures on a single z-index",
     [](UiCanvasComponent& c, int n) {
         for (int i = 0; i < n; ++i) {
             textures.push_back(solidTexture(static_cast<uint8_t>(i)));
             c.createRect(std::to_string(i)).texture = textures.back().get();
         }
     }},
    {"Fonts", 3, "Cannot render that many different Fonts on a single z-index",
     [](UiCanvasComponent& c, int n) {
         for (int i = 0; i < n; ++i) {
             // Loads the same file again for each element. Going through spaceMono() would give
             // them one shared atlas, and the batch would count a single font.
             fonts.push_back(std::make_unique<Font>("SpaceMono-Bold.ttf"));
             UiText& text = c.createText(std::to_string(i));
             text.font = fonts.back().get();
             text.text = "x";
         }
     }},
};

class UiLimitTest : public UiRenderTest, public ::testing::WithParamInterface<LimitCase> {};

// For the quad kinds the limit of 5000 means 5000 * 6 = 30000 indices, the figure checked below.
TEST_P(UiLimitTest, TheLimitIsAcceptedAndOneMoreIsFatal) {
    const LimitCase& c = GetParam();
    c.fill(canvas, c.limit);
    submit();
    const UiBatch& batch = renderer->frame.ui.at(0);
    // One condition serves all five cases: the kind that was filled has to reach its own full
    // count.
    EXPECT_TRUE(batch.rectIndexCount == 30000 || batch.circleIndexCount == 30000 ||
                batch.textIndexCount == 30000 || batch.textureCount == 15 || batch.fontCount == 3);

    // A second canvas lets fill() use the ids from "0" on again.
    UiCanvasComponent more;
    c.fill(more, c.limit + 1);
    more.update(WindowWidth, WindowHeight);
    // The submission runs in a child process, so the fatal exit does not end the test program.
    EXPECT_DEATH(renderer->submitCanvas(more), c.message);
}

// Names each case after its table entry, as in
// Batches/UiLimitTest.TheLimitIsAcceptedAndOneMoreIsFatal/Fonts.
INSTANTIATE_TEST_SUITE_P(Batches, UiLimitTest, ::testing::ValuesIn(limitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Pixels ---------------------------------------------------------------------------------

// A camera, and a canvas whose first element paints the window black at z-index 0, so that
// every test element (z-index 1 and up) has a known background.
std::unique_ptr<Scene> uiScene(const std::string& elements) {
    return OrbTest::sceneFromXml(
        OrbTest::sceneXml(OrbTest::entityXml(R"(id="camera")", R"(<CameraComponent primary="true"/>)") +
                          OrbTest::entityXml(R"(id="canvas")",
                                             R"(<UiCanvasComponent><UiRect id="background" width="100vw"
                                                 height="100vh" left="0" bottom="0" x-align="left"
                                                 y-align="bottom" fill-color="0 0 0 1"/>)" +
                                                 elements + "</UiCanvasComponent>")),
        WindowWidth, WindowHeight);
}

// Finds the entity by the id that uiScene() gives it. The reference belongs to the scene and must
// not outlive it.
UiCanvasComponent& canvasOf(Scene& scene) {
    return scene.get<UiCanvasComponent>(scene.findEntity("canvas"));
}

// Every channel must differ by less than 0.02, which lets through an error of 5 steps out of 255
// (0.0196) but not of 6 (0.0235).
bool near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(0.02f)));
}

class UiPixelTest : public UiRenderTest {
protected:
    // The statistics are reset first so that uiDraws() afterwards covers this frame alone. If
    // ORB_TEST_IMAGES names a folder, the image is also saved there under the test's name, so a
    // second render in the same test overwrites the first.
    OrbTest::Image render(Scene& scene) {
        RenderCommand::resetPassStats();
        OrbTest::Image image = OrbTest::renderScene(scene, *renderer);
        if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
            image.save(std::string(dir) + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        return image;
    }
    // Returns 0 when no pass called "ui" was recorded. Call it after render().
    uint32_t uiDraws() const {
        for (const PassStats& s : RenderCommand::passStats())
            if (s.name == "ui")
                return s.draws;
        return 0;
    }
};

TEST_F(UiPixelTest, RectangleCoversExactlyItsPixelsWithAnOutlineOfTheAskedWidth) {
    auto scene = uiScene(R"(<UiRect id="r" left="10" top="20" x-align="left" y-align="top" width="100"
        height="50" fill-color="1 0 0 1" line-width="4" line-color="0 1 0 1" z-index="1"/>)");
    const OrbTest::Image image = render(*scene);
    int wrong = 0;
    // The scanned area reaches past the rectangle on all four sides, so a shape that is too large
    // or displaced fails as well.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 130; ++x) {
            glm::vec3 expected(0.0f);
            if (x >= 10 && x < 110 && y >= 20 && y < 70) {
                // Number of pixels between this one and the nearest side. Along the left side x =
                // 10 to 13 give 0 to 3 and are outline, while x = 14 gives 4 and is fill: the
                // outline lies inside the rectangle's box.
                const int edge = std::min(std::min(x - 10, 109 - x), std::min(y - 20, 69 - y));
                expected = edge < 4 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            }
            // The increment runs only for a wrong pixel, so the first five are reported one by one
            // and the rest only counted.
            if (!near(image.at(x, y), expected) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
    // The background at z-index 0 is one draw, the tested rectangle at 1 the other.
    EXPECT_EQ(uiDraws(), 2u) << "one draw per kind and z-index";
}

TEST_F(UiPixelTest, TextDrawsGlyphPixelsInsideItsQuadsOnly) {
    auto scene = uiScene(R"(<UiText id="t" font="SpaceMono-Bold.ttf" text="Hi" size="64" left="20" top="30"
        x-align="left" y-align="top" color="1 1 1 1" z-index="1"/>)");
    const OrbTest::Image image = render(*scene);
    const UiText& text = *canvasOf(*scene).get<UiText>("t");
    // An assertion that ends the test, since the code below indexes both quads.
    ASSERT_EQ(text.vertexList.size(), 8u);

    // Vertices q and q + 2 are opposite corners of a glyph's quad, lower left and upper right.
    // Image rows count down from the top while vertices count up from the bottom, so row 30 has
    // its centre at y = 240 - 30 - 0.5 = 209.5.
    auto insideQuad = [&](int x, int y) {
        const glm::vec2 centre(x + 0.5f, WindowHeight - y - 0.5f); // window pixels, y up
        for (std::size_t q = 0; q < text.vertexList.size(); q += 4)
            if (centre.x >= text.vertexList[q].x && centre.x <= text.vertexList[q + 2].x &&
                centre.y >= text.vertexList[q].y && centre.y <= text.vertexList[q + 2].y)
                return true;
        return false;
    };
    int lit = 0, quadPixels = 0, strayPixels = 0;
    for (int y = 0; y < WindowHeight; ++y) {
        for (int x = 0; x < WindowWidth; ++x) {
            const bool bright = image.luminance(x, y) > 0.5f;
            if (insideQuad(x, y)) {
                ++quadPixels;
                lit += bright;
            } else if (image.luminance(x, y) > 0.02f) {
                ++strayPixels;
            }
        }
    }
    EXPECT_EQ(strayPixels, 0);
    // Guards against quads that stay empty, which the stray pixel count alone would accept.
    EXPECT_GT(lit, quadPixels / 5);
    // The left stem of the H runs down the left edge of its quad.
    const glm::vec4 h0 = text.vertexList[0], h2 = text.vertexList[2];
    // A tenth of the quad's width in from the left, sampled below at three heights.
    const int stemX = static_cast<int>(h0.x + 0.1f * (h2.x - h0.x));
    for (float t : {0.2f, 0.5f, 0.8f})
        EXPECT_GT(image.luminance(stemX, WindowHeight - static_cast<int>(h0.y + t * (h2.y - h0.y))), 0.9f) << t;
}

// The label comes before the rectangle in the XML and has the same z-index, so its being on top
// shows that the kind decides the order within a batch, not the order of creation.
TEST_F(UiPixelTest, KindsDrawInOrderInsideABatchAndNegativeZIndexesLast) {
    auto scene = uiScene(R"(
        <UiText id="label" font="SpaceMono-Bold.ttf" text="I" size="120" left="60" top="20" x-align="center"
            y-align="top" color="1 1 1 1" z-index="2"/>
        <UiRect id="under" left="20" top="20" x-align="left" y-align="top" width="80" height="120"
            fill-color="1 0 0 1" z-index="2"/>
        <UiRect id="late" left="200" top="20" x-align="left" y-align="top" width="40" height="40"
            fill-color="0 1 0 1" z-index="-1"/>
        <UiRect id="early" left="220" top="40" x-align="left" y-align="top" width="40" height="40"
            fill-color="0 0 1 1" z-index="5"/>
        <UiCircle id="disc" left="160" top="150" width="60" fill-color="1 1 0 1" z-index="1"/>)");
    const OrbTest::Image image = render(*scene);
    const UiText& label = *canvasOf(*scene).get<UiText>("label");
    const glm::vec4 i0 = label.vertexList[0], i2 = label.vertexList[2];
    const glm::ivec2 stem(static_cast<int>((i0.x + i2.x) * 0.5f),
                          WindowHeight - static_cast<int>((i0.y + i2.y) * 0.5f));
    EXPECT_TRUE(near(image.at(stem.x, stem.y), {1, 1, 1})) << "the text drawn over the rectangle";
    EXPECT_TRUE(near(image.at(25, 130), {1, 0, 0}));
    // This pixel lies in both squares: "late" spans 200 to 239 by 20 to 59 and "early" 220 to 259
    // by 40 to 79. Green wins because -1 is drawn as the highest unsigned key.
    EXPECT_TRUE(near(image.at(230, 50), {0, 1, 0})) << "z-index -1 after 5";
    EXPECT_TRUE(near(image.at(250, 70), {0, 0, 1}));
    EXPECT_TRUE(near(image.at(160, 150), {1, 1, 0})) << "disc centre";
    // About 37 pixels from the disc's centre, beyond its radius of 30 but still inside its
    // bounding square.
    EXPECT_TRUE(near(image.at(133, 123), {0, 0, 0})) << "corner of the disc's square";
}

TEST_F(UiPixelTest, TexturedElementsShowTheirImageUpright) {
    auto scene = uiScene("");
    // Two rows, top red and bottom blue.
    const uint8_t rows[] = {255, 0, 0, 255, 0, 0, 255, 255};
    // The elements keep a raw pointer to this texture, so it has to live until render() is done.
    Texture2D image(rows, 1, 2, TextureFilter::Nearest, TextureWrap::ClampToEdge);
    UiRect& r = canvasOf(*scene).createRect("r");
    r.left = {100.0f, LengthUnit::Pixels};
    r.top = {100.0f, LengthUnit::Pixels};
    r.width = r.height = {40.0f, LengthUnit::Pixels};
    // White, because the pixels expected below are the texture's own colours.
    r.fillColor = glm::vec4(1.0f);
    r.texture = &image;
    r.zIndex = 1;
    UiCircle& c = canvasOf(*scene).createCircle("c");
    c.left = {200.0f, LengthUnit::Pixels};
    c.top = {100.0f, LengthUnit::Pixels};
    c.width = {40.0f, LengthUnit::Pixels};
    c.fillColor = glm::vec4(1.0f);
    c.texture = &image;
    c.zIndex = 1;
    const OrbTest::Image pixels = render(*scene);
    // The samples lie about 15 pixels above and below the middle of a 40 pixel box, one in each
    // texel row and both inside the circle's radius of 20.
    EXPECT_TRUE(near(pixels.at(120, 105), {1, 0, 0}));
    EXPECT_TRUE(near(pixels.at(120, 135), {0, 0, 1}));
    EXPECT_TRUE(near(pixels.at(220, 105), {1, 0, 0}));
    EXPECT_TRUE(near(pixels.at(220, 135), {0, 0, 1}));
}

} // namespace
