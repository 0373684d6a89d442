// The scene's sky: the two cube maps derived from an HDR image (owned by the cube-map cache),
// drawn as background and used for image-based lighting.
#pragma once

#include "engine/core/Component.h"

namespace OrbEngine {

class TextureCube;

class SkyboxComponent : public Component {
public:
    TextureCube* irradianceMap = nullptr;
    TextureCube* prefilterMap = nullptr;
    float intensity = 1.0f;
    float lod = 1.0f; // mip level of the prefiltered cube shown as background
};

} // namespace OrbEngine
