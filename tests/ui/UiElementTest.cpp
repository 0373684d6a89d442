/*
 * Checks how a UI canvas gets its elements, from XML or from calls in code, and how it turns their
 * lengths and alignments into quads. Layout happens in update, which takes the window size as
 * plain numbers, so no test here opens a window. A set edge is measured to the anchor, and the
 * alignment then decides which part of the element lies on that anchor. Vertices count y upwards
 * from the bottom of the window, while bounds count it downwards from the top. Later tests cover
 * refused input and the dirty flags that tell update what to recompute.
 */
#include <gtest/gtest.h>

#include <climits>

#include <pugixml.hpp>

#include "engine/ui/UiCanvasComponent.h"

using namespace OrbEngine;

namespace {

// A canvas filled from the children of a canvas element, as a scene file would.
UiCanvasComponent canvasFromXml(const std::string& children) {
    // The document is destroyed on return, so nothing the canvas keeps may point into it.
    pugi::xml_document document;
    document.load_string(("<UiCanvasComponent>" + children + "</UiCanvasComponent>").c_str());
    UiCanvasComponent canvas;
    canvas.load(document.first_child());
    return canvas;
}

// The expected positions are in pixels with y counted from the bottom of the window.
struct LayoutCase {
    const char* name;
    const char* xml; // one element with id "e"
    uint32_t width, height;
    glm::vec2 anchor;
    glm::vec2 lowerLeft, upperRight; // of the element's quad
};

// For "RightInViewportWidths", 10vw of 1000 is 100, so the anchor is at x = 1000 - 100 = 900. No
// vertical edge is set, which leaves y at 0, and the centred 20 by 20 quad reaches 10 to each
// side. The circle gives only a width and is as tall as it is wide. In the last case 10vh of 200
// makes the width 20, so the quad spans 190 to 210 around 50vw of 400.
const LayoutCase layoutCases[] = {
    {"TopLeftInsetRect",
     R"(<UiRect id="e" left="10" top="10" x-align="left" y-align="top" width="100" height="50"/>)",
     800,
     600,
     {10, 590},
     {10, 540},
     {110, 590}},
    {"RightInViewportWidths",
     R"(<UiRect id="e" right="10vw" width="20" height="20"/>)",
     1000,
     500,
     {900, 0},
     {890, -10},
     {910, 10}},
    {"NoEdgesCentredCircle", R"(<UiCircle id="e" width="100"/>)", 800, 600, {0, 0}, {-50, -50}, {50, 50}},
    {"LeftWinsOverRightTopOverBottom",
     R"(<UiRect id="e" left="5" right="50" top="5" bottom="50" x-align="left" y-align="top" width="10" height="10"/>)",
     100,
     100,
     {5, 95},
     {5, 85},
     {15, 95}},
    {"RightAndBottomAligned",
     R"(<UiRect id="e" right="10" bottom="20" x-align="right" y-align="bottom" width="30" height="40"/>)",
     200,
     100,
     {190, 20},
     {160, 20},
     {190, 60}},
    {"UnknownAlignmentWordCentres",
     R"(<UiRect id="e" left="50vw" bottom="10vh" x-align="middle" y-align="whatever" width="10vh" height="4"/>)",
     400,
     200,
     {200, 20},
     {190, 18},
     {210, 22}},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesTheQuadAgainstTheWindowEdges) {
    const LayoutCase& c = GetParam();
    UiCanvasComponent canvas = canvasFromXml(c.xml);
    canvas.update(c.width, c.height);
    const UiElement& e = *canvas.elements.at("e");
    const std::vector<glm::vec4>& v = e.vertices();
    // Vertices 0 and 2 are opposite corners, enough to fix the rectangle; the size is asserted
    // before they are indexed.
    ASSERT_EQ(v.size(), 4u);
    // Viewport shares are multiplied out in floats.
    for (const auto& [actual, expected] :
         {std::pair(e.anchor, c.anchor), std::pair(glm::vec2(v[0]), c.lowerLeft),
          std::pair(glm::vec2(v[2]), c.upperRight)}) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    }
}

