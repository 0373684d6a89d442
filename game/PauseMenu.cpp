/*
 * Freezes the scene, draws the pause overlay on this entity's canvas and handles its buttons.
 * Scene::paused is the one record of the state; pause() and resume() change it together with the
 * sounds, the cursor and the overlay, and do nothing when it already has the wanted value. Keys
 * and clicks are not acted on once a scene load is pending; before that they go to the options
 * panel if it is open, and otherwise to the overlay's buttons. Pad buttons are turned into keys
 * and take the same path.
 */
#include "game/PauseMenu.h"

#include <iterator>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyCodes.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Font.h"
#include "game/GameConstants.h"
#include "game/MenuScripts.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

namespace {

// The overlay lies above the HUD (whose layers are 0 to 2) and the countdown.
constexpr int32_t ShadeLayer = 20;
// The layers rise from shade to panel to buttons to labels, so each label is drawn over its button
// and each button over the panel.
constexpr int32_t PanelLayer = 21;
constexpr int32_t ButtonLayer = 22;
constexpr int32_t LabelLayer = 23;

// The buttons, top to bottom: element prefix, label, centre height (percent of the window's).
struct PauseButton {
    // Also the word press() compares with, so a renamed button needs its branch there renamed too.
    const char* name;
    const char* label;
    float top;
};
// The order is also the order in which the keys move the focus. Centres are 11 apart and buttons 9
// high, which leaves a gap of 2.
constexpr PauseButton Buttons[] = {{"resume", "RESUME", 42.0f},
                                   {"options", "OPTIONS", 53.0f},
                                   {"menu", "MAIN MENU", 64.0f},
                                   {"exit", "EXIT", 75.0f}};
// Everything showOverlay() creates, by full name, for removeOverlay(). A new button needs two
// entries here, its rect and its text.
constexpr const char* OverlayIds[] = {"pauseShade",   "pausePanel", "pauseTitle",    "pauseHint",
                                      "resumeButton", "resumeText", "optionsButton", "optionsText",
                                      "menuButton",   "menuText",   "exitButton",    "exitText"};
// The options panel lies above the overlay.
constexpr int32_t OptionsLayer = 30;

} // namespace

// A missing component ends in FatalError, so callers use the reference without a check.
UiCanvasComponent& PauseMenu::canvas() {
    UiCanvasComponent* ui = scene->tryGet<UiCanvasComponent>(entity);
    if (!ui)
        FatalError(scene->name + ": the pauseMenu script's entity needs a UiCanvasComponent");
    return *ui;
}

bool PauseMenu::isPaused() const {
    return scene->paused;
}

// May be called for several reasons in a row, such as a lost window focus after Escape. Only the
// first call counts, so the overlay is not built twice.
void PauseMenu::pause() {
    if (scene->paused)
        return;
    scene->paused = true;
    EngineContext::get().audio->pauseAll();
    Input::setCursorMode(CursorMode::Normal);
    showOverlay();
}

void PauseMenu::resume() {
    if (!scene->paused)
        return;
    // For a caller that resumes with the options still open: the panel saves its changes and takes
    // its elements off the canvas. A closed panel ignores the call.
    options.close();
    scene->paused = false;
    EngineContext::get().audio->resumeAll();
    Input::setCursorMode(CursorMode::Disabled);
    removeOverlay();
}

