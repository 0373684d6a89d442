/*
 * Turns a material name into friction and restitution: the default name has built-in numbers,
 * other names are searched for in the materials XML, and an unknown one gets zeros.
 * getPhysicsMaterial asks the resource manager, whose loader specialisation calls
 * loadPhysicsMaterial with the name; that fetches the parsed file from the same manager and hands
 * it to the overload that does the search. Bad values are logged and replaced, so one wrong number
 * does not stop the load.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"

namespace OrbEngine {

PhysicsMaterial::PhysicsMaterial(float staticFriction, float dynamicFriction, float restitution)
    : staticFriction(staticFriction), dynamicFriction(dynamicFriction),
      restitution(restitution), sdkMaterial{staticFriction, dynamicFriction, restitution} {}

namespace {
// A value's text is the element's first text or CDATA child; missing or empty counts as 0. A
// text that is no number, or a number the simulation cannot take (not finite, a negative
// friction, a restitution outside 0 to 1), is reported and counts as 0 too.
float readValue(const pugi::xml_node& material, const char* name, float maximum, const std::string& path) {
    const char* text = material.child(name).child_value();
    if (!text || !*text)
        return 0.0f;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    const char* problem = nullptr;
    // strtof leaves end at the start when it reads no number; text after a number is ignored, so
    // "0.4 m" gives 0.4. The finite test has to precede the range test, because NaN compares false
    // both ways and would pass it.
    if (end == text)
        problem = "not a number";
    else if (!std::isfinite(value))
        problem = "not a finite number";
    else if (value < 0.0f || value > maximum)
        problem = maximum < 1e30f ? "outside 0 to 1" : "negative";
    if (!problem)
        return value;
    ORB_ERROR("{0}: physics material \"{1}\" <{2}> \"{3}\": {4}, using 0", path,
              material.attribute("name").value(), name, text, problem);
    return 0.0f;
}
// No finite float exceeds this, so friction can fail the range test only by being negative, which
// is also why readValue picks its message by the size of the maximum.
constexpr float NoLimit = std::numeric_limits<float>::max();
} // namespace

std::unique_ptr<PhysicsMaterial> loadPhysicsMaterial(const std::string& name) {
    // Answered before the file is requested, so the default material does not depend on it.
    if (name == DefaultPhysicsMaterialName)
        return std::make_unique<PhysicsMaterial>(0.6f, 0.6f, 0.0f);

    const std::string path = gamePath(PhysicsMaterialsFile);
    return loadPhysicsMaterial(name, *ResourceManager::current().get<XMLFile>(path), path);
}

std::unique_ptr<PhysicsMaterial> loadPhysicsMaterial(const std::string& name, const XMLFile& file,
                                                     const std::string& path) {
    if (name == DefaultPhysicsMaterialName)
        return std::make_unique<PhysicsMaterial>(0.6f, 0.6f, 0.0f);
    for (pugi::xml_node material : file.document.child("Materials").children("Material")) {
        // The first matching element wins; later ones with the same name are not read.
        if (name == material.attribute("name").value()) {
            // One after the other, so the reports come in file order.
            const float staticFriction = readValue(material, "StaticFriction", NoLimit, path);
            const float dynamicFriction = readValue(material, "DynamicFriction", NoLimit, path);
            const float restitution = readValue(material, "Restitution", 1.0f, path);
            return std::make_unique<PhysicsMaterial>(staticFriction, dynamicFriction, restitution);
        }
    }
    ORB_WARN("Physics material {0} not found in {1}: no friction, no restitution", name, path);
    return std::make_unique<PhysicsMaterial>(0.0f, 0.0f, 0.0f);
}

template <>
std::unique_ptr<PhysicsMaterial> loadResource<PhysicsMaterial>(const std::string& key) {
    return loadPhysicsMaterial(key);
}

PhysicsMaterial* getPhysicsMaterial(const std::string& name) {
    return ResourceManager::current().get<PhysicsMaterial>(name);
}

} // namespace OrbEngine
