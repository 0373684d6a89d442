// The game's entry point. Takes no arguments; run it from the repository root so that
// "assets/" resolves.
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Console.h"
#include "game/GameScripts.h"

int main() {
    OrbEngine::Log::init();
    ORB_INFO("Starting Application");

    auto* app = new OrbEngine::Application("assets/settings.ini");
    Game::registerGameScripts();
    app->init();
    app->run();
    app->shutdown();
    delete app;

    ORB_INFO("Shutting Down!");
    OrbEngine::Console::pause();
    return 0;
}
