// Marble Run's entry point. Run it from the game's folder (examples/marble), which holds its
// assets/: the game's data is read from assets/ there, the engine's own (shaders, the BRDF
// lookup image, the font) from where the engine was installed (ORB_ENGINE_ASSET_DIR, given by the
// engine's CMake package).
#include "CourseScripts.h"
#include "engine/app/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

int main() {
    OrbEngine::Log::init();
    OrbEngine::setAssetRoots({.engine = ORB_ENGINE_ASSET_DIR, .game = "assets/"});
    ORB_INFO("Starting Marble Run");

    OrbEngine::Application app("assets/settings.ini");
    Marble::registerCourseScripts();
    app.init();
    app.run();
    app.shutdown();

    ORB_INFO("Shutting Down!");
    return 0;
}
