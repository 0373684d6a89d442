#include "engine/scene/SceneManager.h"

#include "engine/core/Assets.h"
#include "engine/core/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace OrbEngine {

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() {
    pendingScene.reset();
    activeScene.reset();
}

void SceneManager::loadScene(const std::string& path) {
    sceneSwitched = true;
    const std::string fullPath = gamePath(path);
    XMLFile* file = EngineContext::get().resourceManager->get<XMLFile>(fullPath);
    auto scene = std::make_unique<Scene>(viewportWidth, viewportHeight);
    scene->name = fullPath;
    loadSceneContent(*scene, *file, fullPath);
    pendingScene = std::move(scene);
}

void SceneManager::applyPendingScene() {
    if (!pendingScene)
        return;
    activeScene.reset();
    activeScene = std::move(pendingScene);
}

} // namespace OrbEngine
