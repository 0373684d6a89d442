/*
 * Builds materials from an XML document and sends them to OpenGL. Loading has two stages:
 * readMaterialEntry turns the XML into plain values without touching the GPU, then loadMaterial
 * lays those values over a full set of defaults and fetches textures through the resource cache.
 * Since the defaults go in first, a missing or unreadable property leaves a usable input behind.
 * At draw time apply replays the stored maps to the program in use.
 */
#include "engine/renderer/Material.h"

#include <cstdlib>
#include <optional>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <pugixml.hpp>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/XMLFile.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

// The id is random and not derived from the name, so two materials made under one name are still
// told apart when draws are batched. The cast to 32 bits means it can be negative.
Material::Material(std::string materialName)
    : name(std::move(materialName)), id(static_cast<int32_t>(randomId())) {}

// The glUniform calls write to whichever program is in use; `shader` only supplies the locations,
// so the two must be the same program. A uniform this material does not list keeps the value an
// earlier material gave it, so materials that share a program should list the same uniforms.
void Material::apply(ShaderProgram& shader) const {
    for (const auto& [uniform, value] : bools)
        glUniform1i(shader.uniformLocation(uniform), value ? 1 : 0);
    for (const auto& [uniform, value] : ints)
        glUniform1i(shader.uniformLocation(uniform), value);
    for (const auto& [uniform, value] : floats)
        glUniform1f(shader.uniformLocation(uniform), value);
    for (const auto& [uniform, value] : vec2s)
        glUniform2f(shader.uniformLocation(uniform), value.x, value.y);
    for (const auto& [uniform, value] : vec3s)
        glUniform3f(shader.uniformLocation(uniform), value.x, value.y, value.z);
    for (const auto& [uniform, value] : vec4s)
        glUniform4f(shader.uniformLocation(uniform), value.x, value.y, value.z, value.w);
    // GL_FALSE means no transpose: glm stores matrices by column, as OpenGL expects.
    for (const auto& [uniform, value] : mat3s)
        glUniformMatrix3fv(shader.uniformLocation(uniform), 1, GL_FALSE, glm::value_ptr(value));
    for (const auto& [uniform, value] : mat4s)
        glUniformMatrix4fv(shader.uniformLocation(uniform), 1, GL_FALSE, glm::value_ptr(value));
    // The sampler name is not sent. The texture goes straight to its unit, so the shader's sampler
    // must already read from that unit.
    for (const auto& [sampler, binding] : textures)
        glBindTextureUnit(binding.unit, binding.texture);
}

namespace {

// Gives every input that loadMaterial may change a starting value, so a material loaded later
// never inherits one from the material drawn before it. whiteTexture() is 0 until the shared
// objects exist, and a material made before then keeps that 0 in its bindings.
void fillPbrDefaults(Material& m) {
    const uint32_t white = RenderCommand::whiteTexture();
    m.vec3s["u_Mat_AlbedoColor"] = glm::vec3(1.0f);
    m.floats["u_Mat_Metalness"] = 0.0f;
    m.floats["u_Mat_Roughness"] = 1.0f;
    m.vec3s["u_Mat_Emission"] = glm::vec3(0.0f);
    m.bools["u_Mat_UseNormals"] = false;
    m.textures["u_Mat_AlbedoTexture"] = {white, ORB_ALBEDO_UNIT};
    m.textures["u_Mat_NormalTexture"] = {white, ORB_NORMAL_UNIT};
    m.textures["u_Mat_MetalnessTexture"] = {white, ORB_METALNESS_UNIT};
    m.textures["u_Mat_RoughnessTexture"] = {white, ORB_ROUGHNESS_UNIT};
    m.textures["u_Mat_EmissionTexture"] = {white, ORB_EMISSION_UNIT};
}

// The value text of a property element: its own value, else its first text or CDATA child.
std::string propertyText(const pugi::xml_node& element) {
    // An absent element and an empty one both come out as an empty string, which the readers below
    // treat as not given.
    if (!element)
        return {};
    if (element.value()[0] != '\0')
        return element.value();
    // Only the first text or CDATA child counts; comments before it are passed over, and text
    // after a nested node is ignored.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child.value();
    return {};
}

// Typed access to the properties of one "Material" element. Bad text is logged and replaced, never
// passed on as an error, so one mistake in the file costs one property. When a property appears
// twice, child() finds the first.
class MaterialReader {
public:
    MaterialReader(const pugi::xml_node& material, const std::string& name, const std::string& source)
        : material(material), name(name), source(source) {}

    bool has(const char* property) const { return static_cast<bool>(material.child(property)); }
    std::string text(const char* property) const { return propertyText(material.child(property)); }

