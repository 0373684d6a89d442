#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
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
    pendingScene = buildScene(gamePath(path), false);
}

std::unique_ptr<Scene> SceneManager::buildScene(const std::string& fullPath, bool reload) {
    XMLFile* file = ResourceManager::current().get<XMLFile>(fullPath);
    auto scene = std::make_unique<Scene>(viewportWidth, viewportHeight);
    scene->name = fullPath;
    scene->reloadBuild = reload;
    loadSceneContent(*scene, *file, fullPath);
    scene->reloadBuild = false;
    return scene;
}

bool SceneManager::reloadActiveScene() {
    if (!activeScene)
        return false;
    const std::string path = activeScene->name;
    auto fail = [&](const std::string& problem) {
        ORB_ERROR("Scene reload: {0}; the running scene stays", problem);
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(path + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<XMLFile> fresh = XMLFile::fromString(text);
    if (!fresh->parseResult) {
        const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(fresh->parseResult.offset, 0));
        const std::string before = text.substr(0, std::min(offset, text.size()));
        const auto line = std::count(before.begin(), before.end(), '\n') + 1;
        const auto column =
            offset - (before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1) + 1;
        return fail(path + ":" + std::to_string(line) + ":" + std::to_string(column) +
                    ": not well-formed XML (" + fresh->parseResult.description() + ")");
    }
    if (std::optional<std::string> problem = checkSceneContent(*fresh, path, true))
        return fail(*problem);

    // The cached document is replaced in place: whoever holds the cache's pointer keeps a valid one.
    // When the new scene cannot be made, the text it came from is taken back out again, so a later
    // load of the file gets the text the running scene came from.
    ResourceManager& resources = ResourceManager::current();
    const bool wasCached = resources.has<XMLFile>(path);
    XMLFile& cached = *resources.get<XMLFile>(path);
    pugi::xml_document previous;
    const pugi::xml_parse_result previousResult = cached.parseResult;
    if (wasCached)
        previous.reset(cached.document);
    cached.document.reset(fresh->document);
    cached.parseResult = fresh->parseResult;

    // Built aside: a script that throws while the new scene is made leaves the running one in place.
    std::unique_ptr<Scene> scene = buildScene(path, true);
    if (!scene->reloadProblem.empty()) {
        const std::string problem = scene->reloadProblem;
        scene.reset();
        if (wasCached) {
            cached.document.reset(previous);
            cached.parseResult = previousResult;
        }
        return fail(problem);
    }
    ORB_INFO("Scene reload: {0}", path);
    sceneSwitched = true;
    pendingScene = std::move(scene);
    return true;
}

void SceneManager::applyPendingScene() {
    if (!pendingScene)
        return;
    activeScene.reset();
    activeScene = std::move(pendingScene);
}

} // namespace OrbEngine
