// A scene file from bytes: the XML walk of the loader into a Scene, then a few frames of its
// update (physics, scripts, transforms, canvases). Components whose creation needs OpenGL (meshes,
// animated meshes, sky maps, mesh colliders, texts and images in canvases) are taken out of the
// document first; everything else the file says is built. The one registered script does nothing.
#include <limits>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ScriptRegistry.h"
#include "fuzz/FuzzTarget.h"

namespace {

class IdleScript : public OrbEngine::NativeScript {};

bool needsGL(std::string_view element) {
    return element == "MeshRendererComponent" || element == "AnimatedMeshRendererComponent" ||
           element == "SkyboxComponent" || element == "TriangleColliderComponent" ||
           element == "ConvexColliderComponent" || element == "UiText";
}

// Collects in document order, without recursion (inputs may nest deeply); nothing below a
// collected element is collected, so removing them in turn never touches a freed node.
class GLElements : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override {
        if (depth() <= skipBelow)
            skipBelow = std::numeric_limits<int>::max();
        if (depth() > skipBelow)
            return true;
        if (node.type() == pugi::node_element && needsGL(node.name())) {
            found.push_back(node);
            skipBelow = depth();
        } else if (node.attribute("texture")) {
            textured.push_back(node);
        }
        return true;
    }
    std::vector<pugi::xml_node> found;
    std::vector<pugi::xml_node> textured;

private:
    int skipBelow = std::numeric_limits<int>::max();
};

void removeGLElements(pugi::xml_document& document) {
    GLElements walker;
    document.traverse(walker);
    for (pugi::xml_node node : walker.textured)
        while (node.remove_attribute("texture")) {
        }
    for (pugi::xml_node node : walker.found)
        node.parent().remove_child(node);
}

} // namespace

ORB_FUZZ_TARGET(scene_xml) {
    static const bool registered =
        OrbEngine::EngineContext::get().scriptRegistry->registerScript<IdleScript>("idle");
    (void)registered;

    auto file = OrbEngine::XMLFile::fromString(std::string(reinterpret_cast<const char*>(data), size));
    removeGLElements(file->document);
    OrbFuzz::guarded([&] {
        auto scene = std::make_unique<OrbEngine::Scene>(320, 180);
        OrbEngine::loadSceneContent(*scene, *file, "fuzz.xml");
        for (int frame = 0; frame < 3; ++frame)
            scene->update(OrbEngine::Timestep(1.0f / 30.0f));
    });
}
