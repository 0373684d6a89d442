// Triangle meshes as the generator builds them before they become Assimp meshes: positions, normals, one UV
// set, optional skin weights (bone indices into the owning character's skeleton) and triangles. The helpers
// wind every triangle counter-clockwise as seen from the side its intended normal points to.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace AssetGen {

// Up to four bone influences of one vertex; unused slots have bone -1 and weight 0.
struct SkinWeights {
    std::array<int, 4> bones{-1, -1, -1, -1};
    std::array<float, 4> weights{0.0f, 0.0f, 0.0f, 0.0f};
};

// Builds SkinWeights from (bone, weight) pairs: drops weights below 0.001, keeps the four largest and
// normalises them to a sum of 1. Ties keep the order given.
SkinWeights makeSkinWeights(std::vector<std::pair<int, float>> influences);

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<SkinWeights> skin; // one entry per vertex for skinned meshes, empty otherwise
    std::vector<glm::uvec3> triangles;

    uint32_t vertexCount() const { return static_cast<uint32_t>(positions.size()); }
    uint32_t addVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv);
    // Adds the triangle, reversing it when its winding disagrees with `facing` (the intended front side).
    void addTriangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& facing);
    // A flat triangle or planar quad with its own vertices; corners in order around the face.
    void addFlatTriangle(const std::array<glm::vec3, 3>& corners, const std::array<glm::vec2, 3>& uvs,
                         const glm::vec3& normal);
    void addFlatQuad(const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& uvs,
                     const glm::vec3& normal);
    void append(const Mesh& other);
    // Smooth normals for the vertices from `firstVertex` on: the area-weighted sum of the face normals of the
    // triangles that use them.
    void smoothNormals(uint32_t firstVertex);
    // Sets the same skin weights on the vertices from `firstVertex` on (the skin array grows as needed).
    void setSkin(uint32_t firstVertex, const SkinWeights& weights);
    float smallestTriangleArea() const;
};

// A surface of revolution about the local y axis, built as a grid of `segments` columns (angle) by `rows` + 1
// rows (profile parameter s from 0 at the top to 1 at the bottom), closed around without a seam (so the UV
// must not depend on the angle). `point(angle, s)` gives the local position; the angle is measured from +z
// towards +x. A row that collapses to a point (`poleTop`, `poleBottom`) becomes one vertex with a triangle
// fan. The surface faces away from the axis unless `inward`. Normals are smoothed; positions are mapped by
// `transform`.
struct RevolvedSurface {
    int segments = 24;
    int rows = 8;
    bool poleTop = false;
    bool poleBottom = false;
    bool inward = false;
    std::function<glm::vec3(float angle, float s)> point;
    std::function<glm::vec2(float angle, float s)> uv;
    glm::mat4 transform{1.0f};
};
void addRevolvedSurface(Mesh& mesh, const RevolvedSurface& surface);

// An ellipsoid with the given radii (x, y, z), centred at `centre`, with a constant UV.
void addEllipsoid(Mesh& mesh, const glm::vec3& centre, const glm::vec3& radii, const glm::vec2& uv,
                  int segments = 16, int rows = 10);

// A capsule around the segment from `a` to `b` with radius r (half spheres at both ends), constant UV.
void addCapsule(Mesh& mesh, const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec2& uv,
                int segments = 12);

// An axis-aligned box with flat faces and a constant UV; `skipBottom` leaves the face at min.y out.
void addBox(Mesh& mesh, const glm::vec3& min, const glm::vec3& max, const glm::vec2& uv,
            bool skipBottom = false);

} // namespace AssetGen