// The case name becomes part of the test name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Canvas, Layout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, RectangleBoundsAreInMouseCoordinatesAndIncludeTheEdges) {
    UiCanvasComponent canvas = canvasFromXml(
        R"(<UiRect id="e" left="10" top="10" x-align="left" y-align="top" width="100" height="50"/>)");
    canvas.update(800, 600);
    const UiRect& rect = *canvas.get<UiRect>("e");
    // Bounds hold left, top, right and bottom. The top edge is 10 below the window's top and the
    // bottom edge 60, which are heights 590 and 540 in the vertices.
    EXPECT_EQ(rect.bounds, glm::vec4(10, 10, 110, 60));
    EXPECT_TRUE(rect.containsPoint({10, 10}));
    EXPECT_TRUE(rect.containsPoint({110, 60}));
    EXPECT_FALSE(rect.containsPoint({110.5f, 30}));
    EXPECT_FALSE(rect.containsPoint({50, 9.5f}));
    // Texture coordinates: a rectangle's v is 1 at its bottom edge, a circle's 0.
    EXPECT_EQ(rect.vertexList[0], glm::vec4(10, 540, 0, 1));
    EXPECT_EQ(rect.vertexList[2], glm::vec4(110, 590, 1, 0));
}

TEST(Canvas, ScriptCreatedAndSceneFileElementsStartDifferently) {
    UiCanvasComponent canvas = canvasFromXml(R"(<UiRect id="file"/><UiCircle id="disc"/>)");
    const UiRect& created = canvas.createRect("script");
    const UiRect& file = *canvas.get<UiRect>("file");

    // Code-made elements start at the left and top with all colours zero, alpha included. The
    // loader instead centres an element and makes it opaque black where attributes are absent.
    EXPECT_EQ(created.xAlign, HorizontalAlignment::Left);
    EXPECT_EQ(created.yAlign, VerticalAlignment::Top);
    EXPECT_EQ(created.fillColor, glm::vec4(0.0f));
    EXPECT_EQ(created.lineColor, glm::vec4(0.0f));
    EXPECT_EQ(file.xAlign, HorizontalAlignment::Center);
    EXPECT_EQ(file.yAlign, VerticalAlignment::Center);
    EXPECT_EQ(file.fillColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(canvas.get<UiCircle>("disc")->lineColor, glm::vec4(0, 0, 0, 1));
    for (const UiRect* r : {&created, &file}) {
        // An unset edge is a state of its own, not a length of 0. Both dirty flags start set, so
        // the first update with a real size lays the element out.
        EXPECT_FALSE(r->top.isSet() || r->right.isSet() || r->bottom.isSet() || r->left.isSet());
        EXPECT_EQ(r->zIndex, 0);
        EXPECT_TRUE(r->layoutDirty);
        EXPECT_TRUE(r->contentDirty);
        EXPECT_EQ(r->texture, nullptr);
    }
    const UiText& text = canvas.createText("label");
    EXPECT_EQ(text.color, glm::vec4(0.0f));
    EXPECT_TRUE(text.kerning);
    // Code may create a text before it has a font, whereas loading one without a font is fatal.
    EXPECT_EQ(text.font, nullptr);
}

TEST(Canvas, ReadsAttributeSyntax) {
    UiCanvasComponent canvas = canvasFromXml(R"(
        <UiRect id="a" width="50vw" height="10vh" z-index="0x10" line-width="abc" fill-color="1 0.5 0.25 0.125"/>
        <UiRect id="b" width="12" height="-3" z-index="99999999999" line-width="2.5"/>
        <UiRect id="c" z-index="-7"/>)");
    const UiRect& a = *canvas.get<UiRect>("a");
    // Viewport lengths are stored as a share of the window side, so 50vw is kept as 0.5 and
    // multiplied out at layout.
    EXPECT_EQ(a.width.unit, LengthUnit::ViewportWidth);
    EXPECT_FLOAT_EQ(a.width.value, 0.5f);
    EXPECT_EQ(a.height.unit, LengthUnit::ViewportHeight);
    EXPECT_FLOAT_EQ(a.height.value, 0.1f);
    // The 0x prefix is understood: 0x10 is 16.
    EXPECT_EQ(a.zIndex, 16);
    // An unreadable line width falls back to 0, while an unreadable width or colour ends the
    // program.
    EXPECT_EQ(a.lineWidth, 0.0f);
    EXPECT_EQ(a.fillColor, glm::vec4(1, 0.5f, 0.25f, 0.125f));
    const UiRect& b = *canvas.get<UiRect>("b");
    EXPECT_EQ(b.width.unit, LengthUnit::Pixels);
    EXPECT_EQ(b.width.value, 12.0f);
    EXPECT_EQ(b.height.value, -3.0f);
    // A number too large for an int is held at the largest int instead of wrapping round.
    EXPECT_EQ(b.zIndex, INT_MAX);
    EXPECT_EQ(b.lineWidth, 2.5f);
    EXPECT_EQ(canvas.get<UiRect>("c")->zIndex, -7);
}

TEST(Canvas, LengthAndColourSyntax) {
    // A length is one number with an optional vw or vh. A unit alone, empty text, another suffix
    // or a second number gives no value.
    EXPECT_FALSE(parseUiLength("vw"));
    EXPECT_FALSE(parseUiLength(""));
    EXPECT_FALSE(parseUiLength("12px"));
    EXPECT_FALSE(parseUiLength("1 2"));
    EXPECT_EQ(parseUiLength("1vh")->unit, LengthUnit::ViewportHeight);
    EXPECT_EQ(parseUiLength("-1")->value, -1.0f);
    // A colour is exactly four numbers with a single space between them, so three, five or a
    // double space are refused.
    EXPECT_FALSE(parseUiColor("0 0 1"));
    EXPECT_FALSE(parseUiColor("0 0 0 1 1"));
    EXPECT_FALSE(parseUiColor("0  0 0 1"));
    EXPECT_FALSE(parseUiColor("red"));
    EXPECT_EQ(*parseUiColor("0.5 0 1e-1 1"), glm::vec4(0.5f, 0, 0.1f, 1));
}

// Each statement runs in a child process, so the abort it expects leaves the following checks
// unaffected.
TEST(CanvasDeathTest, RejectsBrokenElements) {
    EXPECT_DEATH(canvasFromXml(R"(<UiRect width="1"/>)"), "ID of UIElement must be set!");
    EXPECT_DEATH(canvasFromXml(R"(<UiCircle id=""/>)"), "ID of UIElement must be set!");
    // Ids are shared by all element types. The text names a font, so the repeated id is the only
    // thing wrong with it.
    EXPECT_DEATH(canvasFromXml(R"(<UiRect id="x"/><UiText id="x" font="SpaceMono-Bold.ttf"/>)"),
                 "ID of UIElement already used!");
    EXPECT_DEATH(canvasFromXml(R"(<UiText id="t" text="hi"/>)"), "UIText: Font must be set!");
    EXPECT_DEATH(canvasFromXml(R"(<UiRect id="r" width="vw"/>)"),
                 "UI element \"r\": width \"vw\" is not a length");
    EXPECT_DEATH(canvasFromXml(R"(<UiCircle id="c" fill-color="0 0 1"/>)"),
                 "UI element \"c\": fill-color \"0 0 1\" is not a colour");
}

TEST(CanvasDeathTest, CreatingATakenIdIsFatal) {
    UiCanvasComponent canvas;
    canvas.createRect("button");
    EXPECT_DEATH(canvas.createText("button"), "ID of UIElement already used!");
    EXPECT_DEATH(canvas.createRect("button"), "ID of UIElement already used!");
}

TEST(Canvas, LookupRemovalAndOtherElementsAreIgnored) {
    UiCanvasComponent canvas = canvasFromXml(R"(<UiRect id="r"/><Unknown id="u"/><UiCircle id="c"/>)");
    // The unknown element is skipped without an error, which leaves two of the three.
    EXPECT_EQ(canvas.elements.size(), 2u);
    EXPECT_TRUE(canvas.contains("r"));
    EXPECT_FALSE(canvas.contains("u"));
    EXPECT_NE(canvas.get<UiRect>("r"), nullptr);
    // Asking for the wrong type gives null just as an absent id does, so the caller has to check
    // the result.
    EXPECT_EQ(canvas.get<UiText>("r"), nullptr);
    EXPECT_EQ(canvas.get<UiCircle>("missing"), nullptr);
    canvas.removeElement("r");
    // Removing an id that is already gone does nothing.
    canvas.removeElement("r");
    EXPECT_FALSE(canvas.contains("r"));
    EXPECT_TRUE(canvas.contains("c"));
}

TEST(Canvas, MinimisedWindowChangesNothing) {
    UiCanvasComponent canvas = canvasFromXml(R"(<UiRect id="r" left="10" width="5" height="5"/>)");
    // A size of 0 by 0 must leave the flags set and the last size unrecorded. If it cleared the
    // flags, the element would count as laid out while still having no vertices.
    canvas.update(0, 0);
    const UiRect& rect = *canvas.get<UiRect>("r");
    EXPECT_TRUE(rect.layoutDirty);
    EXPECT_TRUE(rect.contentDirty);
    EXPECT_TRUE(rect.vertexList.empty());
    EXPECT_EQ(canvas.lastWidth, 0u);
    canvas.update(100, 100);
    EXPECT_FALSE(rect.layoutDirty);
    EXPECT_FALSE(rect.contentDirty);
    EXPECT_EQ(canvas.lastWidth, 100u);
}

TEST(Canvas, ChangesTakeEffectOnlyWithTheirDirtyFlagOrAResize) {
    UiCanvasComponent canvas;
    UiRect& rect = canvas.createRect("r");
    rect.width = {0.1f, LengthUnit::ViewportWidth};
    rect.height = {10.0f, LengthUnit::Pixels};
    rect.left = {10.0f, LengthUnit::Pixels};
    rect.top = {10.0f, LengthUnit::Pixels};
    canvas.update(200, 100);
    // 0.1 of 200 is 20, which added to the left edge at 10 gives 30; 10 below the top of 100 is
    // 90.
    EXPECT_EQ(rect.vertexList[2], glm::vec4(30, 90, 1, 0));

    rect.width = {50.0f, LengthUnit::Pixels};
    rect.left = {0.0f, LengthUnit::Pixels};
    canvas.update(200, 100);
    EXPECT_EQ(rect.vertexList[2], glm::vec4(30, 90, 1, 0)) << "no flag: the old vertices stay";

    rect.layoutDirty = true;
    canvas.update(200, 100);
    // Only layoutDirty was set, but the anchor moved from x = 10 to 0. The quad is therefore
    // rebuilt and takes in the new width as well, which puts its right edge at 50.
    EXPECT_EQ(rect.anchor, glm::vec2(0, 90));
    EXPECT_EQ(rect.vertexList[2], glm::vec4(50, 90, 1, 0)) << "a new anchor rebuilds the quad";

    rect.width = {0.5f, LengthUnit::ViewportWidth};
    // No flag is set here; the new size alone triggers the layout. Half of 400 is 200, and the
    // quad hangs from 300 - 10 = 290 down to 280, which is 10 to 20 in the bounds.
    canvas.update(400, 300);
    EXPECT_EQ(rect.vertexList[0], glm::vec4(0, 280, 0, 1)) << "a resize re-lays out everything";
    EXPECT_EQ(rect.vertexList[2], glm::vec4(200, 290, 1, 0));
    EXPECT_EQ(rect.bounds, glm::vec4(0, 10, 200, 20));
}

} // namespace
