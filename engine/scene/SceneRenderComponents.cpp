// The components that draw (mesh renderers, camera, lights, the skybox) and the UI canvas: their
// creation from descriptions, and the readers of their scene-file elements.
#include <filesystem>
#include <optional>

#include <glm/gtc/constants.hpp>
#include <pugixml.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/Environment.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

namespace {

// Creates the drawing components and UI canvases from descriptions, and reads those descriptions
// from scene-file elements. Creation resolves names to meshes, nodes, materials, animation clips
// and environment maps, then moves the finished component into the scene's storage. The readers
// serve two uses: with a scene they create the component, and without one they still read and
// check the element. The two register functions connect element names to readers.
ResourceManager& resources() {
    return ResourceManager::current();
}

// Every node with geometry when no names are given; otherwise the named nodes that have
// geometry, in the order given. An unknown name is fatal (naming mesh and node).
std::vector<uint32_t> selectNodes(const MeshVertices& mesh, const std::vector<std::string>& names) {
    std::vector<uint32_t> selected;
    if (names.empty()) {
        // Nodes without submeshes have nothing to draw and are left out, here and in the named
        // case. If nodes 0 and 2 of three have geometry, the result is 0, 2.
        for (uint32_t i = 0; i < mesh.nodes.size(); ++i)
            if (!mesh.nodes[i].subMeshes.empty())
                selected.push_back(i);
        return selected;
    }
    // A name listed twice is selected twice, as duplicates are not filtered.
    for (const std::string& name : names) {
        const uint32_t index = mesh.nodeIndex(name);
        if (!mesh.nodes[index].subMeshes.empty())
            selected.push_back(index);
    }
    return selected;
}

} // namespace

MeshRendererComponent& Scene::createComponent(Entity entity, const MeshRendererDesc& desc) {
    MeshRendererComponent component;
    component.entity = entity;
    // A named mesh takes precedence over the asset file and is drawn through its node 0 alone; the
    // description's node names apply only to asset files.
    if (!desc.mesh.empty()) {
        component.mesh = resources().get<MeshVertices>(desc.mesh);
        component.meshNodes = {0};
    } else {
        component.mesh = resources().get<MeshVertices>(desc.assetFile);
        component.meshNodes = selectNodes(*component.mesh, desc.meshNodes);
    }
    // With no material name the component's material keeps its default value.
    if (!desc.material.empty())
        component.material = resources().get<Material>(desc.material);
    component.castShadows = desc.castShadows;
    return components->add(std::move(component));
}

// Gives the component a vertex buffer of its own for skinned vertices, while the source mesh and
// index buffer are shared. Several entities can therefore show the same model in different poses.
AnimatedMeshRendererComponent& Scene::createComponent(Entity entity, const AnimatedMeshRendererDesc& desc) {
    AnimatedMeshRendererComponent component;
    component.entity = entity;
    MeshVertices* mesh = resources().get<MeshVertices>(desc.assetFile);
    // Checked first because the default clip further down is the front of animationOrder, which
    // needs at least one entry.
    if (mesh->animations.empty())
        FatalError("Mesh does not contain any Animations");
    component.mesh = mesh;
    component.meshNodes = selectNodes(*mesh, desc.meshNodes);
    if (!desc.material.empty())
        component.material = resources().get<Material>(desc.material);
    component.castShadows = desc.castShadows;
    component.isPlaying = desc.autoPlay;
    component.loop = desc.loop;
    component.animationSpeed = desc.animationSpeed;
    if (!desc.animation.empty()) {
        auto clip = mesh->animations.find(desc.animation);
        if (clip == mesh->animations.end())
            FatalError("Mesh \"" + mesh->name + "\" has no animation named \"" + desc.animation + "\"");
        // Points into the mesh's animation map, so the mesh and that entry must stay in place
        // while the component uses them.
        component.animation = &clip->second;
    } else {
        // Without a name the clip listed first in animationOrder is taken, whatever order the map
        // itself has.
        component.animation = &mesh->animations.at(mesh->animationOrder.front());
    }

    component.skinnedVertexArray = std::make_unique<VertexArray>();
    // Sized for as many vertices as the source mesh has, with dynamic usage because the contents
    // are rewritten as the pose changes.
    auto skinned =
        std::make_shared<VertexBuffer>(mesh->vertices.size() * sizeof(Vertex), VertexBuffer::Usage::Dynamic);
    // Takes over the layout of the mesh's first vertex buffer, so that buffer must exist and
    // describe the Vertex struct used for the size above.
    skinned->setLayout(mesh->vertexArray->vertexBuffers.front()->layout);
    component.skinnedVertexArray->addVertexBuffer(skinned);
    component.skinnedVertexArray->shareIndexBuffer(mesh->vertexArray->indexBuffer,
                                                   mesh->vertexArray->indexCount);
    // One matrix per bone offset, so indices match between the two. A zero matrix is a
    // placeholder, not a pose: it would collapse vertices to a point.
    component.boneMatrices.assign(mesh->boneOffsets.size(), glm::mat4(0.0f));
    // Must follow the buffer and matrix setup it fills in. A component that does not start playing
    // gets a visible pose this way.
    if (!desc.autoPlay)
        applyBindPose(component);
    return components->add(std::move(component));
}

