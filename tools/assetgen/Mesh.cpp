/*
 * Builds indexed triangle meshes by appending vertices and triangles to parallel arrays. The flat
 * helpers go through addTriangle, which picks the winding from the intended normal, while
 * addRevolvedSurface emits triangles in an order that already fixes the front side and then calls
 * smoothNormals on what it added. Ellipsoids and capsules only supply that builder with a profile,
 * a constant UV and, for the capsule, a frame. Indices are absolute, so a part is identified by
 * the vertexCount taken before it was added; smoothNormals and setSkin work from that vertex to
 * the end of the arrays.
 */
#include "Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>

namespace AssetGen {

SkinWeights makeSkinWeights(std::vector<std::pair<int, float>> influences) {
    // When nothing survives this filter, the loops below do not run, so there is no division by a
    // zero sum and the default slots are returned.
    std::erase_if(influences, [](const auto& influence) { return influence.second < 0.001f; });
    std::stable_sort(influences.begin(), influences.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (influences.size() > 4) {
        influences.resize(4);
    }
    // Summed after the cut to four so that the kept weights add up to 1: of 0.5, 0.3, 0.1, 0.06
    // and 0.04 the last is dropped, the sum is 0.96 and the first weight becomes about 0.521.
    float sum = 0.0f;
    for (const auto& influence : influences) {
        sum += influence.second;
    }
    SkinWeights result;
    for (size_t i = 0; i < influences.size(); ++i) {
        result.bones[i] = influences[i].first;
        result.weights[i] = influences[i].second / sum;
    }
    return result;
}

// Leaves the skin array alone; a skinned mesh needs a later setSkin to bring it level with the
// positions.
uint32_t Mesh::addVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return vertexCount() - 1;
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& facing) {
    // The cross product points to the side from which a, b, c run counter-clockwise. Only the sign
    // of the dot product counts, so facing need not have unit length.
    const glm::vec3 normal = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    if (glm::dot(normal, facing) < 0.0f) {
        std::swap(b, c);
    }
    triangles.emplace_back(a, b, c);
}

void Mesh::addFlatTriangle(const std::array<glm::vec3, 3>& corners, const std::array<glm::vec2, 3>& uv,
                           const glm::vec3& normal) {
    const uint32_t a = addVertex(corners[0], normal, uv[0]);
    const uint32_t b = addVertex(corners[1], normal, uv[1]);
    const uint32_t c = addVertex(corners[2], normal, uv[2]);
    addTriangle(a, b, c, normal);
}

void Mesh::addFlatQuad(const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& uv,
                       const glm::vec3& normal) {
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must run round a
    // convex face; either direction will do, because addTriangle corrects the winding.
    const uint32_t first = vertexCount();
    for (int i = 0; i < 4; ++i) {
        addVertex(corners[i], normal, uv[i]);
    }
    addTriangle(first, first + 1, first + 2, normal);
    addTriangle(first, first + 2, first + 3, normal);
}

void Mesh::append(const Mesh& other) {
    // Taken before the arrays grow: triangle (0, 1, 2) appended to a mesh of 100 vertices becomes
    // (100, 101, 102).
    const uint32_t offset = vertexCount();
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    // As soon as either mesh has skin, the result needs one entry per vertex, so the side without
    // any is filled with default entries that name no bone.
    if (!skin.empty() || !other.skin.empty()) {
        skin.resize(offset);
        if (other.skin.empty()) {
            skin.resize(vertexCount());
        } else {
            skin.insert(skin.end(), other.skin.begin(), other.skin.end());
        }
    }
    for (const glm::uvec3& triangle : other.triangles) {
        triangles.push_back(triangle + glm::uvec3(offset));
    }
}

void Mesh::smoothNormals(uint32_t firstVertex) {
    // Cleared first because the loop below adds to the normals, and the values given to addVertex
    // would otherwise stay in the sum.
    for (uint32_t v = firstVertex; v < vertexCount(); ++v) {
        normals[v] = glm::vec3(0.0f);
    }
    for (const glm::uvec3& t : triangles) {
        const glm::vec3 faceNormal =
            glm::cross(positions[t.y] - positions[t.x], positions[t.z] - positions[t.x]); // area-weighted
        for (int corner = 0; corner < 3; ++corner) {
            // A triangle that also touches earlier vertices still counts for its later ones, while
            // the earlier normals stay as they were.
            if (t[corner] >= firstVertex) {
                normals[t[corner]] += faceNormal;
            }
        }
    }
    for (uint32_t v = firstVertex; v < vertexCount(); ++v) {
        // Every vertex in the range needs a triangle with area, since a zero sum has no direction
        // to normalise.
        normals[v] = glm::normalize(normals[v]);
    }
}

// The range runs to the last vertex, so parts must be skinned from first to last; a later call for
// an earlier part would overwrite the weights of those behind it.
void Mesh::setSkin(uint32_t firstVertex, const SkinWeights& weights) {
    skin.resize(vertexCount());
    for (uint32_t v = firstVertex; v < vertexCount(); ++v) {
        skin[v] = weights;
    }
}

float Mesh::smallestTriangleArea() const {
    // An empty mesh returns this largest float, so a caller looking for tiny triangles has to test
    // for emptiness separately.
    float smallest = std::numeric_limits<float>::max();
    for (const glm::uvec3& t : triangles) {
        const float area =
            0.5f * glm::length(glm::cross(positions[t.y] - positions[t.x], positions[t.z] - positions[t.x]));
        smallest = std::min(smallest, area);
    }
    return smallest;
}

// With poles at both ends, 16 segments and 10 rows give 9 * 16 + 2 = 146 vertices and 8 * 32 + 2 *
// 16 = 288 triangles.
void addRevolvedSurface(Mesh& mesh, const RevolvedSurface& surface) {
    const uint32_t firstVertex = mesh.vertexCount();
    const int columns = surface.segments;
    auto angleOf = [&](int column) { return glm::two_pi<float>() * static_cast<float>(column) / columns; };
    auto place = [&](float angle, float s) {
        return glm::vec3(surface.transform * glm::vec4(surface.point(angle, s), 1.0f));
    };

    // Row r has either one pole vertex or `columns` vertices; rowStart[r] is its first vertex.
    std::vector<uint32_t> rowStart;
    for (int row = 0; row <= surface.rows; ++row) {
        const float s = static_cast<float>(row) / surface.rows;
        const bool pole = (row == 0 && surface.poleTop) || (row == surface.rows && surface.poleBottom);
        rowStart.push_back(mesh.vertexCount());
        if (pole) {
            // The upward normal, here and in the full rows, is a placeholder that smoothNormals
            // replaces at the end.
            mesh.addVertex(place(0.0f, s), glm::vec3(0.0f, 1.0f, 0.0f), surface.uv(0.0f, s));
            continue;
        }
        for (int column = 0; column < columns; ++column) {
            const float angle = angleOf(column);
            mesh.addVertex(place(angle, s), glm::vec3(0.0f, 1.0f, 0.0f), surface.uv(angle, s));
        }
    }
    // Front side = d(point)/ds x d(point)/dangle, which faces away from the axis for a profile that runs down
    // the outside; the triangles (top-left, bottom-left, bottom-right), (top-left, bottom-right, top-right)
    // face that way.
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (surface.inward) {
            std::swap(b, c);
        }
        mesh.triangles.emplace_back(a, b, c);
    };
    for (int row = 0; row < surface.rows; ++row) {
        const bool topPole = row == 0 && surface.poleTop;
        const bool bottomPole = row + 1 == surface.rows && surface.poleBottom;
        for (int column = 0; column < columns; ++column) {
            // The modulo joins the last column to the first: with 24 segments, column 23 has
            // column 0 as its neighbour, and the shared vertices keep the shading smooth across
            // the join.
            const int next = (column + 1) % columns;
            const uint32_t topLeft = topPole ? rowStart[row] : rowStart[row] + column;
            const uint32_t topRight = topPole ? rowStart[row] : rowStart[row] + next;
            const uint32_t bottomLeft = bottomPole ? rowStart[row + 1] : rowStart[row + 1] + column;
            const uint32_t bottomRight = bottomPole ? rowStart[row + 1] : rowStart[row + 1] + next;
            // Beside a pole two corners of the cell are the same vertex, so one of its two
            // triangles would have no area and is left out.
            if (!bottomPole) {
                emit(topLeft, bottomLeft, bottomRight);
            }
            if (!topPole) {
                emit(topLeft, bottomRight, topRight);
            }
        }
    }
    mesh.smoothNormals(firstVertex);
}