void PauseMenu::showOverlay() {
    UiCanvasComponent& ui = canvas();
    Font* font = EngineContext::get().resourceManager->get<Font>(GameFont);

    // The game stays visible, darkened, behind a panel in the start screen's style.
    UiRect& shade = ui.createRect("pauseShade");
    shade.width = vw(100.0f);
    shade.height = vh(100.0f);
    centreAt(shade, vw(50.0f), vh(50.0f));
    shade.fillColor = {0.05f, 0.07f, 0.16f, 0.45f};
    shade.zIndex = ShadeLayer;

    UiRect& panel = ui.createRect("pausePanel");
    panel.width = vw(34.0f);
    panel.height = vh(70.0f);
    // Centred at 53 with a height of 70, the panel spans 18 to 88: it holds the title and all the
    // buttons, while the hint at 93 lies below it.
    centreAt(panel, vw(50.0f), vh(53.0f));
    panel.fillColor = {0.05f, 0.07f, 0.16f, 0.9f};
    panel.lineWidth = 2.0f;
    panel.lineColor = {1.0f, 1.0f, 1.0f, 0.35f};
    panel.zIndex = PanelLayer;

    UiText& title = ui.createText("pauseTitle");
    title.text = "PAUSED";
    title.font = font;
    title.size = vh(10.0f);
    centreAt(title, vw(50.0f), vh(28.0f));
    title.color = {1.0f, 0.82f, 0.25f, 1.0f};
    title.zIndex = ButtonLayer;

    for (const PauseButton& b : Buttons) {
        UiRect& button = ui.createRect(std::string(b.name) + "Button");
        button.width = vw(26.0f);
        button.height = vh(9.0f);
        centreAt(button, vw(50.0f), vh(b.top));
        button.fillColor = {1.0f, 1.0f, 1.0f, 0.92f};
        button.lineColor = {0.8f, 0.0f, 0.0f, 1.0f};
        button.zIndex = ButtonLayer;

        UiText& label = ui.createText(std::string(b.name) + "Text");
        label.text = b.label;
        label.font = font;
        label.size = vh(5.5f);
        centreAt(label, vw(50.0f), vh(b.top - 0.6f));
        label.color = {0.0f, 0.0f, 0.0f, 1.0f};
        label.zIndex = LabelLayer;
    }

    UiText& hint = ui.createText("pauseHint");
    hint.text = "ESC TO RESUME";
    hint.font = font;
    hint.size = vh(3.0f);
    centreAt(hint, vw(50.0f), vh(93.0f));
    hint.color = {1.0f, 1.0f, 1.0f, 0.85f};
    hint.zIndex = ButtonLayer;
}

void PauseMenu::removeOverlay() {
    // The next pause then starts with no button focused, matching the freshly created buttons,
    // which have no highlight.
    focusedButton = -1;
    UiCanvasComponent& ui = canvas();
    for (const char* id : OverlayIds)
        ui.removeElement(id);
}

// False as well when the button does not exist, as when the overlay is not shown.
bool PauseMenu::inside(const char* name, float x, float y) {
    UiRect* button = canvas().get<UiRect>(std::string(name) + "Button");
    return button && button->containsPoint({x, y});
}

// Updates still arrive while the scene is paused, so a load requested by MAIN MENU can be followed
// up from here.
void PauseMenu::onUpdate(Timestep) {
    loading.update();
}

void PauseMenu::onKeyPressed(KeyPressedEvent& event) {
    if (loading.pending())
        return;
    // Comes before the Escape test below, so with the panel open the first Escape closes only the
    // panel and the next one resumes the game.
    if (options.isOpen()) {
        options.keyPressed(event.key, event.mods);
        event.handled = true;
        return;
    }
    if (event.key == Key::Escape) {
        if (scene->paused)
            resume();
        else
            pause();
        event.handled = true;
        return;
    }
    // During play, keys other than Escape are left unhandled for the scripts that follow.
    if (!scene->paused)
        return;
    // Nothing else of the game reacts to keys while paused (F1 to F3 still toggle their views:
    // the application and the readout see them first).
    event.handled = true;
    const int count = static_cast<int>(std::size(Buttons));
    const bool back = event.key == Key::Up || (event.key == Key::Tab && (event.mods & 1)); // 1: Shift
    // With no focus yet, Down starts at the first button and Up at the last. Otherwise the index
    // wraps: with four buttons, Up from 0 gives (0 + 3) % 4 = 3.
    if (back || event.key == Key::Down || event.key == Key::Tab)
        focus(focusedButton < 0 ? (back ? count - 1 : 0) : (focusedButton + (back ? count - 1 : 1)) % count);
    else if ((event.key == Key::Enter || event.key == Key::KeypadEnter || event.key == Key::Space) &&
             focusedButton >= 0)
        press(Buttons[focusedButton].name);
}

