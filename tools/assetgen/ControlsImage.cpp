// The controls legend shown by the start screen: key caps and mouse pictograms with what they do, on an
// opaque light panel with a navy rim. The game lays the image over a translucent white frame in front of
// the menu; the panel itself must hide the menu (title, buttons and their hover outlines) behind it.
#include <cmath>
#include <string>

#include "Canvas.h"
#include "Images.h"
#include "Outputs.h"

namespace AssetGen {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

const glm::vec4 kInk{0.09f, 0.10f, 0.15f, 1.0f};
const glm::vec4 kMuted{0.36f, 0.38f, 0.45f, 1.0f};
const glm::vec4 kAccent{0.80f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kCapFace{0.985f, 0.985f, 0.99f, 1.0f};
const glm::vec4 kCapSide{0.66f, 0.69f, 0.76f, 1.0f};
const glm::vec4 kCapEdge{0.13f, 0.14f, 0.20f, 1.0f};
const glm::vec4 kShadow{0.0f, 0.0f, 0.05f, 0.18f};
const glm::vec4 kPanel{0.945f, 0.953f, 0.973f, 1.0f};
const glm::vec4 kPanelRim{0.05f, 0.07f, 0.16f, 1.0f}; // the menu panel's navy
constexpr float kPanelRadius = 28.0f;
constexpr float kPanelRimWidth = 5.0f;

class Legend {
public:
    explicit Legend(const std::filesystem::path& fontPath)
        : canvas_(kWidth, kHeight, glm::vec4(0.0f)), font_(fontPath) {}

    // The opaque panel under everything: only its rounded corners stay transparent.
    void panel() {
        const Sdf shape = roundedRect({0.0f, 0.0f}, {float(kWidth), float(kHeight)}, kPanelRadius);
        box(shape, kPanel);
        box(innerStroke(shape, kPanelRimWidth), kPanelRim);
    }

    Canvas& canvas() { return canvas_; }

    void text(const std::string& s, int size, float x, float baseline, const glm::vec4& colour,
              float tracking = 0) {
        font_.draw(canvas_, s, size, x, baseline, colour, tracking);
    }
    void centredText(const std::string& s, int size, float centreX, float baseline, const glm::vec4& colour,
                     float tracking = 0) {
        text(s, size, centreX - 0.5f * font_.measure(s, size, tracking), baseline, colour, tracking);
    }

    // A key cap with its top-left corner at (x, y): a darker skirt below a light face, the label centred on
    // it.
    void keyCap(float x, float y, float w, float h, const std::string& label, int labelSize) {
        const float radius = 12.0f;
        const float lip = 7.0f;
        box(roundedRect({x + 3, y + 6}, {x + w + 3, y + h + 6}, radius), kShadow);
        box(roundedRect({x, y}, {x + w, y + h}, radius), kCapEdge);
        box(roundedRect({x + 2.5f, y + 2.5f}, {x + w - 2.5f, y + h - 2.5f}, radius - 2.5f), kCapSide);
        const glm::vec2 faceMin(x + 6.0f, y + 4.0f);
        const glm::vec2 faceMax(x + w - 6.0f, y + h - lip - 4.0f);
        box(roundedRect(faceMin, faceMax, radius - 5.0f), kCapFace);
        const float centreY = 0.5f * (faceMin.y + faceMax.y);
        centredText(label, labelSize, 0.5f * (faceMin.x + faceMax.x),
                    centreY + 0.5f * font_.capHeight(labelSize), kInk);
    }

    enum class MousePart { None, LeftButton, Wheel };

    // A mouse seen from above, 64 x 100, top-left corner at (x, y); `highlight` paints one part in the
    // accent.
    void mouse(float x, float y, MousePart highlight) {
        const float w = 64.0f;
        const float h = 100.0f;
        const Sdf body = roundedRect({x, y}, {x + w, y + h}, 32.0f);
        box(roundedRect({x + 3, y + 6}, {x + w + 3, y + h + 6}, 32.0f), kShadow);
        box(body, kCapFace);
        const float split = y + 42.0f;
        if (highlight == MousePart::LeftButton) {
            box(intersect(body, roundedRect({x - 2, y - 2}, {x + 0.5f * w, split}, 0.0f)), kAccent);
        }
        box(roundedRect({x + 0.5f * w - 1.5f, y}, {x + 0.5f * w + 1.5f, split}, 0.0f), kCapEdge);
        box(roundedRect({x, split - 1.5f}, {x + w, split + 1.5f}, 0.0f), kCapEdge);
        const Sdf wheel =
            roundedRect({x + 0.5f * w - 6.0f, y + 12.0f}, {x + 0.5f * w + 6.0f, y + 34.0f}, 6.0f);
        box(wheel, kCapEdge);
        box(roundedRect({x + 0.5f * w - 3.5f, y + 14.5f}, {x + 0.5f * w + 3.5f, y + 31.5f}, 3.5f),
            highlight == MousePart::Wheel ? kAccent : kCapSide);
        box(innerStroke(body, 3.0f), kCapEdge);
    }

    // A small filled arrow head at `tip`, pointing along `direction`.
    void arrow(const glm::vec2& tip, const glm::vec2& direction, const glm::vec4& colour) {
        const glm::vec2 d = glm::normalize(direction);
        const glm::vec2 n(-d.y, d.x);
        const glm::vec2 back = tip - d * 16.0f;
        box(convexPolygon({tip, back + n * 11.0f, back - n * 11.0f}), colour);
        const glm::vec2 tail = back - d * 14.0f;
        box(convexPolygon({back + n * 3.0f, back - n * 3.0f, tail - n * 3.0f, tail + n * 3.0f}), colour);
    }

    // Action title with an explanation underneath, starting at x with the title's baseline at y.
    void action(float x, float y, const std::string& title, const std::string& detail) {
        text(title, 36, x, y, kInk);
        text(detail, 21, x, y + 32.0f, kMuted);
    }

    void sectionHeader(float x, float right, float baseline, const std::string& title) {
        text(title, 22, x, baseline, kAccent, 4.0f);
        const float end = x + font_.measure(title, 22, 4.0f) + 16.0f;
        box(roundedRect({end, baseline - 8.0f}, {right, baseline - 6.0f}, 1.0f),
            {kMuted.r, kMuted.g, kMuted.b, 0.5f});
    }

    float measure(const std::string& s, int size, float tracking = 0) {
        return font_.measure(s, size, tracking);
    }

private:
    void box(const Sdf& shape, const glm::vec4& colour) {
        canvas_.fill(shape, {0, 0}, {kWidth, kHeight}, colour);
    }

    Canvas canvas_;
    Font font_;
};

} // namespace

OutputFile makeControlsImage(const std::filesystem::path& fontPath) {
    Legend legend(fontPath);
    legend.panel();

    legend.centredText("CONTROLS", 72, 0.5f * kWidth, 92.0f, kAccent, 6.0f);
    legend.canvas().fill(roundedRect({0.5f * kWidth - 70.0f, 110.0f}, {0.5f * kWidth + 70.0f, 116.0f}, 3.0f),
                         {0, 0}, {kWidth, kHeight}, kInk);

    const float leftX = 80.0f;
    const float leftEnd = 610.0f;
    const float rightX = 690.0f;
    const float rightEnd = 1200.0f;
    const float cap = 74.0f;
    const float gap = 10.0f;

    // Movement: the WASD cluster, the space bar and the mouse.
    legend.sectionHeader(leftX, leftEnd, 168.0f, "MOVEMENT");
    const float wasdTop = 190.0f;
    legend.keyCap(leftX + cap + gap, wasdTop, cap, cap, "W", 34);
    legend.keyCap(leftX, wasdTop + cap + gap, cap, cap, "A", 34);
    legend.keyCap(leftX + cap + gap, wasdTop + cap + gap, cap, cap, "S", 34);
    legend.keyCap(leftX + 2 * (cap + gap), wasdTop + cap + gap, cap, cap, "D", 34);
    const float leftText = leftX + 3 * (cap + gap) + 24.0f;
    legend.action(leftText, 262.0f, "MOVE", "forward, left,");
    legend.text("back, right", 21, leftText, 318.0f, kMuted);

    legend.keyCap(leftX, 376.0f, 3 * cap + 2 * gap, cap, "SPACE", 28);
    legend.action(leftText, 412.0f, "JUMP", "when on the ground");

    const float mouseCentreX = leftX + cap + gap + 0.5f * cap;
    legend.mouse(mouseCentreX - 32.0f, 470.0f, Legend::MousePart::None);
    legend.arrow({mouseCentreX - 66.0f, 520.0f}, {-1.0f, 0.0f}, kInk);
    legend.arrow({mouseCentreX + 66.0f, 520.0f}, {1.0f, 0.0f}, kInk);
    legend.action(leftText, 516.0f, "LOOK", "move the mouse");

    // Actions: shooting, zoom, the rear view and the pause.
    legend.sectionHeader(rightX, rightEnd, 168.0f, "ACTIONS");
    const float rightText = rightX + 130.0f;
    legend.mouse(rightX + 24.0f, 190.0f, Legend::MousePart::LeftButton);
    legend.action(rightText, 236.0f, "SHOOT", "click: 6 shots, +1 every 5 s");

    legend.mouse(rightX + 24.0f, 312.0f, Legend::MousePart::Wheel);
    legend.action(rightText, 358.0f, "ZOOM", "scroll the wheel");

    legend.keyCap(rightX + 19.0f, 432.0f, cap, cap, "V", 34);
    legend.action(rightText, 468.0f, "REAR VIEW", "hold to look behind you");

    legend.keyCap(rightX + 19.0f, 522.0f, cap, cap, "ESC", 24);
    legend.action(rightText, 558.0f, "PAUSE", "resume, main menu or exit");

    // Debug views along the bottom.
    legend.sectionHeader(leftX, rightEnd, 630.0f, "DEBUG VIEWS");
    const char* keys[] = {"F1", "F2", "F3"};
    const char* labels[] = {"COLLIDERS", "NORMALS", "FRAME RATE"};
    const float slot = (rightEnd - leftX) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        const float x = leftX + slot * static_cast<float>(i);
        legend.keyCap(x, 652.0f, 90.0f, 66.0f, keys[i], 26);
        legend.text(labels[i], 28, x + 108.0f, 694.0f, kInk);
    }
    legend.centredText("CLICK ANYWHERE TO CLOSE", 18, 0.5f * kWidth, 774.0f, kMuted, 3.0f);

    return {kControlsPath, encodePng(kWidth, kHeight, 4, legend.canvas().rgba8())};
}

} // namespace AssetGen
