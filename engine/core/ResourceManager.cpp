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

const std::vector<const char*>& ResourceManager::teardownOrder() {
    static const std::vector<const char*> order = {
        typeid(MeshVertices).name(),  typeid(Material).name(),        typeid(Font).name(),
        typeid(Texture2D).name(),     typeid(TextureCube).name(),     typeid(Shader).name(),
        typeid(ComputeShader).name(), typeid(PhysicsMaterial).name(), typeid(XMLFile).name(),
    };
    return order;
}

ResourceManager::~ResourceManager() {
    for (const char* type : teardownOrder()) {
        auto it = maps.find(type);
        if (it == maps.end())
            continue;
        std::shared_ptr<IResourceMap> map = std::move(it->second);
        maps.erase(it);
        std::erase(registrationOrder, map);
        map.reset();
    }
    maps.clear();
    registrationOrder.clear();
}

} // namespace OrbEngine
