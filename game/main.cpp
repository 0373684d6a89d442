// The game's entry point. Takes no arguments; run it from the repository root so that
// "assets/" resolves. With ORB_FRAME_STATS=<file> in the environment it also writes the frame
// count and the median frame time of the run to that file when it ends (used by ./play).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Console.h"
#include "engine/platform/UserFiles.h"
#include "game/PlayerFolder.h"
#include "game/GameScripts.h"

namespace {

void writeFrameStats(const char* path, std::vector<float> frameTimes) {
    if (FILE* file = std::fopen(path, "w")) {
        std::sort(frameTimes.begin(), frameTimes.end());
        const float median = frameTimes.empty() ? 0.0f : frameTimes[frameTimes.size() / 2];
        std::fprintf(file, "frames %zu\nmedian_frame_ms %.2f\nmedian_fps %.2f\n", frameTimes.size(),
                     median * 1000.0f, median > 0.0f ? 1.0f / median : 0.0f);
        std::fclose(file);
    }
}

} // namespace

int main() {
    OrbEngine::Log::init();
    ORB_INFO("Starting Application");

    // The player's saved options and best results ("orb-maze" in the user's configuration folder).
    Game::setPlayerFolder(OrbEngine::UserFiles::folder("orb-maze"));
    auto* app = new OrbEngine::Application("assets/settings.ini", Game::playerFile("settings.ini"));
    Game::registerGameScripts();
    app->init();

    const char* statsPath = std::getenv("ORB_FRAME_STATS");
    std::vector<float> frameTimes;
    if (statsPath) {
        // The duration of the frame before; zeros are scene switches, not frames.
        app->onFrameRendered = [&] {
            if (app->frameTime > 0.0f)
                frameTimes.push_back(app->frameTime);
        };
    }
    app->run();
    app->shutdown();
    delete app;
    if (statsPath)
        writeFrameStats(statsPath, std::move(frameTimes));

    ORB_INFO("Shutting Down!");
    OrbEngine::Console::pause();
    return 0;
}
