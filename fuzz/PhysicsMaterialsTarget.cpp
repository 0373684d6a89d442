// physics-materials.xml: the input is a material name, a NUL byte and the document.
#include <cstring>

#include "engine/core/XMLFile.h"
#include "engine/physics/PhysicsMaterial.h"
#include "fuzz/FuzzTarget.h"

ORB_FUZZ_TARGET(physics_materials) {
    const char* text = reinterpret_cast<const char*>(data);
    // The bytes "ice", NUL, "<a/>" give the name "ice" and the document "<a/>". Without a NUL the
    // whole input is the document and the name falls back to "projectiles".
    const char* nul = static_cast<const char*>(std::memchr(text, '\0', size));
    const std::string name = nul ? std::string(text, nul) : std::string("projectiles");
    const std::string document = nul ? std::string(nul + 1, text + size) : std::string(text, size);
    const auto file = OrbEngine::XMLFile::fromString(document);
    OrbFuzz::guarded([&] {
        const auto material = OrbEngine::loadPhysicsMaterial(name, *file, "physics-materials.xml");
        // Reached only when loading raised no fatal error; otherwise guarded() ends the body
        // early.
        OrbFuzz::check(material != nullptr, "a physics material is always made");
        // Must hold whatever the document says, even if it defines a material of that name.
        if (name == OrbEngine::DefaultPhysicsMaterialName)
            OrbFuzz::check(material->staticFriction == 0.6f && material->restitution == 0.0f,
                           "the built-in material needs no file");
    });
}
