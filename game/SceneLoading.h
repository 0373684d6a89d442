// Switching to a scene that takes a while to build (the maze takes seconds on a software
// rasteriser) with a "LOADING" frame on screen first, instead of a window frozen on the old
// picture. request() lays the loading screen over the canvas it is given; update(), called from
// the requesting script's onUpdate, builds the scene on the second update after the request,
// when the frame that shows the loading screen has been drawn. The switch itself then happens
// between frames as always. Owns nothing but the requested path; the loading screen's elements
// belong to the canvas and go with its scene.
#pragma once

#include <string>

namespace OrbEngine {
class UiCanvasComponent;
}

namespace Game {

class SceneLoading {
public:
    // Shows the loading screen on `canvas` and remembers `scenePath` (under assets/game). A
    // second request while one is pending changes nothing.
    void request(OrbEngine::UiCanvasComponent& canvas, const std::string& scenePath);
    // Counts the updates since the request; on the second one, loads the scene.
    void update();
    bool pending() const { return !path.empty(); }

private:
    std::string path;
    int updatesSinceRequest = 0;
};

} // namespace Game
