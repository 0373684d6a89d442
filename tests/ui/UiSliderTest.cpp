// The slider: whole steps inside its range, a pointer on the track, a toggle's two values, and the
// elements it draws with.
#include <gtest/gtest.h>

#include "engine/ui/UiCanvasComponent.h"
#include "engine/ui/UiSlider.h"

using namespace OrbEngine;

namespace {
// Shared fixture: 0.5 to 1 in ten steps of 0.05, on a track spanning x 100 to 300 and y 50 to 60.
// The pointer positions and fill widths expected below follow from these numbers.
UiSliderDesc percentSlider() {
    UiSliderDesc desc;
    desc.minimum = 0.5f;
    desc.maximum = 1.0f;
    desc.step = 0.05f;
    desc.left = {100.0f, LengthUnit::Pixels};
    desc.top = {50.0f, LengthUnit::Pixels};
    desc.width = {200.0f, LengthUnit::Pixels};
    desc.height = {10.0f, LengthUnit::Pixels};
    desc.valueLeft = {320.0f, LengthUnit::Pixels};
    // Adding 0.5 before the cast rounds to the nearest percent; truncation alone could turn a
    // float just under 90 into 89.
    desc.format = [](float v) { return std::to_string(static_cast<int>(v * 100.0f + 0.5f)) + "%"; };
    return desc;
}
} // namespace

TEST(UiSlider, ValuesSnapToWholeStepsInsideTheRange) {
    UiCanvasComponent canvas;
    UiSlider slider(canvas, "scale", percentSlider(), 0.73f);
    // 0.73 lies 4.6 steps above the minimum, so it rounds to step 5, which is 0.75.
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    const struct {
        float asked, kept;
        bool changed;
    } cases[] = {{0.2f, 0.5f, true}, {0.5f, 0.5f, false}, {0.96f, 0.95f, true}, {7.0f, 1.0f, true}};
    // The rows share one slider, so their order matters: 0.5 reports no change only because the
    // row before was clamped to it, and the last row leaves the slider at 1.
    for (const auto& c : cases) {
        EXPECT_EQ(slider.set(c.asked), c.changed) << c.asked;
        EXPECT_FLOAT_EQ(slider.value(), c.kept) << c.asked;
    }
    EXPECT_FALSE(slider.stepBy(1)) << "at the maximum";
    EXPECT_TRUE(slider.stepBy(-2));
    EXPECT_FLOAT_EQ(slider.value(), 0.9f);
    EXPECT_EQ(canvas.get<UiText>("scaleValue")->text, "90%");
    // The fill is relative to the range: (0.9 - 0.5) / 0.5 = 0.8 of the track.
    EXPECT_FLOAT_EQ(canvas.get<UiRect>("scaleFill")->width.value, 200.0f * 0.8f) << "filled to the value";
}

TEST(UiSlider, ThePointerOnTheTrackSetsTheValueAndAToggleFlips) {
    UiCanvasComponent canvas;
    UiSlider slider(canvas, "scale", percentSlider(), 1.0f);
    UiSlider toggle(canvas, "vsync", UiSliderDesc::toggle(percentSlider()), 1.0f);
    canvas.update(640, 360);
    EXPECT_TRUE(slider.setAt({100.0f, 50.0f}));
    EXPECT_FLOAT_EQ(slider.value(), 0.5f) << "the left end";
    EXPECT_TRUE(slider.setAt({200.0f, 52.0f}));
    EXPECT_FLOAT_EQ(slider.value(), 0.75f) << "the middle";
    EXPECT_FALSE(slider.setAt({200.0f, 80.0f})) << "below the track";
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);

    EXPECT_EQ(canvas.get<UiText>("vsyncValue")->text, "ON");
    // x = 290 is 95% along the track, near the maximum, yet the toggle goes off: the position
    // doesn't choose its value.
    EXPECT_TRUE(toggle.setAt({290.0f, 50.0f}));
    EXPECT_EQ(canvas.get<UiText>("vsyncValue")->text, "OFF") << "anywhere on a switch flips it";

    slider.setFocused(true);
    EXPECT_GT(canvas.get<UiRect>("scaleTrack")->lineWidth, 0.0f);
    slider.remove();
    EXPECT_FALSE(canvas.contains("scaleTrack") || canvas.contains("scaleFill") ||
                 canvas.contains("scaleValue"));
    // 0.5 differs from the 0.75 held before, so false can't merely mean an unchanged value.
    EXPECT_FALSE(slider.set(0.5f)) << "an empty slider does nothing";
}

TEST(UiSliderDeathTest, AnEmptyRangeIsFatalNamingTheSlider) {
    UiSliderDesc desc = percentSlider();
    desc.step = 0.0f;
    EXPECT_DEATH(
        {
            UiCanvasComponent canvas;
            UiSlider slider(canvas, "scale", desc, 1.0f);
        },
        "Slider \"scale\": the range 0.5 to 1 in steps of 0 is empty");
}
