#include "game/MenuScripts.h"

#include "engine/audio/AudioDevice.h"
#include "engine/app/Application.h"
#include "engine/core/Assets.h"
#include "engine/app/EngineContext.h"
#include "engine/platform/Input.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "game/GameConstants.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

namespace {
UiLength vw(float percent) {
    return UiLength{percent / 100.0f, LengthUnit::ViewportWidth};
}
UiLength vh(float percent) {
    return UiLength{percent / 100.0f, LengthUnit::ViewportHeight};
}
} // namespace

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

void MenuScript::onMouseMoved(MouseMovedEvent& event) {
    UiCanvasComponent& ui = canvas();
    std::string nowHovered;
    for (const std::string& name : buttonNames) {
        UiRect& button = *ui.get<UiRect>(name + "Button");
        UiText& label = *ui.get<UiText>(name + "Text");
        const bool hovered = button.containsPoint({event.x, event.y});
        if (hovered)
            nowHovered = name;
        label.color = hovered ? glm::vec4(0.8f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        button.lineWidth = hovered ? 5.0f : 0.0f;
        label.contentDirty = true;
        button.contentDirty = true;
    }
    if (!nowHovered.empty() && nowHovered != hoveredButton)
        EngineContext::get().audio->playSound(MenuHoverSound);
    hoveredButton = nowHovered;
}

void StartScript::onMouseButtonPressed(MouseButtonPressedEvent& event) {
    UiCanvasComponent& ui = canvas();
    if (loading.pending())
        return;
    if (options.isOpen()) {
        options.mousePressed({event.x, event.y});
        if (!options.isOpen())
            clickSound();
        return;
    }
    if (ui.contains("controlsOverlay")) {
        clickSound();
        ui.removeElement("controlsOverlay");
        ui.removeElement("controlsImage");
        ui.removeElement("controlsClose");
        return;
    }
    for (const char* button : {"play", "controls", "options", "exit"})
        if (inside(button, event.x, event.y))
            clickSound();
    if (inside("options", event.x, event.y))
        options.open(ui, OptionsLayer);
    if (inside("play", event.x, event.y))
        loading.request(ui, GameScenePath);
    if (inside("controls", event.x, event.y))
        openControls();
    if (inside("exit", event.x, event.y))
        Application::get()->running = false;
}

void StartScript::onMouseMoved(MouseMovedEvent& event) {
    if (options.isOpen())
        options.mouseMoved({event.x, event.y}, Input::isMouseButtonPressed(0));
    else
        MenuScript::onMouseMoved(event);
}

void StartScript::onKeyPressed(KeyPressedEvent& event) {
    if (!options.isOpen())
        return;
    options.keyPressed(event.key, event.mods);
    event.handled = true;
}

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

void EndScript::onCreate() {
    MenuScript::onCreate();
    round = takeLastRound();
    if (!round)
        return;
    const BestResults best = recordRound(*round);
    if (round->won) {
        const bool newBest = best.fastestWin && *best.fastestWin == round->seconds;
        resultText = "TIME " + formatRoundTime(round->seconds) +
                     (newBest ? "   NEW BEST" : "   BEST " + formatRoundTime(best.fastestWin.value_or(0.0f)));
    } else {
        const bool newBest = round->coins > 0 && best.mostCoins == round->coins;
        resultText = "COINS " + std::to_string(round->coins) +
                     (newBest ? "   NEW BEST" : "   BEST " + std::to_string(best.mostCoins));
    }
}

void EndScript::onUpdate(Timestep ts) {
    MenuScript::onUpdate(ts);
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

void EndScript::onMouseButtonPressed(MouseButtonPressedEvent& event) {
    if (loading.pending())
        return;
    if (inside("again", event.x, event.y) || inside("exit", event.x, event.y))
        clickSound();
    if (inside("again", event.x, event.y))
        loading.request(canvas(), GameScenePath);
    if (inside("exit", event.x, event.y))
        Application::get()->running = false;
}

} // namespace Game