// Losing the window during a pending load must not pause.
void PauseMenu::onWindowFocus(WindowFocusEvent& event) {
    if (!event.focused && !loading.pending())
        pause();
}

void PauseMenu::onMouseButtonPressed(MouseButtonPressedEvent& event) {
    if (!scene->paused)
        return;
    // Set before the button is pressed, because RESUME clears the paused flag and the test at the
    // top would no longer tell whose click this was.
    event.handled = true;
    if (loading.pending())
        return;
    if (options.isOpen()) {
        options.mousePressed({event.x, event.y});
        return;
    }
    for (const PauseButton& b : Buttons)
        if (inside(b.name, event.x, event.y)) {
            press(b.name);
            return;
        }
}

void PauseMenu::onMouseMoved(MouseMovedEvent& event) {
    if (!scene->paused)
        return;
    if (options.isOpen()) {
        // The left button's state is passed on so that a slider can be dragged.
        options.mouseMoved({event.x, event.y}, Input::isMouseButtonPressed(0));
        return;
    }
    // Stays -1 when the pointer is on no button, so moving the mouse off the buttons also drops a
    // focus set by keys.
    int under = -1;
    for (int i = 0; i < static_cast<int>(std::size(Buttons)); ++i)
        if (inside(Buttons[i].name, event.x, event.y))
            under = i;
    focus(under);
}

// Restyles all the buttons each time, so the previous one loses its highlight without being
// tracked. Missing elements are skipped.
void PauseMenu::focus(int button) {
    focusedButton = button;
    UiCanvasComponent& ui = canvas();
    for (int i = 0; i < static_cast<int>(std::size(Buttons)); ++i) {
        UiRect* rect = ui.get<UiRect>(std::string(Buttons[i].name) + "Button");
        UiText* label = ui.get<UiText>(std::string(Buttons[i].name) + "Text");
        if (!rect || !label)
            continue;
        const bool focused = i == button;
        label->color = focused ? glm::vec4(0.8f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        rect->lineWidth = focused ? 5.0f : 0.0f;
        label->contentDirty = true;
        rect->contentDirty = true;
    }
}

void PauseMenu::press(const std::string& button) {
    if (button == "resume") {
        resume();
    } else if (button == "options") {
        // The overlay stays on the canvas underneath and is back in use once the panel closes.
        options.open(canvas(), OptionsLayer);
    } else if (button == "menu") {
        // The game's held sounds end here rather than resume over the start screen.
        EngineContext::get().audio->stopPaused();
        // The scene is not resumed here: it stays paused while the load is pending, and the
        // handlers test for that to ignore further keys and clicks.
        loading.request(canvas(), StartScenePath);
    } else if (button == "exit") {
        Application::get()->running = false;
    }
}

void PauseMenu::onGamepadButtonPressed(GamepadButtonPressedEvent& event) {
    // Start counts as Escape, so it pauses and resumes. Other buttons are passed on only while
    // paused, which keeps B, also Escape in menus, from pausing during play.
    const KeyCode key = event.button == Pad::Start ? Key::Escape : menuKeyFor(event.button);
    if (key != 0 && (scene->paused || event.button == Pad::Start)) {
        KeyPressedEvent asKey(key, 0);
        onKeyPressed(asKey);
    }
    if (scene->paused)
        event.handled = true; // nothing of the game acts while paused
}

// Only a disconnection matters; plugging a pad in neither pauses nor resumes.
void PauseMenu::onGamepadConnection(GamepadConnectionEvent& event) {
    if (!event.connected && !loading.pending())
        pause();
}

void PauseMenu::onMouseScrolled(MouseScrolledEvent& event) {
    if (scene->paused)
        event.handled = true;
}

} // namespace Game
