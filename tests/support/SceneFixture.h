// Builds a scene from an XML string, as the scene manager would from a file.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Scene.h"

namespace OrbTest {

std::unique_ptr<OrbEngine::Scene> sceneFromXml(const std::string& xml, int width = 800, int height = 600);

// A Scene element holding the given entities.
inline std::string sceneXml(const std::string& entities) {
    return "<Scene>" + entities + "</Scene>";
}

// An entity element with an identity transform and extra component elements.
std::string entityXml(const std::string& attributes, const std::string& components = "",
                      const std::string& children = "");

} // namespace OrbTest
