#include "game/SceneLoading.h"

#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiCanvasComponent.h"
#include "game/GameConstants.h"

using namespace OrbEngine;

namespace Game {

namespace {
constexpr int32_t LoadingLayer = 100; // above every menu, HUD and overlay element
}

void SceneLoading::request(UiCanvasComponent& canvas, const std::string& scenePath) {
    if (pending())
        return;
    path = scenePath;
    updatesSinceRequest = 0;

    // The last frame stays visible under a dark veil in the menus' navy, with the word in the
    // title's yellow.
    if (!canvas.contains("loadingShade")) {
        UiRect& shade = canvas.createRect("loadingShade");
        shade.width = {1.0f, LengthUnit::ViewportWidth};
        shade.height = {1.0f, LengthUnit::ViewportHeight};
        shade.left = {0.5f, LengthUnit::ViewportWidth};
        shade.top = {0.5f, LengthUnit::ViewportHeight};
        shade.xAlign = HorizontalAlignment::Center;
        shade.yAlign = VerticalAlignment::Center;
        shade.fillColor = {0.05f, 0.07f, 0.16f, 0.9f};
        shade.zIndex = LoadingLayer;
    }
    if (!canvas.contains("loadingText")) {
        UiText& text = canvas.createText("loadingText");
        text.text = "LOADING";
        text.font = EngineContext::get().resourceManager->get<Font>(GameFont);
        text.size = {0.1f, LengthUnit::ViewportHeight};
        text.left = {0.5f, LengthUnit::ViewportWidth};
        text.top = {0.5f, LengthUnit::ViewportHeight};
        text.xAlign = HorizontalAlignment::Center;
        text.yAlign = VerticalAlignment::Center;
        text.color = {1.0f, 0.82f, 0.25f, 1.0f};
        text.zIndex = LoadingLayer + 1;
    }
}

void SceneLoading::update() {
    if (!pending())
        return;
    // The request came during the events of some frame; that frame draws the loading screen.
    // The next frame's update starts the load, which blocks while that picture is on screen.
    if (++updatesSinceRequest < 2)
        return;
    const std::string scene = path;
    path.clear();
    EngineContext::get().sceneManager->loadScene(scene);
}

} // namespace Game
