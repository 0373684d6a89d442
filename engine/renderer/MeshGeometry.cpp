/*
 * Supplies the base defaults: cleanup where VertexArray is a complete type, and levelFor returning
 * the mesh itself.
 */
#include "engine/renderer/MeshGeometry.h"

#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

MeshGeometry::MeshGeometry() = default;
MeshGeometry::~MeshGeometry() = default;

const MeshGeometry& MeshGeometry::levelFor(float, float) const {
    return *this;
}

} // namespace OrbEngine
