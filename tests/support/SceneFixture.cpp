/*
 * Turns XML text into a loaded scene without a file on disk, and assembles entity markup to feed
 * it. The name "test.xml" is only a label given to the scene and the loader.
 */
#include "tests/support/SceneFixture.h"

#include "engine/core/XMLFile.h"
#include "engine/scene/SceneLoader.h"

namespace OrbTest {

std::unique_ptr<OrbEngine::Scene> sceneFromXml(const std::string& xml, int width, int height) {
    auto file = OrbEngine::XMLFile::fromString(xml);
    auto scene = std::make_unique<OrbEngine::Scene>(width, height);
    scene->name = "test.xml";
    OrbEngine::loadSceneContent(*scene, *file, "test.xml");
    return scene;
}

// The strings are pasted in unescaped, so they must already be valid XML. Children go after the
// closing Components tag, as siblings of that element.
std::string entityXml(const std::string& attributes, const std::string& components,
                      const std::string& children) {
    return "<Entity " + attributes + "><Components>" +
           R"(<TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>)" + components +
           "</Components>" + children + "</Entity>";
}

} // namespace OrbTest