    // Decimal number; absent or empty gives the fallback, unparseable text too (with an error).
    float number(const char* property, float fallback) const {
        const std::string value = text(property);
        if (value.empty())
            return fallback;
        char* end = nullptr;
        // strtof stops at the first character it cannot use, so "0.5x" reads as 0.5 and only text
        // without a leading number is reported. The result is not limited to 0..1.
        const float parsed = std::strtof(value.c_str(), &end);
        if (end == value.c_str()) {
            report(property, value, "not a number");
            return fallback;
        }
        return parsed;
    }
    // Marker character + RRGGBB; absent or empty gives nothing.
    std::optional<glm::vec3> color(const char* property) const {
        const std::string value = text(property);
        if (value.empty())
            return std::nullopt;
        // Skips the first character whatever it is, so the marker is required: "#FF8000" gives
        // (255, 128, 0) / 255, about (1, 0.5, 0), while "FF8000" would lose a digit and read as
        // 0F8000. A lone marker leaves no digits and is reported below.
        const char* digits = value.c_str() + 1;
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits, &end, 16);
        if (end == digits) {
            report(property, value, "not a colour like #RRGGBB");
            return std::nullopt;
        }
        return glm::vec3(static_cast<float>((v >> 16) & 255), static_cast<float>((v >> 8) & 255),
                         static_cast<float>(v & 255)) /
               255.0f;
    }

private:
    void report(const char* property, const std::string& value, const char* problem) const {
        ORB_ERROR("{0}: material \"{1}\" <{2}> \"{3}\": {4}; using the default", source, name, property,
                  value, problem);
    }

    pugi::xml_node material;
    // References, not copies: the name and source passed in must outlive the reader.
    const std::string& name;
    const std::string& source;
};

// A texture named by the materials file, through the texture cache under its path (colour data in
// sRGB when `srgb`; data maps are linear). A file that does not load is reported once per material
// with the material and the file, and gives 0: the caller binds a neutral texture instead.
uint32_t materialFileTexture(const std::string& file, bool srgb, const std::string& material,
                             const std::string& source, const char* element, const char* instead) {
    ResourceManager& resources = ResourceManager::current();
    const std::string resolved = gamePath(file);
    // The texture object is stored even when its file did not load, with `loaded` false. Later
    // materials naming the same path find it here, skip the file, and still log their own error
    // below.
    if (!resources.has<Texture2D>(resolved)) {
        const float anisotropy = materialAnisotropy();
        resources.add<Texture2D>(resolved, std::make_unique<Texture2D>(resolved, srgb, TextureWrap::Repeat,
                                                                       TextureFilter::Trilinear, anisotropy));
    }
    const Texture2D& texture = *resources.get<Texture2D>(resolved);
    if (texture.loaded)
        return texture.id;
    ORB_ERROR("{0}: material \"{1}\" <{2}> \"{3}\" could not be loaded; using {4}", source, material, element,
              resolved, instead);
    return 0;
}

} // namespace

std::unique_ptr<Material> createDefaultPBRMaterial() {
    auto material = std::make_unique<Material>("defaultPBRMaterial");
    fillPbrDefaults(*material);
    return material;
}

// The path serves both as the cache key of the document and as the source named in error messages.
std::unique_ptr<Material> loadMaterial(const std::string& name) {
    const std::string path = gamePath("materials.xml");
    return loadMaterial(name, *ResourceManager::current().get<XMLFile>(path), path);
}

