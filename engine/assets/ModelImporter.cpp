// Model import through Assimp.
#include "engine/assets/MeshVertices.h"
#include "engine/core/Log.h"

namespace OrbEngine {

std::unique_ptr<MeshVertices> importModel(const std::string& name) {
    FatalError("3D-Asset could not be loaded: " + name + ", model import is not available");
}

} // namespace OrbEngine
