// Image-based sky lighting: from an equirectangular HDR image, the GPU derives a prefiltered
// environment cube (mip level i blurred for roughness i/10; also the visible sky) and a small
// irradiance cube for diffuse light. Results are cached in the cube-map cache under
// path + "-prefilter" and path + "-irradiance" and live until process exit.
#pragma once

#include <string>

namespace OrbEngine {

class TextureCube;

struct EnvironmentMaps {
    TextureCube* irradiance = nullptr;
    TextureCube* prefilter = nullptr;
};

// `path` is relative to assets/game/ (the prefix is always added). An image that does not load
// is fatal ("HDRI could not be loaded!").
EnvironmentMaps createEnvironmentMaps(const std::string& path);

} // namespace OrbEngine
