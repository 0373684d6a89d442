/*
 * Carries the options between the running game and a plain struct, and writes them as settings
 * text. currentOptions() gathers them from the audio device, the game settings, the renderer and
 * the window; applyOptions() sends them back. Both need the audio device but work without an
 * application or window, in which case currentOptions() leaves those fields at their defaults.
 */
#include "game/PlayerOptions.h"

#include <fmt/format.h>

#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/platform/UserFiles.h"
#include "engine/platform/Window.h"
#include "engine/renderer/Renderer.h"
#include "game/PlayerFolder.h"
#include "game/GameSettings.h"

using namespace OrbEngine;

namespace Game {

namespace {
constexpr float SceneFieldOfView = 65.0f; // the game scene's camera
} // namespace

PlayerOptions currentOptions() {
    PlayerOptions options;
    const AudioDevice& audio = *EngineContext::get().audio;
    options.masterVolume = audio.masterVolume();
    options.musicVolume = audio.groupVolume(SoundGroup::Music);
    options.effectsVolume = audio.groupVolume(SoundGroup::Effects);
    const GameSettings& game = gameSettings();
    options.mouseSensitivity = game.mouseSensitivity;
    options.invertY = game.invertY;
    // Zero or less means no angle was set, so the scene's own is reported. Applying these options
    // then stores 65 as a real setting.
    options.fovDegrees = game.fovDegrees > 0.0f ? game.fovDegrees : SceneFieldOfView;
    if (Application* app = Application::get()) {
        if (app->renderer)
            options.renderScale = app->renderer->renderScale;
        options.automaticScale = app->automaticRenderScale();
        if (app->window) {
            options.fullscreen = app->window->isFullscreen();
            options.vSync = app->window->vSync;
        }
    }
    return options;
}

void applyOptions(const PlayerOptions& options) {
    AudioDevice& audio = *EngineContext::get().audio;
    audio.setMasterVolume(options.masterVolume);
    audio.setGroupVolume(SoundGroup::Music, options.musicVolume);
    audio.setGroupVolume(SoundGroup::Effects, options.effectsVolume);
    GameSettings& game = gameSettings();
    game.mouseSensitivity = options.mouseSensitivity;
    game.invertY = options.invertY;
    game.fovDegrees = options.fovDegrees;
    if (Application* app = Application::get()) {
        // A fixed scale is sent only when AUTO is off.
        if (options.automaticScale)
            app->setAutomaticRenderScale(true);
        else
            app->setRenderScale(options.renderScale);
        if (app->window) {
            // applyOptions() runs for every slider step, so v-sync is set only when it differs.
            if (options.vSync != app->window->vSync)
                app->window->setVSync(options.vSync);
            app->window->setFullscreen(options.fullscreen);
        }
    }
}

// Booleans print as true or false, and the scale as "auto" or two decimals, such as 0.85.
std::string optionsFileText(const PlayerOptions& o) {
    return fmt::format(
        "; ORB Maze options, saved by the game's options screen. They override assets/settings.ini.\n"
        "[audio]\nmaster_volume = {:.2f}\nmusic_volume = {:.2f}\neffects_volume = {:.2f}\n"
        "[game]\nmouse_sensitivity = {:.2f}\ninvert_y = {}\nfov = {:.0f}\n"
        "[application]\nrender_scale = {}\n"
        "[window]\nfullscreen = {}\nv_sync = {}\n",
        o.masterVolume, o.musicVolume, o.effectsVolume, o.mouseSensitivity, o.invertY, o.fovDegrees,
        o.automaticScale ? std::string("auto") : fmt::format("{:.2f}", o.renderScale), o.fullscreen, o.vSync);
}

void saveOptions(const PlayerOptions& options) {
    // Without a folder there is no path to write to, so nothing is saved.
    if (playerFolder().empty())
        return;
    // A failed save is only logged; the options stay in effect for this run.
    if (const auto problem = UserFiles::saveWhole(playerFile("settings.ini"), optionsFileText(options)))
        ORB_ERROR("Options: {0}", *problem);
}

} // namespace Game