// The irradiance and prefilter maps are both derived from the one image path; intensity and lod
// are stored for render to pass on.
SkyboxComponent& Scene::createComponent(Entity entity, const SkyboxDesc& desc) {
    SkyboxComponent component;
    component.entity = entity;
    const EnvironmentMaps maps = createEnvironmentMaps(desc.hdriPath);
    component.irradianceMap = maps.irradiance;
    component.prefilterMap = maps.prefilter;
    component.intensity = desc.intensity;
    component.lod = desc.lod;
    return components->add(std::move(component));
}

// Takes the XML element itself instead of a description. The canvas is loaded before it is stored,
// so the scene never holds a half-read one.
UiCanvasComponent& Scene::createCanvas(Entity entity, const pugi::xml_node& element) {
    UiCanvasComponent component;
    component.entity = entity;
    component.load(element);
    return components->add(std::move(component));
}

namespace {

void readMeshRenderer(ComponentElement& in) {
    MeshRendererDesc d;
    d.assetFile = in.string("asset-file", "");
    d.mesh = in.string("mesh", "");
    d.material = in.string("material", "");
    d.castShadows = in.boolean("cast-shadows", true);
    d.meshNodes = in.names("mesh-nodes");
    // Follows the choice made on creation: a named mesh is checked without node names, since they
    // would be ignored, and otherwise the asset file is checked with them.
    in.checkModel(d.mesh.empty() ? d.assetFile : d.mesh,
                  d.mesh.empty() ? d.meshNodes : std::vector<std::string>{}, nullptr);
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readAnimatedMeshRenderer(ComponentElement& in) {
    AnimatedMeshRendererDesc d;
    d.assetFile = in.string("asset-file", "");
    d.material = in.string("material", "");
    d.castShadows = in.boolean("cast-shadows", true);
    d.meshNodes = in.names("mesh-nodes");
    d.animation = in.string("animation", "");
    d.animationSpeed = in.number("animation-speed", 1.0f);
    d.autoPlay = in.boolean("auto-play", true);
    d.loop = in.boolean("loop", true);
    // Passes the clip name as well, so a wrong one can be found by a check before creation makes
    // it fatal.
    in.checkModel(d.assetFile, d.meshNodes, &d.animation);
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readCamera(ComponentElement& in) {
    CameraDesc d;
    d.projectionName = in.string("projection", "perspective");
    d.near = in.number("near", 0.1f);
    d.far = in.number("far", 100.0f);
    d.fov = in.number("fov", 60.0f);
    d.orthoSize = in.number("ortho-size", 10.0f);
    d.primary = in.boolean("primary", false);
    d.exposure = in.number("exposure", 1.0f);
    d.bloomIntensity = in.number("bloom-intensity", 1.0f);
    d.bloomThreshold = in.number("bloom-threshold", 0.2f);
    // Notes during a check that a primary camera was found, which matters because Scene::render
    // stops with a fatal error without one. A camera is not primary unless its element says so.
    if (!in.building() && d.primary)
        in.checkState<PrimaryCameraSeen>().seen = true;
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

// Reads no direction: that comes from the entity's transform when the lights are gathered.
void readDirectionalLight(ComponentElement& in) {
    DirectionalLightDesc d;
    d.color = in.color("color");
    d.intensity = in.number("intensity", 1.0f);
    d.castShadows = in.boolean("cast-shadows", true);
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readPointLight(ComponentElement& in) {
    PointLightDesc d;
    d.color = in.color("color");
    d.intensity = in.number("intensity", 1.0f);
    d.radius = in.number("radius", 5.0f);
    d.falloff = in.number("falloff", 1.0f);
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readSpotLight(ComponentElement& in) {
    SpotLightDesc d;
    d.color = in.color("color");
    d.intensity = in.number("intensity", 1.0f);
    d.radius = in.number("radius", 5.0f);
    d.falloff = in.number("falloff", 1.0f);
    d.innerAngle = in.angle("inner-angle", 30.0f);
    d.outerAngle = in.angle("outer-angle", 35.0f);
    // The cone fades from the inner to the outer angle; without room between them the fade
    // is undefined, so the inner angle moves inside the outer one.
    if (!(d.innerAngle < d.outerAngle) && in.building()) {
        // Angles are held in radians and converted to degrees for the message. The negated
        // comparison above also catches equal angles and NaN, which a plain greater-than test
        // would let through.
        const float degrees = 180.0f / glm::pi<float>();
        ORB_ERROR("{0}: entity \"{1}\" <SpotLightComponent> inner-angle {2} is not below outer-angle {3}; "
                  "using inner-angle {4}",
                  in.file(), in.element.parent().parent().attribute("id").value(), d.innerAngle * degrees,
                  d.outerAngle * degrees, 0.9f * d.outerAngle * degrees);
        // With an outer angle of 20 degrees and the default inner angle of 30, the inner angle
        // becomes 18. This correction happens only while building.
        d.innerAngle = 0.9f * d.outerAngle;
    }
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readSkybox(ComponentElement& in) {
    SkyboxDesc d;
    d.hdriPath = in.string("hdri-path", "");
    d.intensity = in.number("intensity", 1.0f);
    d.lod = in.number("lod", 1.0f);
    // Applies to checks only, and is skipped when the irradiance map for this path is already
    // loaded, which saves making the maps again.
    if (!in.building() && !ResourceManager::current().has<TextureCube>(d.hdriPath + "-irradiance")) {
        const std::string where = in.where() + " hdri-path \"" + d.hdriPath + "\": ";
        std::error_code error;
        std::string problem;
        // This overload reports file system errors through the error code instead of throwing, and
        // such an error then counts as a missing image.
        if (!std::filesystem::is_regular_file(gamePath(d.hdriPath), error))
            in.failWith(where + "no such image under assets/game/");
        else if (in.loadsAssets() && !createEnvironmentMaps(d.hdriPath, &problem).irradiance)
            in.failWith(where + problem);
    }
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

// Builds the canvas or checks it, never both. The tallies come from the shared check state, so
// they can carry over from one canvas to the next.
void readUiCanvas(ComponentElement& in) {
    if (in.scene)
        in.scene->createCanvas(in.entity, in.element);
    else if (std::optional<std::string> problem =
                 UiCanvasComponent::check(in.element, in.checkState<UiCanvasComponent::BatchTallies>()))
        in.fail(*problem);
}

} // namespace

// The names are those used as element names in scene files, so renaming one here stops existing
// files from matching it.
void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<MeshRendererComponent>("MeshRendererComponent", readMeshRenderer);
    registry.add<AnimatedMeshRendererComponent>("AnimatedMeshRendererComponent", readAnimatedMeshRenderer);
    registry.add<CameraComponent>("CameraComponent", readCamera);
    registry.add<DirectionalLightComponent>("DirectionalLightComponent", readDirectionalLight);
    registry.add<PointLightComponent>("PointLightComponent", readPointLight);
    registry.add<SpotLightComponent>("SpotLightComponent", readSpotLight);
    registry.add<SkyboxComponent>("SkyboxComponent", readSkybox);
}

// Kept apart from the render components, so the canvas can be registered without them.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<UiCanvasComponent>("UiCanvasComponent", readUiCanvas);
}

} // namespace OrbEngine
