/*
 * Cooks raw point and index lists into the collision meshes of the Bullet layer. The triangle path
 * welds nearby points, rewrites the indices through the resulting remap, drops unusable triangles
 * and then builds Bullet's tree and edge data over arrays the mesh itself keeps. The convex path
 * computes a hull, reduces its corners if a limit asks for it, and flattens the faces into one
 * index list with start offsets. Both report an error and return null when nothing solid can be
 * made.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <glm/common.hpp>
#include <glm/ext/vector_int3_sized.hpp>
#include <glm/geometric.hpp>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <LinearMath/btConvexHull.h>
#include <LinearMath/btConvexHullComputer.h>

#include "engine/physics/bullet/BulletInternal.h"

namespace OrbEngine::Sdk {

namespace {

// Welds points within `tolerance` of an earlier point onto that point. A hash grid with cells
// of the tolerance's size finds the candidates among the 27 cells around a point, so welding
// stays linear in the point count.
std::vector<uint32_t> weld(const std::vector<glm::vec3>& points, float tolerance,
                           std::vector<glm::vec3>& out) {
    using Cell = glm::i64vec3;
    // Unsigned arithmetic lets negative cell indices and large products wrap harmlessly. Two cells
    // with the same hash only cost extra comparisons, since the map still compares the cells
    // themselves.
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            return (static_cast<std::size_t>(c.x) * 73856093u) ^ (static_cast<std::size_t>(c.y) * 19349663u) ^
                   (static_cast<std::size_t>(c.z) * 83492791u);
        }
    };
    // Cell indices in 64 bits, clamped well inside their range: far points (beyond 2^62 cells, and
    // those whose index would not even be a finite float) share the outermost cells, where the
    // exact distance test still keeps them apart, and a neighbour's index never overflows.
    auto cellOf = [tolerance](const glm::vec3& p) {
        constexpr double Limit = 4.0e18; // below 2^62
        Cell cell;
        for (int axis = 0; axis < 3; ++axis)
            cell[axis] = static_cast<int64_t>(
                std::clamp(std::floor(static_cast<double>(p[axis]) / tolerance), -Limit, Limit));
        return cell;
    };
    std::vector<uint32_t> remap(points.size());
    out.clear();
    out.reserve(points.size());
    // Negated so that a NaN tolerance lands here too, along with zero and negative ones: nothing
    // is welded and every point keeps its index.
    if (!(tolerance > 0.0f)) {
        out = points;
        for (std::size_t i = 0; i < points.size(); ++i)
            remap[i] = static_cast<uint32_t>(i);
        return remap;
    }
    // Holds only the points that were kept, so welding does not chain. With tolerance 1 and points
    // at x = 0, 0.8 and 1.6, the second joins the first, but the third is measured against 0, not
    // 0.8, and stays.
    std::unordered_multimap<Cell, uint32_t, CellHash> grid;
    grid.reserve(points.size());
    const float tolerance2 = tolerance * tolerance;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3& p = points[i];
        const Cell cell = cellOf(p);
        uint32_t found = UINT32_MAX;
        // Points within the tolerance differ by at most one cell per axis, so the direct
        // neighbours suffice. The first match wins, not the nearest; the test on `found` in each
        // loop header ends all three loops.
        for (int dx = -1; dx <= 1 && found == UINT32_MAX; ++dx)
            for (int dy = -1; dy <= 1 && found == UINT32_MAX; ++dy)
                for (int dz = -1; dz <= 1 && found == UINT32_MAX; ++dz) {
                    auto range = grid.equal_range(cell + Cell(dx, dy, dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        const glm::vec3 d = out[it->second] - p;
                        if (d.x * d.x + d.y * d.y + d.z * d.z <= tolerance2) {
                            found = it->second;
                            break;
                        }
                    }
                }
        if (found == UINT32_MAX) {
            found = static_cast<uint32_t>(out.size());
            out.push_back(p);
            grid.emplace(cell, found);
        }
        remap[i] = found;
    }
    return remap;
}

bool allFinite(const std::vector<glm::vec3>& points) {
    for (const glm::vec3& p : points)
        if (!isFinite(p))
            return false;
    return true;
}

} // namespace

// --- Triangle mesh ------------------------------------------------------------------------------

TriangleMesh::TriangleMesh() : impl(std::make_unique<Impl>()) {}
TriangleMesh::~TriangleMesh() = default;

std::unique_ptr<TriangleMesh> TriangleMesh::cook(const std::vector<glm::vec3>& points,
                                                 const std::vector<uint32_t>& indices, float weldTolerance) {
    // Must come before welding: a NaN passes through the clamp in cellOf, and converting it to an
    // integer is undefined.
    if (!allFinite(points)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "TriangleMesh::cook: points are not finite.");
        return nullptr;
    }
    std::unique_ptr<TriangleMesh> mesh(new TriangleMesh());
    Impl& m = *mesh->impl;
    const std::vector<uint32_t> remap = weld(points, weldTolerance, m.vertices);

    std::size_t dropped = 0;
    m.indices.reserve(indices.size() - indices.size() % 3);
    // One or two leftover indices at the end are ignored: with 8 indices, t takes 0 and 3 and
    // stops at 6.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        // Checked against the original point count, because these indices look up `remap`, which
        // has one entry per input point.
        if (indices[t] >= points.size() || indices[t + 1] >= points.size() ||
            indices[t + 2] >= points.size()) {
            ++dropped;
            continue;
        }
        const uint32_t a = remap[indices[t]], b = remap[indices[t + 1]], c = remap[indices[t + 2]];
        // The cross product is twice the triangle's area long, so the squared limit of 1e-12 drops
        // areas up to about 5e-7. Welding can also merge corners of a thin triangle, which the
        // index comparison catches.
        const glm::vec3 cross = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (a == b || b == c || a == c || glm::dot(cross, cross) <= 1e-12f) {
            ++dropped;
            continue;
        }
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    if (m.indices.empty()) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "TriangleMesh::cook: no triangle with an area remains.");
        return nullptr;
    }
    (void)dropped;

    m.vertexData.reserve(m.vertices.size() * 3);
    for (const glm::vec3& v : m.vertices)
        m.vertexData.insert(m.vertexData.end(), {v.x, v.y, v.z});
    m.indexData.assign(m.indices.begin(), m.indices.end());
    // Bullet keeps these pointers and does not copy the arrays, so vertexData and indexData must
    // not be resized or freed while the shape exists.
    m.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indexData.size() / 3), m.indexData.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m.vertices.size()), m.vertexData.data(), static_cast<int>(3 * sizeof(btScalar)));
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.meshInterface.get(), true);
    m.edgeInfo = std::make_unique<btTriangleInfoMap>();
    // Records how neighbouring triangles meet, so contact code can correct normals at inner edges,
    // where a sliding body would otherwise catch. The shape only points to the map; the mesh owns
    // it.
    btGenerateInternalEdgeInfo(m.shape.get(), m.edgeInfo.get());
    return mesh;
}

// The welded points in order of first appearance, including those no remaining triangle uses.
const std::vector<glm::vec3>& TriangleMesh::vertices() const {
    return impl->vertices;
}
const std::vector<uint32_t>& TriangleMesh::indices() const {
    return impl->indices;
}

// --- Convex mesh --------------------------------------------------------------------------------

ConvexMesh::ConvexMesh() : impl(std::make_unique<Impl>()) {}
ConvexMesh::~ConvexMesh() = default;

std::unique_ptr<ConvexMesh> ConvexMesh::cook(const std::vector<glm::vec3>& points, uint32_t vertexLimit) {
    if (points.size() < 4 || !allFinite(points)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "ConvexMesh::cook: needs at least four finite points.");
        return nullptr;
    }
    std::vector<btVector3> input;
    input.reserve(points.size());
    for (const glm::vec3& p : points)
        input.push_back(toBt(p));

    btConvexHullComputer hull;
    hull.compute(&input[0].x(), sizeof(btVector3), static_cast<int>(input.size()), 0.0f, 0.0f);
    // A limit below 4 means no reduction, as no solid has fewer corners.
    if (vertexLimit >= 4 && static_cast<uint32_t>(hull.vertices.size()) > vertexLimit) {
        // Too many corners: let the hull library choose at most vertexLimit of them first.
        HullDesc desc(QF_TRIANGLES, static_cast<unsigned int>(input.size()), input.data(), sizeof(btVector3));
        desc.mMaxVertices = vertexLimit;
        // A closed triangulated hull with V corners has 2V - 4 faces, so this leaves ample room:
        // 64 corners need 124, and 256 are allowed.
        desc.mMaxFaces = 4 * vertexLimit; // the short constructor leaves it unset
        HullLibrary library;
        HullResult reduced;
        // If the reduction fails, the full hull stays in use and may exceed vertexLimit. On
        // success the hull is computed again from the chosen corners, because the loop below needs
        // its linked edges.
        if (library.CreateConvexHull(desc, reduced) == QE_OK && reduced.mNumOutputVertices >= 4) {
            hull.compute(&reduced.m_OutputVertices[0].x(), sizeof(btVector3),
                         static_cast<int>(reduced.mNumOutputVertices), 0.0f, 0.0f);
        }
        // Only after the second compute, which reads the corners from `reduced`.
        library.ReleaseResult(reduced);
    }
    // A tetrahedron, with four corners and four faces, is the smallest solid; flat or collinear
    // points fall short of it.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "ConvexMesh::cook: the points span no volume.");
        return nullptr;
    }

    std::unique_ptr<ConvexMesh> mesh(new ConvexMesh());
    Impl& m = *mesh->impl;
    m.vertices.reserve(static_cast<std::size_t>(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i)
        m.vertices.push_back(toGlm(hull.vertices[i]));
    for (int f = 0; f < hull.faces.size(); ++f) {
        m.polygonStarts.push_back(static_cast<uint32_t>(m.polygonIndices.size()));
        const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        // A face's edges form a ring, so the walk ends on returning to the first edge, and each
        // edge adds its source corner once.
        do {
            m.polygonIndices.push_back(static_cast<uint32_t>(edge->getSourceVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != start);
    }
    // The closing entry lets every polygon end where the next starts: faces of 4 and 3 corners
    // give starts 0, 4, 7.
    m.polygonStarts.push_back(static_cast<uint32_t>(m.polygonIndices.size()));
    return mesh;
}

const std::vector<glm::vec3>& ConvexMesh::vertices() const {
    return impl->vertices;
}

uint32_t ConvexMesh::polygonCount() const {
    return impl->polygonStarts.empty() ? 0u : static_cast<uint32_t>(impl->polygonStarts.size() - 1);
}

// An index out of range leaves `vertexIndices` untouched; otherwise its old contents are replaced.
bool ConvexMesh::polygon(uint32_t index, std::vector<uint32_t>& vertexIndices) const {
    if (index >= polygonCount())
        return false;
    vertexIndices.assign(impl->polygonIndices.begin() + impl->polygonStarts[index],
                         impl->polygonIndices.begin() + impl->polygonStarts[index + 1]);
    return true;
}

} // namespace OrbEngine::Sdk
