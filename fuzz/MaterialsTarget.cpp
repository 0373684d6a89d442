// materials.xml: the input is a material name, a NUL byte and the document. What the file says
// about the material is read without OpenGL (the textures it names are not loaded).
#include <cmath>
#include <cstring>

#include "engine/core/XMLFile.h"
#include "engine/renderer/Material.h"
#include "fuzz/FuzzTarget.h"

ORB_FUZZ_TARGET(materials) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(text, '\0', size));
    const std::string name = nul ? std::string(text, nul) : std::string("Coins");
    const std::string document = nul ? std::string(nul + 1, text + size) : std::string(text, size);
    const auto file = OrbEngine::XMLFile::fromString(document);
    OrbFuzz::guarded([&] {
        const OrbEngine::MaterialEntry entry = OrbEngine::readMaterialEntry(name, *file, "materials.xml");
        if (entry.albedo)
            for (int i = 0; i < 3; ++i)
                OrbFuzz::check((*entry.albedo)[i] >= 0.0f && (*entry.albedo)[i] <= 1.0f,
                               "albedo lies in 0..1");
        if (!entry.found)
            OrbFuzz::check(entry.metalness == 0.0f && entry.roughness == 1.0f && entry.albedoTexture.empty(),
                           "an unknown material has the defaults");
    });
}
