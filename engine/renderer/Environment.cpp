#include "engine/renderer/Environment.h"

#include "engine/core/Assets.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

EnvironmentMaps createEnvironmentMaps(const std::string& path) {
    ResourceManager& resources = *EngineContext::get().resourceManager;
    const std::string irradianceKey = path + "-irradiance";
    const std::string prefilterKey = path + "-prefilter";
    if (resources.has<TextureCube>(irradianceKey) && resources.has<TextureCube>(prefilterKey))
        return {resources.get<TextureCube>(irradianceKey), resources.get<TextureCube>(prefilterKey)};
    const Texture2D image("assets/game/" + path, false, TextureWrap::Repeat, TextureFilter::Trilinear, 1.0f);
    if (!image.loaded)
        FatalError("HDRI could not be loaded!");
    return {};
}

} // namespace OrbEngine
