#include "engine/core/ResourceManager.h"

#include "engine/assets/MeshVertices.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/core/XMLFile.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/ui/Font.h"

namespace OrbEngine {

ResourceManager::ResourceManager() {
    registerMap<XMLFile>();
    registerMap<MeshVertices>();
    registerMap<Shader>();
    registerMap<ComputeShader>();
    registerMap<Material>();
    registerMap<Texture2D>();
    registerMap<TextureCube>();
    registerMap<PhysicsMaterial>();
    registerMap<Font>();
    registerMap<SoundBuffer>();
}

ResourceManager::~ResourceManager() {
    maps.clear();
    while (!registrationOrder.empty())
        registrationOrder.pop_back();
}

} // namespace OrbEngine
