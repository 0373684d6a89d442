/*
 * Runs the start and end screens: pointer, keyboard and gamepad input all lead to one focused
 * button and to press(), which StartScript and EndScript fill with their actions. Gamepad buttons
 * are turned into key presses first, so they take the same path as the keyboard. StartScript lets
 * the options panel and the controls legend see input before the buttons do. Scene changes are
 * requested through loading, which onUpdate advances; while one is pending, the shared click and
 * key handlers ignore input.
 */
#include "game/MenuScripts.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/app/Application.h"
#include "engine/core/Assets.h"
#include "engine/app/EngineContext.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyCodes.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "game/GameConstants.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

void MenuScript::onCreate() {
    Input::setCursorMode(CursorMode::Normal);
}

void MenuScript::onUpdate(Timestep) {
    loading.update();
}

UiCanvasComponent& MenuScript::canvas() {
    // Looked up when first needed, not at creation: the script's entity may come before
    // "canvas" in the scene file.
    UiCanvasComponent& ui = requireComponent<UiCanvasComponent>(*scene, "canvas", "UiCanvasComponent");
    // The check runs once, on the first call. inside() and focus() dereference the elements
    // without a null test and rely on having come through here, so every name in buttonNames needs
    // both a "Button" and a "Text" element.
    if (!buttonsChecked) {
        for (const std::string& name : buttonNames) {
            requireElement<UiRect>(*scene, ui, name + "Button", "UiRect");
            requireElement<UiText>(*scene, ui, name + "Text", "UiText");
        }
        buttonsChecked = true;
    }
    return ui;
}

bool MenuScript::inside(const std::string& name, float x, float y) {
    return canvas().get<UiRect>(name + "Button")->containsPoint({x, y});
}

void MenuScript::clickSound() {
    EngineContext::get().audio->playSound(MenuClickSound);
}

// Gives the key a pad button stands for in menus, or 0 when it has none, which the caller takes as
// "leave the event alone".
KeyCode menuKeyFor(PadButton button) {
    switch (button) {
    case Pad::DpadUp:
        return Key::Up;
    case Pad::DpadDown:
        return Key::Down;
    case Pad::DpadLeft:
        return Key::Left;
    case Pad::DpadRight:
        return Key::Right;
    case Pad::A:
        return Key::Enter;
    case Pad::B:
        return Key::Escape;
    default:
        return 0;
    }
}

void MenuScript::onGamepadButtonPressed(GamepadButtonPressedEvent& event) {
    const KeyCode key = menuKeyFor(event.button);
    if (key == 0)
        return;
    // Calling the virtual handler lets a derived script's own key handling apply to the pad as
    // well: in StartScript, B arrives as Escape and closes the legend. The result is copied back
    // so that the pad event counts as handled exactly when the key did.
    KeyPressedEvent asKey(key, 0);
    onKeyPressed(asKey);
    event.handled = asKey.handled;
}

