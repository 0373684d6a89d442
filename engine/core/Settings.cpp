#include "engine/core/Settings.h"

#include <INIReader.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace OrbEngine {

std::unique_ptr<INIReader> loadSettingsFile(const std::string& path) {
    auto reader = std::make_unique<INIReader>(path);
    if (reader->ParseError() < 0) {
        ORB_ERROR("Failed to load '{0}'. Using default values instead.", path);
        return nullptr;
    }
    return reader;
}

EngineSettings readSettings(const INIReader* reader) {
    EngineSettings s;
    if (!reader)
        return s;
    s.debugShowPhysicsColliders =
        reader->GetBoolean("application", "debug_show_physics_colliders", s.debugShowPhysicsColliders);
    s.debugShowNormals = reader->GetBoolean("application", "debug_show_normals", s.debugShowNormals);
    s.debugRenderLines = reader->GetBoolean("application", "debug_render_lines", s.debugRenderLines);
    s.anisotropicFiltering =
        static_cast<float>(reader->GetReal("application", "anisotropic_filtering", s.anisotropicFiltering));
    s.shadowMapResolution = static_cast<int32_t>(
        reader->GetInteger("application", "shadow_map_resolution", s.shadowMapResolution));
    s.enableBloom = reader->GetBoolean("application", "enable_bloom", s.enableBloom);

    WindowProps& w = s.window;
    w.width = static_cast<int32_t>(reader->GetInteger("window", "width", w.width));
    w.height = static_cast<int32_t>(reader->GetInteger("window", "height", w.height));
    w.title = reader->Get("window", "title", w.title);
    w.icon = reader->Get("window", "icon", w.icon);
    if (!w.icon.empty())
        w.icon = gamePath(w.icon);
    w.fullscreen = reader->GetBoolean("window", "fullscreen", w.fullscreen);
    w.refreshRate = static_cast<int32_t>(reader->GetInteger("window", "refresh_rate", w.refreshRate));
    w.vSync = reader->GetBoolean("window", "v_sync", w.vSync);

    s.startScene = reader->Get("game", "startScene", s.startScene);
    s.audio = readAudioSettings(reader);
    return s;
}

} // namespace OrbEngine
