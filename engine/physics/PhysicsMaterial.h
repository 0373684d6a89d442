// Friction and restitution of a collider's surface. Materials are cached by name for the whole
// run: "default-physics-material" is built in, every other name is read from
// "physics-materials.xml" in the game assets. Pointers handed out stay valid until the physics
// core is destroyed at process exit.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ResourceManager.h"
#include "engine/physics/bullet/PhysicsSdk.h"

namespace OrbEngine {

inline constexpr const char* DefaultPhysicsMaterialName = "default-physics-material";
inline constexpr const char* PhysicsMaterialsFile = "physics-materials.xml";

class PhysicsMaterial {
public:
    // A surface with these frictions (0 and up) and restitution (0 to 1).
    PhysicsMaterial(float staticFriction, float dynamicFriction, float restitution);

    float staticFriction = 0.0f;
    float dynamicFriction = 0.0f;
    float restitution = 0.0f;
    Sdk::Material sdkMaterial;
};

// Builds the material for a name (the cache's loader). A name without an entry gets zero
// friction and restitution, with a warning.
std::unique_ptr<PhysicsMaterial> loadPhysicsMaterial(const std::string& name);
// The same from a given document (`path` names it in the warning).
class XMLFile;
// The same from a given document (`path` names it in messages).
std::unique_ptr<PhysicsMaterial> loadPhysicsMaterial(const std::string& name, const XMLFile& file,
                                                     const std::string& path);

// The physics-material cache's loader (loadPhysicsMaterial).
template <>
std::unique_ptr<PhysicsMaterial> loadResource<PhysicsMaterial>(const std::string& key);

// The cached material of that name, loaded on first use. Never null.
PhysicsMaterial* getPhysicsMaterial(const std::string& name);

} // namespace OrbEngine