// Restyles every button, not just the two that change, so an empty name clears the focus
// altogether.
void MenuScript::focus(const std::string& name) {
    UiCanvasComponent& ui = canvas();
    for (const std::string& button : buttonNames) {
        UiRect& rect = *ui.get<UiRect>(button + "Button");
        UiText& label = *ui.get<UiText>(button + "Text");
        const bool focused = button == name;
        label.color = focused ? glm::vec4(0.8f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        rect.lineWidth = focused ? 5.0f : 0.0f;
        label.contentDirty = true;
        rect.contentDirty = true;
    }
    // The sound plays only when the focus moves to another button; pointer movement within one
    // button stays silent.
    if (!name.empty() && name != focusedButton)
        EngineContext::get().audio->playSound(MenuHoverSound);
    focusedButton = name;
}

// With the pointer over no button the name stays empty, which also drops a focus set by the
// keyboard.
void MenuScript::onMouseMoved(MouseMovedEvent& event) {
    std::string under;
    for (const std::string& name : buttonNames)
        if (inside(name, event.x, event.y))
            under = name;
    focus(under);
}

void MenuScript::onMouseButtonPressed(MouseButtonPressedEvent& event) {
    // A second click during a pending scene change must not press another button.
    if (loading.pending())
        return;
    for (const std::string& name : buttonNames)
        if (inside(name, event.x, event.y)) {
            clickSound();
            press(name);
            return;
        }
}

void MenuScript::onKeyPressed(KeyPressedEvent& event) {
    if (loading.pending())
        return;
    // An empty or unknown focus gives index -1; Enter and Space then do nothing and the event
    // stays unhandled.
    const auto at = std::find(buttonNames.begin(), buttonNames.end(), focusedButton);
    const int count = static_cast<int>(buttonNames.size());
    const int index = at == buttonNames.end() ? -1 : static_cast<int>(at - buttonNames.begin());
    const bool back = event.key == Key::Up || (event.key == Key::Tab && (event.mods & 1)); // 1: Shift
    // Going back adds count - 1 instead of subtracting 1, so the remainder is never taken of a
    // negative number. With three buttons, Up from index 0 gives (0 + 2) % 3 = 2, and Down from 2
    // gives (2 + 1) % 3 = 0.
    if (back || event.key == Key::Down || event.key == Key::Tab) {
        // From no focus, Down starts at the first button and Up at the last.
        const int next = index < 0 ? (back ? count - 1 : 0) : (index + (back ? count - 1 : 1)) % count;
        focus(buttonNames[static_cast<std::size_t>(next)]);
        event.handled = true;
    } else if ((event.key == Key::Enter || event.key == Key::KeypadEnter || event.key == Key::Space) &&
               index >= 0) {
        clickSound();
        press(focusedButton);
        event.handled = true;
    }
}

void StartScript::onMouseButtonPressed(MouseButtonPressedEvent& event) {
    if (loading.pending())
        return;
    if (options.isOpen()) {
        options.mousePressed({event.x, event.y});
        // The panel may close itself in response to the click. Returning in either case keeps that
        // click from also pressing a menu button behind the panel.
        if (!options.isOpen())
            clickSound();
        return;
    }
    if (closeControls())
        return;
    MenuScript::onMouseButtonPressed(event);
}

// The overlay's presence in the canvas is the only record that the legend is open. Returns whether
// it closed anything, so callers know the input is used up. The three names must match those
// openControls creates; one left behind would stay on the screen.
bool StartScript::closeControls() {
    UiCanvasComponent& ui = canvas();
    if (!ui.contains("controlsOverlay"))
        return false;
    clickSound();
    ui.removeElement("controlsOverlay");
    ui.removeElement("controlsImage");
    ui.removeElement("controlsClose");
    return true;
}

void StartScript::press(const std::string& button) {
    UiCanvasComponent& ui = canvas();
    if (button == "play")
        loading.request(ui, GameScenePath);
    else if (button == "controls")
        openControls();
    else if (button == "options")
        options.open(ui, OptionsLayer);
    else if (button == "exit")
        Application::get()->running = false;
}

void StartScript::onMouseMoved(MouseMovedEvent& event) {
    if (options.isOpen())
        options.mouseMoved({event.x, event.y}, Input::isMouseButtonPressed(0));
    else
        MenuScript::onMouseMoved(event);
}

void StartScript::onKeyPressed(KeyPressedEvent& event) {
    if (options.isOpen()) {
        options.keyPressed(event.key, event.mods);
        // While the panel is open every key counts as handled, whether or not the panel used it.
        event.handled = true;
        return;
    }
    // Any key that would act closes the legend first, as a click does.
    const bool acts = event.key == Key::Escape || event.key == Key::Enter || event.key == Key::KeypadEnter ||
                      event.key == Key::Space;
    // closeControls is reached only for acting keys: with the legend open, Enter closes it instead
    // of pressing the focused button, while the arrows and Tab still move the focus underneath.
    if (acts && closeControls()) {
        event.handled = true;
        return;
    }
    MenuScript::onKeyPressed(event);
}

// The overlay lies on layer 10, with the picture and the X above it on 11. The X is only a mark: a
// click anywhere closes the legend.
void StartScript::openControls() {
    UiCanvasComponent& ui = canvas();

    UiRect& overlay = ui.createRect("controlsOverlay");
    overlay.width = vw(80);
    overlay.height = vh(85);
    overlay.fillColor = {1.0f, 1.0f, 1.0f, 0.8f};
    overlay.left = vw(50);
    overlay.top = vh(50);
    overlay.xAlign = HorizontalAlignment::Center;
    overlay.yAlign = VerticalAlignment::Center;
    overlay.zIndex = 10;

    ResourceManager& resources = *EngineContext::get().resourceManager;
    const std::string imagePath = gamePath("controls.png");
    // The picture is loaded the first time the legend opens; later openings find it in the
    // resource manager.
    if (!resources.has<Texture2D>(imagePath))
        resources.add<Texture2D>(imagePath, std::make_unique<Texture2D>(imagePath, false, TextureWrap::Repeat,
                                                                        TextureFilter::Linear, 1.0f));
    UiRect& image = ui.createRect("controlsImage");
    image.width = vw(65);
    image.height = vh(80);
    image.fillColor = {1.0f, 1.0f, 1.0f, 1.0f};
    image.texture = resources.get<Texture2D>(imagePath);
    image.left = vw(50);
    image.top = vh(50);
    image.xAlign = HorizontalAlignment::Center;
    image.yAlign = VerticalAlignment::Center;
    image.zIndex = 11;

    UiText& close = ui.createText("controlsClose");
    close.text.assign(1, 'X'); // (assigning the literal trips a false GCC 12 -Wrestrict warning)
    close.font = resources.get<Font>(GameFont);
    close.size = vw(5);
    close.color = {0.0f, 0.0f, 0.0f, 1.0f};
    close.left = vw(86.5f);
    close.top = vh(12.5f);
    close.xAlign = HorizontalAlignment::Center;
    close.yAlign = VerticalAlignment::Center;
    close.zIndex = 11;
}

// Takes and records the round here, so it is counted once and not on each frame. The text is only
// prepared, because the canvas entity may not exist yet.
void EndScript::onCreate() {
    MenuScript::onCreate();
    round = takeLastRound();
    if (!round)
        return;
    const BestResults best = recordRound(*round);
    if (round->won) {
        // recordRound returns the round's own float when it sets a record, not the value rounded
        // for the file, so an exact comparison works: 83.456 is saved as 83.46 but returned as
        // 83.456.
        const bool newBest = best.fastestWin && *best.fastestWin == round->seconds;
        resultText = "TIME " + formatRoundTime(round->seconds) +
                     (newBest ? "   NEW BEST" : "   BEST " + formatRoundTime(best.fastestWin.value_or(0.0f)));
    } else {
        // Without the test for 0, losing with no coins while the best is still 0 would be
        // announced as a new best.
        const bool newBest = round->coins > 0 && best.mostCoins == round->coins;
        resultText = "COINS " + std::to_string(round->coins) +
                     (newBest ? "   NEW BEST" : "   BEST " + std::to_string(best.mostCoins));
    }
}

void EndScript::onUpdate(Timestep ts) {
    MenuScript::onUpdate(ts);
    // The string doubles as the flag for work still to do: it is empty when no round was taken,
    // and cleared below once the element exists, so "result" is created a single time.
    if (resultText.empty())
        return;
    UiText& text = canvas().createText("result");
    text.text = resultText;
    text.font = EngineContext::get().resourceManager->get<Font>(GameFont);
    text.size = vh(3.6f);
    text.left = vw(50.0f);
    text.top = vh(38.0f);
    text.xAlign = HorizontalAlignment::Center;
    text.yAlign = VerticalAlignment::Center;
    text.color = {1.0f, 0.85f, 0.3f, 1.0f};
    text.zIndex = 1;
    resultText.clear();
}

void EndScript::press(const std::string& button) {
    if (button == "again")
        loading.request(canvas(), GameScenePath);
    else if (button == "exit")
        Application::get()->running = false;
}

} // namespace Game
