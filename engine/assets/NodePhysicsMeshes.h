// Physics meshes of a mesh node: the node's vertices in model space (its global transform
// applied), cooked into a triangle mesh or a convex hull on first request and cached in the node
// for the rest of the run.
#pragma once

#include <string>

namespace OrbEngine {

class MeshVertices;
class PhysicsTriangleMesh;
class PhysicsConvexMesh;

// Fatal "Cannot create PhysicsTriangleMesh from empty node" for a node without geometry; an
// unknown node name is fatal too (naming mesh and node).
PhysicsTriangleMesh& nodeTriangleMesh(MeshVertices& mesh, const std::string& nodeName);
// Fatal "Cannot create PhysicsConvexMesh from empty node" for a node without geometry.
PhysicsConvexMesh& nodeConvexMesh(MeshVertices& mesh, const std::string& nodeName);

} // namespace OrbEngine
