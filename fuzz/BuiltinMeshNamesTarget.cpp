// Built-in mesh names ("ORB_CubeMesh", "ORB_SphereMesh_16_16", "ORB_CapsuleMesh_0.5_2"): the
// name parsing only (building the mesh needs OpenGL).
#include "engine/assets/MeshVertices.h"
#include "fuzz/FuzzTarget.h"

using OrbEngine::BuiltinMeshName;

// Parsing runs outside guarded(), so a fatal error in it would escape as FatalExit and end the
// run. Bad names have to come back as Invalid.
ORB_FUZZ_TARGET(builtin_mesh_names) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const BuiltinMeshName parsed = OrbEngine::parseBuiltinMeshName(name);
    switch (parsed.kind) {
    case BuiltinMeshName::Kind::Sphere:
        // A name asking for 2 slices or 5000 stacks must not come back as a Sphere.
        OrbFuzz::check(parsed.slices >= 3 && parsed.slices <= 4096 && parsed.stacks >= 2 &&
                           parsed.stacks <= 4096,
                       "sphere segments stay within the limits");
        OrbFuzz::check(name.starts_with("ORB_SphereMesh"), "spheres are named so");
        break;
    case BuiltinMeshName::Kind::Capsule:
        OrbFuzz::check(name.starts_with("ORB_CapsuleMesh"), "capsules are named so");
        break;
    case BuiltinMeshName::Kind::Cube:
        OrbFuzz::check(name == "ORB_CubeMesh", "the cube has one name");
        break;
    case BuiltinMeshName::Kind::Invalid:
        OrbFuzz::check(!parsed.problem.empty(), "an invalid name says why");
        break;
    case BuiltinMeshName::Kind::Model:
        // Together with the prefix checks above, this leaves a name starting with "ORB_SphereMesh"
        // only two outcomes, Sphere or Invalid. A malformed one must not fall through to being a
        // model file. The cube is matched whole, so "ORB_CubeMesh_2" may still be a Model.
        OrbFuzz::check(!name.starts_with("ORB_SphereMesh") && !name.starts_with("ORB_CapsuleMesh") &&
                           name != "ORB_CubeMesh",
                       "other names are model files");
        break;
    }
}
