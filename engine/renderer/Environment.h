// Image-based sky lighting: from an equirectangular HDR image, the GPU derives a prefiltered
// environment cube (mip level i blurred for roughness i/10; also the visible sky) and a small
// irradiance cube for diffuse light. Results are cached in the cube-map cache under
// path + "-prefilter" and path + "-irradiance" and live until process exit.
#pragma once

#include <string>
#include <vector>

namespace OrbEngine {

class TextureCube;

struct EnvironmentMaps {
    TextureCube* irradiance = nullptr;
    TextureCube* prefilter = nullptr;
};

// `path` is relative to assets/game/ (the prefix is always added). The maps are cached under
// "<path>-irradiance" and "<path>-prefilter". An image that does not load is fatal ("HDRI could
// not be loaded!"); with `problem`, the reason goes there instead and both maps are null.
EnvironmentMaps createEnvironmentMaps(const std::string& path, std::string* problem = nullptr);

// Where the time of a derivation goes (each step waits for the GPU; measurements only).
struct EnvironmentTimings {
    double loadMilliseconds = 0.0;
    double cubeMilliseconds = 0.0; // equirectangular to cube, with mipmaps
    // Prefiltered levels 0 to 10. Level 0 is the environment itself; its entry is the time to
    // copy the computed levels 1 to 10 into place.
    std::vector<double> levelMilliseconds;
    double irradianceMilliseconds = 0.0;
};
// While set, derivations record their timings into `timings` (null stops it).
void collectEnvironmentTimings(EnvironmentTimings* timings);

} // namespace OrbEngine