void addEllipsoid(Mesh& mesh, const glm::vec3& centre, const glm::vec3& radii, const glm::vec2& uv,
                  int segments, int rows) {
    RevolvedSurface surface;
    surface.segments = segments;
    surface.rows = rows;
    surface.poleTop = true;
    surface.poleBottom = true;
    surface.point = [&](float angle, float s) {
        // s = 0 is the +y pole, 0.5 the equator and 1 the -y pole.
        const float polar = glm::pi<float>() * s;
        return centre + radii * glm::vec3(std::sin(polar) * std::sin(angle), std::cos(polar),
                                          std::sin(polar) * std::cos(angle));
    };
    surface.uv = [&](float, float) { return uv; };
    addRevolvedSurface(mesh, surface);
}

void addCapsule(Mesh& mesh, const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec2& uv,
                int segments) {
    // Local frame: y runs from b (bottom) to a (top).
    const glm::vec3 axis = a - b;
    const float length = glm::length(axis);
    const glm::vec3 up = axis / length;
    // For an axis within about 26 degrees of vertical the helper switches to x, because the cross
    // product of nearly parallel vectors has almost no length. The end points must differ, as the
    // axis is divided by its length.
    const glm::vec3 helper =
        std::abs(up.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 side = glm::normalize(glm::cross(helper, up));
    const glm::vec3 front = glm::cross(side, up);
    glm::mat4 frame(1.0f);
    frame[0] = glm::vec4(side, 0.0f);
    frame[1] = glm::vec4(up, 0.0f);
    frame[2] = glm::vec4(front, 0.0f);
    frame[3] = glm::vec4(b, 1.0f); // (side, up, front) is right-handed, so the capsule still faces outwards

    constexpr int capRows = 4;
    RevolvedSurface surface;
    surface.segments = segments;
    // Rows 0 to 4 form the upper half sphere and rows 5 to 9 the lower one. Rows 4 and 5 both have
    // the full radius, and the strip between them is the cylinder.
    surface.rows = 2 * capRows + 1;
    surface.poleTop = true;
    surface.poleBottom = true;
    surface.transform = frame;
    surface.point = [=](float angle, float s) {
        // Recovers the row number from s. Rounding matters because s * 9 may land just below a
        // whole number, which truncation would move to the row before.
        const int row = static_cast<int>(std::lround(s * (2 * capRows + 1)));
        float polar = 0.0f;
        float y = 0.0f;
        if (row <= capRows) {
            polar = glm::half_pi<float>() * static_cast<float>(row) / capRows;
            y = length;
        } else {
            polar = glm::half_pi<float>() * (1.0f + static_cast<float>(row - capRows - 1) / capRows);
            y = 0.0f;
        }
        return glm::vec3(radius * std::sin(polar) * std::sin(angle), y + radius * std::cos(polar),
                         radius * std::sin(polar) * std::cos(angle));
    };
    surface.uv = [&](float, float) { return uv; };
    addRevolvedSurface(mesh, surface);
}

// Each face has its own vertices to keep the edges sharp: 24 vertices and 12 triangles, or 20 and
// 10 without the bottom. min must lie below max on every axis, or some faces have no area.
void addBox(Mesh& mesh, const glm::vec3& min, const glm::vec3& max, const glm::vec2& uv, bool skipBottom) {
    const std::array<glm::vec2, 4> uvs{uv, uv, uv, uv};
    const glm::vec3 lo = min;
    const glm::vec3 hi = max;
    mesh.addFlatQuad({{{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}}, uvs,
                     {0, 1, 0});
    if (!skipBottom) {
        mesh.addFlatQuad({{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}},
                         uvs, {0, -1, 0});
    }
    mesh.addFlatQuad({{{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}}, uvs,
                     {0, 0, 1});
    mesh.addFlatQuad({{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}}, uvs,
                     {0, 0, -1});
    mesh.addFlatQuad({{{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}}}, uvs,
                     {1, 0, 0});
    mesh.addFlatQuad({{{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}}}, uvs,
                     {-1, 0, 0});
}

} // namespace AssetGen
