// Owns the active scene and the pending one. loadScene builds a complete scene at once into the
// pending slot; the application makes it active between frames (or before the next event
// reaches scripts). A second loadScene before the switch replaces the pending scene, which is
// then destroyed without ever becoming active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace OrbEngine {

class Scene;

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // Reads "assets/game/" + path (through the XML cache) and builds the scene into the pending
    // slot. Sets sceneSwitched, so the next frame time is 0.
    void loadScene(const std::string& path);
    // Reads the active scene's file again from disk and, when it would load, requests it like
    // loadScene (the scene starts fresh at the next switch, and later loads of the file get the new
    // text). A file that cannot be read, is not well-formed or would stop the loader
    // (checkSceneContent), or whose new scene has a script that throws while it is made, logs one
    // error line and leaves the active scene running. False when nothing was requested (also
    // without an active scene).
    bool reloadActiveScene();
    // Destroys the active scene and activates the pending one, when there is one.
    void applyPendingScene();

    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> pendingScene;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    bool sceneSwitched = false;

private:
    // The scene of a file already in the XML cache ("assets/game/..."). A reload's build keeps a
    // throwing script's problem in the scene (Scene::reloadProblem) instead of ending the process.
    std::unique_ptr<Scene> buildScene(const std::string& fullPath, bool reload);
};

} // namespace OrbEngine