MaterialEntry readMaterialEntry(const std::string& name, const XMLFile& file, const std::string& source) {
    MaterialEntry entry;
    // pugixml returns an empty node for a missing child, and looking inside an empty node gives
    // another. A document without "Materials" therefore skips the loop and returns with `found`
    // false.
    const pugi::xml_node root = file.document.child("Materials");
    pugi::xml_node element;
    for (pugi::xml_node candidate = root.child("Material"); candidate;
         candidate = candidate.next_sibling("Material")) {
        // The comparison is case sensitive, and the first of several materials with the same name
        // wins.
        if (name == candidate.attribute("name").value()) {
            element = candidate;
            break;
        }
    }
    if (!element)
        return entry;

    entry.found = true;
    const MaterialReader r(element, name, source);
    entry.albedo = r.color("Albedo");
    entry.metalness = r.number("Metalness", 0.0f);
    entry.roughness = r.number("Roughness", 1.0f);
    entry.emissionTexture = r.text("EmissionTexture");
    entry.emissionColor = r.color("EmissionColor");
    // Without a texture or colour there is nothing to scale, so a bad "Emission" value is then not
    // even reported.
    if (!entry.emissionTexture.empty() || entry.emissionColor)
        entry.emission = r.number("Emission", 1.0f);
    entry.albedoTexture = r.text("AlbedoTexture");
    if (!entry.albedoTexture.empty()) {
        const char* srgb = element.child("AlbedoTexture").attribute("srgb").value();
        // Only the first character decides: "1", "true" and "Yes" turn sRGB on, while "on" or a
        // missing attribute leaves it off.
        entry.albedoSrgb =
            srgb[0] == '1' || srgb[0] == 't' || srgb[0] == 'T' || srgb[0] == 'y' || srgb[0] == 'Y';
    }
    // This element name starts with a small m, unlike its neighbours, and XML names are case
    // sensitive.
    entry.metalnessTexture = r.text("metalnessTexture");
    entry.roughnessTexture = r.text("RoughnessTexture");
    entry.normalTexture = r.text("NormalTexture");
    // "UserNormals" sits on the root, so one switch covers all materials of the file.
    if (!entry.normalTexture.empty())
        entry.userNormals = propertyText(root.child("UserNormals")) == "true";
    return entry;
}

// An unknown name is not logged; the caller gets the defaults under the name it asked for.
std::unique_ptr<Material> loadMaterial(const std::string& name, const XMLFile& file,
                                       const std::string& source) {
    auto m = std::make_unique<Material>(name);
    fillPbrDefaults(*m);
    const MaterialEntry entry = readMaterialEntry(name, file, source);
    if (!entry.found)
        return m;

    const uint32_t white = RenderCommand::whiteTexture();
    if (entry.albedo)
        m->vec3s["u_Mat_AlbedoColor"] = *entry.albedo;
    m->floats["u_Mat_Metalness"] = entry.metalness;
    m->floats["u_Mat_Roughness"] = entry.roughness;

    const auto fileTexture = [&](const std::string& file, bool srgb, const char* element,
                                 const char* instead) {
        return materialFileTexture(file, srgb, name, source, element, instead);
    };
    // A texture takes precedence over "EmissionColor", which is then ignored, and the strength
    // becomes a grey factor: 2 gives (2, 2, 2). With a colour alone, #FF0000 at strength 2 gives
    // (2, 0, 0). Unlike the maps below, an emission texture that fails to load still sets the
    // strength, so the surface glows evenly white.
    if (!entry.emissionTexture.empty()) {
        const uint32_t id = fileTexture(entry.emissionTexture, true, "EmissionTexture", "white");
        m->textures["u_Mat_EmissionTexture"] = {id ? id : white, ORB_EMISSION_UNIT};
        m->vec3s["u_Mat_Emission"] = glm::vec3(entry.emission);
    } else if (entry.emissionColor) {
        m->textures["u_Mat_EmissionTexture"] = {white, ORB_EMISSION_UNIT};
        m->vec3s["u_Mat_Emission"] = *entry.emissionColor * entry.emission;
    }
    // A map that did not load is left out: the material's own value (times white) is used.
    if (!entry.albedoTexture.empty())
        if (const uint32_t id = fileTexture(entry.albedoTexture, entry.albedoSrgb, "AlbedoTexture", "white"))
            m->textures["u_Mat_AlbedoTexture"] = {id, ORB_ALBEDO_UNIT};
    if (!entry.metalnessTexture.empty())
        if (const uint32_t id = fileTexture(entry.metalnessTexture, false, "metalnessTexture", "white"))
            m->textures["u_Mat_MetalnessTexture"] = {id, ORB_METALNESS_UNIT};
    if (!entry.roughnessTexture.empty())
        if (const uint32_t id = fileTexture(entry.roughnessTexture, false, "RoughnessTexture", "white"))
            m->textures["u_Mat_RoughnessTexture"] = {id, ORB_ROUGHNESS_UNIT};
    if (!entry.normalTexture.empty()) {
        // The switch is set only once the map has loaded; otherwise it keeps the false from the
        // defaults. A loaded map is bound even when "UserNormals" leaves the switch off.
        if (const uint32_t id =
                fileTexture(entry.normalTexture, false, "NormalTexture", "the surface's own normals")) {
            m->textures["u_Mat_NormalTexture"] = {id, ORB_NORMAL_UNIT};
            m->bools["u_Mat_UseNormals"] = entry.userNormals;
        }
    }
    return m;
}

// Lets the resource cache create materials on demand. The key is the material's name in the file,
// not a path.
template <>
std::unique_ptr<Material> loadResource<Material>(const std::string& key) {
    return loadMaterial(key);
}

} // namespace OrbEngine
