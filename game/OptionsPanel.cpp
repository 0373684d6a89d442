/*
 * Lets the player edit a working copy of the options through rows of sliders and switches on a
 * borrowed canvas. open() snapshots the running game's options and sets the sliders from them. The
 * input methods move a slider, and changed() then reads all the rows back into the working copy
 * and applies it. close() compares that copy with the snapshot to decide whether to save, then
 * removes what open() created. The canvas pointer doubles as the open flag, so input methods
 * return at once while it is null.
 */
#include "game/OptionsPanel.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/KeyCodes.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiCanvasComponent.h"
#include "game/GameConstants.h"

using namespace OrbEngine;

namespace Game {

namespace {

// Rounds instead of truncating, so a product a hair under 35 still reads 35%.
std::string percent(float value) {
    return fmt::format("{}%", static_cast<int>(std::lround(value * 100.0f)));
}

// A slider position, not a scale to render at: changed() turns it into the automatic flag and
// leaves renderScale alone.
constexpr float AutomaticScaleValue = 1.05f;

// The id names the row's slider, and the id plus "Label" names its text, as in "optVolumeLabel";
// setFocus() and close() find the label again by that name. For switches, open() does not use the
// range and step given here.
struct Row {
    const char* id;
    const char* label;
    float minimum, maximum, step;
    std::string (*format)(float); // null: a switch
};

// The order is a contract: a row's index here is also its index in the sliders, in the values
// listed by open() and in the numbers read by changed(). Moving or adding a row means changing all
// of them together.
const Row Rows[OptionsPanel::RowCount] = {
    {"optVolume", "MASTER VOLUME", 0.0f, 1.0f, 0.05f, percent},
    {"optMusic", "MUSIC VOLUME", 0.0f, 1.0f, 0.05f, percent},
    {"optEffects", "EFFECTS VOLUME", 0.0f, 1.0f, 0.05f, percent},
    {"optSensitivity", "MOUSE SENSITIVITY", 0.1f, 3.0f, 0.1f,
     [](float v) { return fmt::format("{:.1f}", v); }},
    {"optInvert", "INVERT LOOK", 0.0f, 1.0f, 1.0f, nullptr},
    {"optFov", "FIELD OF VIEW", 50.0f, 110.0f, 5.0f, [](float v) { return fmt::format("{:.0f}", v); }},
    // One step past 100%: AUTO, the renderer's automatic scale.
    {"optScale", "RENDER SCALE", 0.5f, AutomaticScaleValue, 0.05f,
     [](float v) { return v > 1.0f + 0.025f ? std::string("AUTO") : percent(v); }},
    {"optFullscreen", "FULL SCREEN", 0.0f, 1.0f, 1.0f, nullptr},
    {"optVsync", "V-SYNC", 0.0f, 1.0f, 1.0f, nullptr},
};

// The elements open() creates once, outside the rows. close() removes them by these names, so one
// left out would stay on the canvas after closing.
constexpr const char* FrameIds[] = {"optShade",      "optPanel",    "optTitle",
                                    "optBackButton", "optBackText", "optHint"};

// In percent of the window's height: row 0 lies at 24 and row 8 at 73.6, just clear of the BACK
// button, whose top edge is at 79.
float rowTop(int row) {
    return 24.0f + 6.2f * static_cast<float>(row);
}

} // namespace

// A second call while open changes nothing, so the elements are not created twice and the snapshot
// for close() is kept.
void OptionsPanel::open(UiCanvasComponent& ui, int32_t zIndex) {
    if (canvas)
        return;
    canvas = &ui;
    atOpen = current = currentOptions();
    Font* font = EngineContext::get().resourceManager->get<Font>(GameFont);

    UiRect& shade = ui.createRect("optShade");
    shade.width = vw(100.0f);
    shade.height = vh(100.0f);
    centreAt(shade, vw(50.0f), vh(50.0f));
    shade.fillColor = {0.02f, 0.03f, 0.08f, 0.6f};
    shade.zIndex = zIndex;

    UiRect& panel = ui.createRect("optPanel");
    panel.width = vw(62.0f);
    panel.height = vh(88.0f);
    centreAt(panel, vw(50.0f), vh(50.0f));
    panel.fillColor = {0.05f, 0.07f, 0.16f, 1.0f};
    panel.lineWidth = 2.0f;
    panel.lineColor = {1.0f, 1.0f, 1.0f, 0.35f};
    panel.zIndex = zIndex + 1;

    UiText& title = ui.createText("optTitle");
    title.text = "OPTIONS";
    title.font = font;
    title.size = vh(9.0f);
    centreAt(title, vw(50.0f), vh(13.0f));
    title.color = {1.0f, 0.82f, 0.25f, 1.0f};
    title.zIndex = zIndex + 2;

    // In the order of Rows. Switches become 0 or 1, and an automatic scale puts its slider on the
    // extra step at 1.05, whatever renderScale holds.
    const float values[RowCount] = {current.masterVolume,
                                    current.musicVolume,
                                    current.effectsVolume,
                                    current.mouseSensitivity,
                                    current.invertY ? 1.0f : 0.0f,
                                    current.fovDegrees,
                                    current.automaticScale ? AutomaticScaleValue : current.renderScale,
                                    current.fullscreen ? 1.0f : 0.0f,
                                    current.vSync ? 1.0f : 0.0f};
    for (int row = 0; row < RowCount; ++row) {
        const Row& r = Rows[row];
        UiText& label = ui.createText(std::string(r.id) + "Label");
        label.text = r.label;
        label.font = font;
        label.size = vh(3.4f);
        label.left = vw(22.0f);
        label.top = vh(rowTop(row));
        label.yAlign = VerticalAlignment::Center;
        label.color = {1.0f, 1.0f, 1.0f, 1.0f};
        label.zIndex = zIndex + 2;

        UiSliderDesc look;
        look.left = vw(52.0f);
        look.top = vh(rowTop(row));
        look.width = vw(r.format ? 16.0f : 5.0f);
        look.height = vh(2.6f);
        look.valueLeft = vw(70.0f);
        look.font = font;
        look.textSize = vh(3.4f);
        look.zIndex = zIndex + 2;
        // Only a slider takes its range, step and format from the table; a switch keeps what
        // toggle() set up.
        UiSliderDesc desc = r.format ? look : UiSliderDesc::toggle(look);
        if (r.format) {
            desc.minimum = r.minimum;
            desc.maximum = r.maximum;
            desc.step = r.step;
            desc.format = r.format;
        }
        sliders[static_cast<std::size_t>(row)] = UiSlider(ui, r.id, desc, values[row]);
    }

    UiRect& back = ui.createRect("optBackButton");
    back.width = vw(20.0f);
    back.height = vh(8.0f);
    centreAt(back, vw(50.0f), vh(83.0f));
    back.fillColor = {1.0f, 1.0f, 1.0f, 0.92f};
    back.lineColor = {0.8f, 0.0f, 0.0f, 1.0f};
    back.zIndex = zIndex + 2;
    UiText& backText = ui.createText("optBackText");
    backText.text = "BACK";
    backText.font = font;
    backText.size = vh(5.0f);
    centreAt(backText, vw(50.0f), vh(82.4f));
    backText.color = {0.0f, 0.0f, 0.0f, 1.0f};
    backText.zIndex = zIndex + 3;

    UiText& hint = ui.createText("optHint");
    hint.text = "ARROWS CHOOSE AND CHANGE - ESC GOES BACK";
    hint.font = font;
    hint.size = vh(2.6f);
    centreAt(hint, vw(50.0f), vh(90.5f));
    hint.color = {1.0f, 1.0f, 1.0f, 0.7f};
    hint.zIndex = zIndex + 2;

    // setFocus() ignores a row that already has the focus, and the last use may have ended on row
    // 0. Starting from -1 makes it highlight the new elements.
    focus = -1;
    setFocus(0);
}

void OptionsPanel::close() {
    if (!canvas)
        return;
    // The changes are already in effect, so only the file is at stake. The comparison is by value:
    // an option moved and put back exactly does not cause a save.
    if (!(current == atOpen))
        saveOptions(current);
    for (UiSlider& slider : sliders)
        slider.remove();
    for (const Row& r : Rows)
        canvas->removeElement(std::string(r.id) + "Label");
    for (const char* id : FrameIds)
        canvas->removeElement(id);
    // Cleared last, because the removals above go through this pointer.
    canvas = nullptr;
}

// Accepts 0 to RowCount. BACK has no slider, so index 9 would be past the end of the array; both
// the old and the new focus are checked against that.
void OptionsPanel::setFocus(int row) {
    if (row == focus || !canvas)
        return;
    if (focus >= 0 && focus < RowCount)
        sliders[static_cast<std::size_t>(focus)].setFocused(false);
    focus = row;
    if (focus < RowCount)
        sliders[static_cast<std::size_t>(focus)].setFocused(true);
    for (int r = 0; r < RowCount; ++r) {
        UiText* label = canvas->get<UiText>(std::string(Rows[r].id) + "Label");
        label->color = r == focus ? glm::vec4(1.0f, 0.82f, 0.25f, 1.0f) : glm::vec4(1.0f);
        label->contentDirty = true;
    }
    UiRect* back = canvas->get<UiRect>("optBackButton");
    UiText* backText = canvas->get<UiText>("optBackText");
    back->lineWidth = focus == RowCount ? 5.0f : 0.0f;
    back->contentDirty = true;
    backText->color =
        focus == RowCount ? glm::vec4(0.8f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    backText->contentDirty = true;
}

// Reads every row, not just the one that moved, so the callers need not say which it was.
void OptionsPanel::changed() {
    const auto value = [&](int row) { return sliders[static_cast<std::size_t>(row)].value(); };
    current.masterVolume = value(0);
    current.musicVolume = value(1);
    current.effectsVolume = value(2);
    current.mouseSensitivity = value(3);
    current.invertY = value(4) > 0.5f;
    current.fovDegrees = value(5);
    // The threshold is halfway between 1.00 and 1.05, so rounding in the slider's steps cannot
    // confuse 100% with AUTO.
    current.automaticScale = value(6) > 1.0f + 0.025f;
    // Under AUTO the last chosen scale is kept rather than overwritten with 1.05.
    if (!current.automaticScale)
        current.renderScale = value(6);
    current.fullscreen = value(7) > 0.5f;
    current.vSync = value(8) > 0.5f;
    applyOptions(current);
}

// Uses the canvas unchecked, so call it only while the panel is open.
bool OptionsPanel::onBack(glm::vec2 pointer) const {
    const UiRect* back = canvas->get<UiRect>("optBackButton");
    return back && back->containsPoint(pointer);
}

void OptionsPanel::keyPressed(int key, int mods) {
    if (!canvas)
        return;
    const int rows = RowCount + 1;
    if (key == Key::Escape) {
        close();
    } else if (key == Key::Up || (key == Key::Tab && (mods & 1))) { // 1: Shift
        // Adds rows - 1 instead of subtracting 1, since % of a negative number is negative in C++.
        // From row 0 this gives (0 + 9) % 10 = 9, which is BACK.
        setFocus((focus + rows - 1) % rows);
    } else if (key == Key::Down || key == Key::Tab) {
        setFocus((focus + 1) % rows);
    } else if ((key == Key::Left || key == Key::Right) && focus < RowCount) {
        if (sliders[static_cast<std::size_t>(focus)].stepBy(key == Key::Right ? 1 : -1))
            changed();
    } else if (key == Key::Enter || key == Key::KeypadEnter || key == Key::Space) {
        // BACK must be ruled out before Rows[focus] is read, as it has no entry there. On a slider
        // these keys do nothing.
        if (focus == RowCount) {
            close();
        } else if (Rows[focus].format == nullptr) {
            UiSlider& toggle = sliders[static_cast<std::size_t>(focus)];
            toggle.set(toggle.value() > 0.5f ? 0.0f : 1.0f);
            changed();
        }
    }
}

void OptionsPanel::mouseMoved(glm::vec2 pointer, bool buttonDown) {
    if (!canvas)
        return;
    for (int row = 0; row < RowCount; ++row) {
        UiSlider& slider = sliders[static_cast<std::size_t>(row)];
        if (!slider.containsPoint(pointer))
            continue;
        setFocus(row);
        // Switches are left out of dragging; otherwise moves with the button held would keep
        // flipping them.
        if (buttonDown && Rows[row].format && slider.setAt(pointer))
            changed();
        return;
    }
    // A pointer over neither a row nor BACK leaves the focus where it was, so a row chosen by keys
    // stays chosen.
    if (onBack(pointer))
        setFocus(RowCount);
}

void OptionsPanel::mousePressed(glm::vec2 pointer) {
    if (!canvas)
        return;
    for (int row = 0; row < RowCount; ++row) {
        UiSlider& slider = sliders[static_cast<std::size_t>(row)];
        if (slider.containsPoint(pointer)) {
            setFocus(row);
            if (slider.setAt(pointer))
                changed();
            return;
        }
    }
    if (onBack(pointer))
        close();
}

} // namespace Game
