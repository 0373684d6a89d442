/*
 * Loads the model, images and sounds under a root folder and prints an "ok" or "FAIL" line for
 * each property tested. checkOutputs drives it: one Report passes through the checks and counts
 * failures, and that count is the return value. The model is imported once, and the model checks
 * read the same scene, looking up nodes and clips by name. Geometry tests first flatten node
 * meshes into model-space triangles, then cast rays through them with firstHit. If the import
 * fails, the model checks are skipped, but the sky, BRDF table, image and sound checks still run.
 */
#include "Check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <glm/glm.hpp>
#include <stb_image.h>

#include "AssetGen.h"
#include "Images.h"
#include "Level.h"
#include "Sounds.h"

namespace AssetGen {

namespace {

// Prints results as they arrive and keeps only the number of failures. Some checks call failure()
// for each bad item and then expect() for the summary, so one waypoint without a floor adds 2 to
// the total.
class Report {
public:
    void pass(const std::string& what) { std::printf("ok    %s\n", what.c_str()); }
    void failure(const std::string& what) {
        std::printf("FAIL  %s\n", what.c_str());
        ++failures_;
    }
    // Hands the condition back so a caller can report and branch in one step, which is how the
    // checks avoid using a null node, scene or pixel buffer after reporting it.
    bool expect(bool condition, const std::string& what) {
        condition ? pass(what) : failure(what);
        return condition;
    }
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

// The values all travel as doubles, so patterns must use floating-point conversions such as %g,
// even for counts; %d would read the wrong argument type. Integers convert on the way in and 34
// still prints as "34". Surplus arguments are ignored, and text beyond 255 characters is cut off.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), pattern, a, b, c);
    return buffer;
}

std::string vec(const glm::vec3& v) {
    return format("(%g, %g, %g)", v.x, v.y, v.z);
}

// ------------------------------------------------------------------------------------------------ geometry

struct Triangle {
    glm::vec3 a, b, c;
};

// Infinity stands for a miss: it compares greater than any real distance, drops out of std::min,
// and fails tolerance tests such as |down - 1| < 0.02 without a special case.
constexpr float kNoHit = std::numeric_limits<float>::infinity();

// Distance along the unit `direction` from `origin` to the first triangle within `range`, either side facing.
float firstHit(const std::vector<Triangle>& triangles, const glm::vec3& origin, const glm::vec3& direction,
               float range, glm::vec3* normal = nullptr) {
    // Möller-Trumbore intersection: u and v are the hit's weights along e1 and e2. For a =
    // (0,0,0), b = (1,0,0), c = (0,0,1) and a ray down from (0.25,1,0.25), det is -1, u and v are
    // both 0.25 and the distance is 1. The negative det shows why either facing counts.
    float best = kNoHit;
    for (const Triangle& t : triangles) {
        const glm::vec3 e1 = t.b - t.a;
        const glm::vec3 e2 = t.c - t.a;
        const glm::vec3 p = glm::cross(direction, e2);
        const float det = glm::dot(e1, p);
        // The ray runs parallel to the triangle's plane, or the triangle has no area; dividing by
        // det would blow up.
        if (std::abs(det) < 1e-9f) {
            continue;
        }
        const float inv = 1.0f / det;
        const glm::vec3 s = origin - t.a;
        const float u = glm::dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) {
            continue;
        }
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(direction, q) * inv;
        if (v < 0.0f || u + v > 1.0f) {
            continue;
        }
        const float distance = glm::dot(e2, q) * inv;
        // Hits behind the origin have a negative distance and are dropped. The strict comparison
        // with best keeps the earlier triangle when two lie equally far away.
        if (distance >= 0.0f && distance <= range && distance < best) {
            best = distance;
            // The normal follows the triangle's winding, not the ray, so it may point away from
            // the origin. It is left untouched on a miss, so callers must give it a starting
            // value.
            if (normal != nullptr) {
                *normal = glm::normalize(glm::cross(e1, e2));
            }
        }
    }
    return best;
}

// The two points must differ, since the direction is divided by their distance. The range includes
// the end point, so a surface that touches `to` already counts as blocking.
bool segmentClear(const std::vector<Triangle>& triangles, const glm::vec3& from, const glm::vec3& to) {
    const float length = glm::length(to - from);
    return firstHit(triangles, from, (to - from) / length, length) == kNoHit;
}

// ------------------------------------------------------------------------------------------------ scene
// access

const aiNode* findNode(const aiNode* node, const std::string& name) {
    // Depth-first search that returns the first match, which is why checkCharacters insists on
    // unique names: with a repeated name, later nodes could not be reached here.
    if (name == node->mName.C_Str()) {
        return node;
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        if (const aiNode* found = findNode(node->mChildren[i], name)) {
            return found;
        }
    }
    return nullptr;
}

// Walks up to the root and multiplies each parent on the left, so a point is moved by the node's
// own transform first and by the root's last.
aiMatrix4x4 globalTransform(const aiNode* node) {
    aiMatrix4x4 result = node->mTransformation;
    for (const aiNode* parent = node->mParent; parent != nullptr; parent = parent->mParent) {
        result = parent->mTransformation * result;
    }
    return result;
}

glm::vec3 transformPoint(const aiMatrix4x4& m, const aiVector3D& p) {
    const aiVector3D r = m * p;
    return {r.x, r.y, r.z};
}

// Vertices of the node's meshes in model space (bind pose).
std::vector<glm::vec3> nodeVertices(const aiScene* scene, const aiNode* node) {
    // Bone weights are not applied here; the result is the true rest shape only because
    // checkCharacters also verifies that the bone offsets reproduce the node transform.
    const aiMatrix4x4 global = globalTransform(node);
    std::vector<glm::vec3> points;
    for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
            points.push_back(transformPoint(global, mesh->mVertices[v]));
        }
    }
    return points;
}

// Takes the meshes attached to this node alone; those of its children are not included.
std::vector<Triangle> nodeTriangles(const aiScene* scene, const aiNode* node) {
    const aiMatrix4x4 global = globalTransform(node);
    std::vector<Triangle> triangles;
    for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Points and lines cannot stop a ray as a triangle does, so they are passed over here;
            // checkMeshes counts them as failures.
            if (face.mNumIndices != 3) {
                continue;
            }
            triangles.push_back({transformPoint(global, mesh->mVertices[face.mIndices[0]]),
                                 transformPoint(global, mesh->mVertices[face.mIndices[1]]),
                                 transformPoint(global, mesh->mVertices[face.mIndices[2]])});
        }
    }
    return triangles;
}

// Counts how often each name occurs in the tree. The counts serve both to find duplicates and to
// test whether a bone or animation channel refers to an existing node.
void collectNames(const aiNode* node, std::map<std::string, int>& names) {
    ++names[node->mName.C_Str()];
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        collectNames(node->mChildren[i], names);
    }
}

// ------------------------------------------------------------------------------------------------ model
// checks

const char* const kLevelNodes[] = {"LevelFloor",      "LevelWalls", "LevelWallTops",
                                   "LevelUpperFloor", "LevelRamps", "LevelHouse"};

struct ExpectedCharacter {
    std::string node;
    std::string clip;
};

// The one list of characters that the mesh, clip and material checks loop over. Its strings must
// equal the node and clip names that buildGhost and buildPlayer promise, because lookups compare
// them exactly. It is built on the first call and then shared.
const std::vector<ExpectedCharacter>& expectedCharacters() {
    static const std::vector<ExpectedCharacter> characters = {
        {"Ghost1", "ArmatureGhost1|Ghost1Anim"},
        {"Ghost2", "ArmatureGhost2|Ghost2Anim"},
        {"Ghost3", "ArmatureGhost3|Ghost3Anim"},
        {"Player", "ArmaturePlayer|PlayerWalk"},
    };
    return characters;
}

// Works in each mesh's own space without node transforms, and tallies over all meshes so that a
// broken export gives three summary lines rather than one per triangle.
void checkMeshes(Report& report, const aiScene* scene) {
    int badWinding = 0;
    int tinyTriangles = 0;
    int nonTriangles = 0;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3) {
                ++nonTriangles;
                continue;
            }
            const aiVector3D& a = mesh->mVertices[face.mIndices[0]];
            const aiVector3D& b = mesh->mVertices[face.mIndices[1]];
            const aiVector3D& c = mesh->mVertices[face.mIndices[2]];
            // For assimp vectors ^ is the cross product and * the dot product. The cross product
            // points to the side from which a, b, c appear counter-clockwise, and its length is
            // twice the area.
            const aiVector3D cross = (b - a) ^ (c - a);
            // The limit is an area in square units: a right triangle with both legs 0.001 long has
            // area 0.0000005 and is counted as tiny.
            if (0.5f * cross.Length() < 1e-6f) {
                ++tinyTriangles;
            }
            if (mesh->mNormals != nullptr) {
                // Only the sign of the dot product matters, so the three corner normals are summed
                // without normalising. A result of exactly 0, as from a collapsed triangle, counts
                // as a disagreement too.
                const aiVector3D n = mesh->mNormals[face.mIndices[0]] + mesh->mNormals[face.mIndices[1]] +
                                     mesh->mNormals[face.mIndices[2]];
                if (cross * n <= 0.0f) {
                    ++badWinding;
                }
            }
        }
    }
    report.expect(nonTriangles == 0, "every face is a triangle");
    report.expect(tinyTriangles == 0, format("no triangle without area (%g found)", tinyTriangles));
    report.expect(badWinding == 0,
                  format("triangles wind counter-clockwise around their normals (%g disagree)", badWinding));
}

// Gathers the triangles of the level nodes into `level`, then tests the walkable space by casting
// rays from the waypoints, ghost spawns and player start. The collection must be complete before
// the first ray, or walls and floors would seem to be absent.
void checkLevel(Report& report, const aiScene* scene, std::vector<Triangle>& level) {
    for (const char* name : kLevelNodes) {
        const aiNode* node = findNode(scene->mRootNode, name);
        if (!report.expect(node != nullptr && node->mNumMeshes >= 1,
                           std::string("level node ") + name + " holds a mesh")) {
            // The missing node is already reported; carrying on lets the remaining nodes still
            // contribute their triangles.
            continue;
        }
        const std::vector<Triangle> triangles = nodeTriangles(scene, node);
        level.insert(level.end(), triangles.begin(), triangles.end());
    }
    report.expect(!level.empty() && level.size() <= 6000,
                  format("level has %g triangles (at most 6000 for the collider and the software rasteriser)",
                         static_cast<double>(level.size())));
    // Without triangles every ray would miss and bury the real cause under a failure for each
    // waypoint.
    if (level.empty()) {
        return;
    }

    const auto& points = waypoints();
    report.expect(points.size() == 34, "34 waypoints");
    int badFloor = 0;
    int badCeiling = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec3 normal(0.0f);
        const float down = firstHit(level, points[i].position, {0, -1, 0}, 3.0f, &normal);
        // The floor must be 0.98 to 1.02 below the waypoint. The 0.9 bound on the normal admits
        // slopes up to about 26 degrees, so ramps pass but walls do not; abs accepts either
        // winding. A miss gives infinity and fails.
        if (!(std::abs(down - 1.0f) < 0.02f && std::abs(normal.y) > 0.9f)) {
            ++badFloor;
            report.failure(format("waypoint %g: floor 1 below expected, found at distance %g", i, down));
        }
        if (firstHit(level, points[i].position, {0, 1, 0}, 1.5f) != kNoHit) {
            ++badCeiling;
            report.failure(format("waypoint %g: something less than 1.5 above it", i));
        }
    }
    report.expect(badFloor == 0 && badCeiling == 0,
                  "every waypoint is 1 above a floor with headroom above it");

    // Corridors: the line between neighbours, at 0.5 and 1.5 above the floor, straight and shifted 0.6 to
    // either side, meets nothing; and every corridor is at least 3 wide along its whole length.
    int blocked = 0;
    float narrowest = kNoHit;
    size_t segments = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        for (int j : points[i].neighbours) {
            const glm::vec3 a = points[i].position;
            const glm::vec3 b = points[static_cast<size_t>(j)].position;
            // The height difference is removed so that `side` stays horizontal on ramps.
            // Neighbours must therefore differ in x or z; one directly above the other would leave
            // a zero vector to normalise.
            const glm::vec3 flat = glm::normalize(glm::vec3(b.x - a.x, 0.0f, b.z - a.z));
            const glm::vec3 side = glm::cross(flat, glm::vec3(0, 1, 0));
            // Counts directed links: when two waypoints list each other, their corridor is tested
            // and counted twice.
            ++segments;
            // Waypoints lie 1 above the floor, so offsets of -0.5 and 0.5 are the heights 0.5 and
            // 1.5; the failure text adds 1 to show the height above the floor.
            for (float height : {-0.5f, 0.5f}) {
                for (float shift : {-0.6f, 0.0f, 0.6f}) {
                    const glm::vec3 offset = glm::vec3(0, height, 0) + side * shift;
                    if (!segmentClear(level, a + offset, b + offset)) {
                        ++blocked;
                        report.failure(format("corridor %g -> %g is blocked", i, j) +
                                       format(" at height %g, shifted %g", height + 1.0f, shift));
                    }
                }
            }
            // Samples 21 points including both ends, so k = 10 is the midpoint. Each side is
            // measured separately: the line needs 1.5 free on both sides, and 4 on one side does
            // not make up for 1 on the other. An opening with no wall within 10 returns infinity
            // and leaves the minimum alone.
            for (int k = 0; k <= 20; ++k) {
                const glm::vec3 p = a + (b - a) * (static_cast<float>(k) / 20.0f);
                for (float direction : {-1.0f, 1.0f}) {
                    narrowest = std::min(narrowest, firstHit(level, p, side * direction, 10.0f));
                }
            }
        }
    }
    report.expect(blocked == 0, format("%g corridors are open at 0.5 and 1.5 above the floor", segments));
    report.expect(narrowest >= 1.5f,
                  format("corridors are at least 3 wide (narrowest half width %g)", narrowest));

    // Ghost house: floor under every spawn point, a clear way out through the door (+z), walls behind and
    // beside.
    int houseProblems = 0;
    for (const glm::vec3& spawn : ghostSpawnPoints()) {
        const float down = firstHit(level, spawn, {0, -1, 0}, 3.0f);
        const bool floor = std::abs(down - 1.0f) < 0.02f;
        bool door = true;
        // Three parallel rays, at 0.5, 1 and 1.5 above the floor, must run 2 units towards +z
        // unhindered, so a sill or low lintel in the doorway is found as well.
        for (float height : {-0.5f, 0.0f, 0.5f}) {
            door = door &&
                   segmentClear(level, spawn + glm::vec3(0, height, 0), spawn + glm::vec3(0, height, 2.0f));
        }
        const bool back = firstHit(level, spawn, {0, 0, -1}, 6.0f) != kNoHit;
        if (!(floor && door && back)) {
            ++houseProblems;
            report.failure("ghost spawn " + vec(spawn) +
                           ": floor, open door towards +z and back wall expected");
        }
    }
    // The side walls are tested once for the whole house, from a point inside it, with one ray
    // each towards -x and +x.
    const bool enclosed = firstHit(level, glm::vec3(0, 1, -3), {-1, 0, 0}, 8.0f) != kNoHit &&
                          firstHit(level, glm::vec3(0, 1, -3), {1, 0, 0}, 8.0f) != kNoHit;
    report.expect(houseProblems == 0 && enclosed, "ghost house around the spawn points opens towards +z");

    // Player start: floor below, room for a capsule of radius 0.5 around it.
    const float startDown = firstHit(level, kPlayerStart, {0, -1, 0}, 5.0f);
    // Sixteen directions, 22.5 degrees apart, at four heights must be free for 1 unit, twice the
    // capsule's radius. The heights are absolute, not relative to kPlayerStart.y.
    bool roomy = true;
    for (int k = 0; k < 16; ++k) {
        const float angle = 6.2831853f * static_cast<float>(k) / 16.0f;
        const glm::vec3 direction(std::sin(angle), 0.0f, std::cos(angle));
        for (float height : {0.5f, 1.0f, 1.5f, 2.0f}) {
            roomy = roomy && firstHit(level, glm::vec3(kPlayerStart.x, height, kPlayerStart.z), direction,
                                      1.0f) == kNoHit;
        }
    }
    // The ray's length equals the start's own y only when the floor there is at y = 0, so this
    // fixes the floor height as well as its presence.
    report.expect(std::abs(startDown - kPlayerStart.y) < 0.02f && roomy,
                  "player start " + vec(kPlayerStart) + " is open floor");
}

// Starts inside out, with min at +infinity and max at -infinity, so the first point sets both.
// With no points it stays that way and the size comparisons made on it fail.
struct Box {
    glm::vec3 min{kNoHit};
    glm::vec3 max{-kNoHit};
};

Box bounds(const std::vector<glm::vec3>& points) {
    Box box;
    for (const glm::vec3& p : points) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

// Checks the skeletons, then each character's skinning and size, then the clips. `names` is filled
// first because both the bone and the channel tests rely on it.
void checkCharacters(Report& report, const aiScene* scene) {
    std::map<std::string, int> names;
    collectNames(scene->mRootNode, names);
    std::vector<std::string> duplicates;
    for (const auto& [name, count] : names) {
        if (count > 1) {
            duplicates.push_back(name);
        }
    }
    report.expect(duplicates.empty(),
                  "node (and so bone) names are unique across the file" +
                      (duplicates.empty() ? std::string() : ": " + duplicates.front() + " repeats"));

    // Pairs each bone with its mesh index, since every mesh carries its own offset matrix for a
    // bone: a bone used by two meshes counts as two against the limit of 100.
    std::set<std::pair<std::string, unsigned int>> boneOffsets;
    int missingBones = 0;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        for (unsigned int b = 0; b < scene->mMeshes[m]->mNumBones; ++b) {
            const std::string bone = scene->mMeshes[m]->mBones[b]->mName.C_Str();
            boneOffsets.insert({bone, m});
            missingBones += names.count(bone) == 0 ? 1 : 0;
        }
    }
    report.expect(missingBones == 0, "every bone of a mesh is a node of the file");
    report.expect(
        !boneOffsets.empty() && boneOffsets.size() <= 100,
        format("%g bone offsets in the file (at most 100)", static_cast<double>(boneOffsets.size())));

    for (const ExpectedCharacter& expected : expectedCharacters()) {
        const aiNode* node = findNode(scene->mRootNode, expected.node);
        if (!report.expect(node != nullptr && node->mNumMeshes >= 1,
                           "node " + expected.node + " holds its mesh directly")) {
            continue;
        }
        int maxInfluences = 0;
        unsigned int bones = 0;
        bool everyMeshSkinned = true;
        for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
            everyMeshSkinned = everyMeshSkinned && mesh->mNumBones > 0;
            bones += mesh->mNumBones;
            // Counts the bone weights that refer to each vertex, whatever their size, so an entry
            // with weight 0 still uses one of the four places.
            std::vector<int> influences(mesh->mNumVertices, 0);
            for (unsigned int b = 0; b < mesh->mNumBones; ++b) {
                for (unsigned int w = 0; w < mesh->mBones[b]->mNumWeights; ++w) {
                    ++influences[mesh->mBones[b]->mWeights[w].mVertexId];
                }
            }
            for (int count : influences) {
                maxInfluences = std::max(maxInfluences, count);
            }
        }
        // At rest, skinning must leave the vertices where the node puts them: bone global x offset = node
        // global.
        float restError = 0.0f;
        const aiMatrix4x4 nodeGlobal = globalTransform(node);
        for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
            for (unsigned int b = 0; b < mesh->mNumBones; ++b) {
                const aiNode* boneNode = findNode(scene->mRootNode, mesh->mBones[b]->mName.C_Str());
                if (boneNode == nullptr) {
                    // Infinity forces the bind pose test below to fail when the bone has no node
                    // to compare with.
                    restError = kNoHit;
                    continue;
                }
                // The offset matrix takes a vertex from mesh space to bone space and the bone's
                // global transform brings it back to model space. At rest the product must equal
                // the node's global transform, element by element, or the mesh would jump as soon
                // as skinning is applied.
                const aiMatrix4x4 rest = globalTransform(boneNode) * mesh->mBones[b]->mOffsetMatrix;
                for (unsigned int i = 0; i < 4; ++i) {
                    for (unsigned int j = 0; j < 4; ++j) {
                        restError = std::max(restError, std::abs(rest[i][j] - nodeGlobal[i][j]));
                    }
                }
            }
        }
        report.expect(restError < 1e-3f,
                      expected.node + format(": bind pose matches the bone offsets (error %g)", restError));
        report.expect(everyMeshSkinned && bones <= 100 && maxInfluences <= 4,
                      expected.node +
                          format(": skinned, %g bone offsets, at most %g influences per vertex (limit 4)",
                                 bones, maxInfluences));

        const Box box = bounds(nodeVertices(scene, node));
        const glm::vec3 size = box.max - box.min;
        if (expected.node == "Player") {
            std::vector<glm::vec3> feet;
            for (const glm::vec3& p : nodeVertices(scene, node)) {
                // Only vertices below 0.1 count as feet. The toes must reach further towards -z
                // than the heels towards +z: a shoe from z = -0.2 to 0.1 passes because 0.2 > 0.1.
                // Without such vertices the comparison is false.
                if (p.y < 0.1f) {
                    feet.push_back(p);
                }
            }
            const Box shoes = bounds(feet);
            report.expect(size.y > 1.7f && size.y < 1.9f && std::abs(box.min.y) < 0.02f &&
                              -shoes.min.z > shoes.max.z,
                          "Player: " + format("%g tall, feet at y = %g, ", size.y, box.min.y) +
                              "toes towards -z (about 1.8 tall, feet at 0)");
        } else {
            // The game places a ghost at y = 1 with scale (1, 0.8, 1) over a floor at y = 0.
            const float bottom = 1.0f + 0.8f * box.min.y;
            // Size is measured unscaled, but `bottom` uses the game's placement: a lowest vertex
            // at y = -1 gives 1 - 0.8 = 0.2, inside the allowed 0.05 to 0.3.
            report.expect(size.y > 1.5f && size.y < 1.7f && size.x > 1.1f && size.x < 1.35f &&
                              bottom > 0.05f && bottom < 0.3f,
                          expected.node + format(": %g tall, %g wide, hovers %g above the floor in the game",
                                                 size.y, size.x, bottom));
        }
    }

    // Clips: in file order with positive durations; the named ones whole seconds long and looping.
    bool positive = true;
    for (unsigned int a = 0; a < scene->mNumAnimations; ++a) {
        positive = positive && scene->mAnimations[a]->mDuration > 0.0;
    }
    report.expect(scene->mNumAnimations > 0 && positive, "every clip has a positive duration");
    for (const ExpectedCharacter& expected : expectedCharacters()) {
        const aiAnimation* clip = nullptr;
        for (unsigned int a = 0; a < scene->mNumAnimations && clip == nullptr; ++a) {
            if (expected.clip == scene->mAnimations[a]->mName.C_Str()) {
                clip = scene->mAnimations[a];
            }
        }
        if (!report.expect(clip != nullptr, "clip \"" + expected.clip + "\" exists")) {
            continue;
        }
        // A rate of 0 means the file gives none; 1 tick per second is then used so the division
        // holds. At 24 ticks per second, a duration of 48 gives 2 seconds.
        const double ticksPerSecond = clip->mTicksPerSecond < 0.0001 ? 1.0 : clip->mTicksPerSecond;
        const double seconds = clip->mDuration / ticksPerSecond;
        // Stays at the largest value when the clip has no channels, which is why the final test
        // also demands at least one channel.
        unsigned int fewestKeys = std::numeric_limits<unsigned int>::max();
        float seam = 0.0f;
        float motion = 0.0f;
        bool channelsOnNodes = true;
        for (unsigned int c = 0; c < clip->mNumChannels; ++c) {
            const aiNodeAnim* channel = clip->mChannels[c];
            channelsOnNodes = channelsOnNodes && names.count(channel->mNodeName.C_Str()) == 1;
            fewestKeys = std::min({fewestKeys, channel->mNumPositionKeys, channel->mNumRotationKeys});
            for (unsigned int k = 1; k < channel->mNumRotationKeys; ++k) {
                const aiQuaternion a = channel->mRotationKeys[0].mValue;
                const aiQuaternion b = channel->mRotationKeys[k].mValue;
                // For unit quaternions the dot product is the cosine of half the angle between
                // them, and abs treats q and -q as the same rotation. The limit of 0.0001 asks for
                // a turn of about 1.6 degrees from the first key in at least one channel; movement
                // of positions alone does not count.
                motion = std::max(motion, 1.0f - std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z));
            }
            // The seam compares first and last keys, so it needs two of each. A channel with fewer
            // is not let through by this, because the key count below then falls short.
            if (channel->mNumPositionKeys > 1 && channel->mNumRotationKeys > 1) {
                seam = std::max(seam, (channel->mPositionKeys[0].mValue -
                                       channel->mPositionKeys[channel->mNumPositionKeys - 1].mValue)
                                          .Length());
                const aiQuaternion q0 = channel->mRotationKeys[0].mValue;
                const aiQuaternion q1 = channel->mRotationKeys[channel->mNumRotationKeys - 1].mValue;
                const float dot = std::abs(q0.w * q1.w + q0.x * q1.x + q0.y * q1.y + q0.z * q1.z);
                seam = std::max(seam, 1.0f - dot);
            }
        }
        // The lower bound matters because a duration of 0 is also a whole number.
        const bool whole = seconds > 0.5 && std::abs(seconds - std::round(seconds)) < 1e-3;
        // At least 12 keys per second are required, so a 2 second clip needs 24 position and 24
        // rotation keys in each channel.
        report.expect(whole && clip->mNumChannels > 0 && fewestKeys >= 12 * seconds && seam < 1e-3f &&
                          channelsOnNodes && motion > 1e-4f,
                      "clip \"" + expected.clip + "\"" +
                          format(": %g s, %g channels, at least %g keys per channel", seconds,
                                 clip->mNumChannels, fewestKeys) +
                          ", animates bones of the file and loops");
    }
}

void checkMaterials(Report& report, const aiScene* scene, const std::filesystem::path& modelFolder) {
    int lowShininess = 0;
    for (unsigned int m = 0; m < scene->mNumMaterials; ++m) {
        float shininess = 0.0f;
        if (scene->mMaterials[m]->Get(AI_MATKEY_SHININESS, shininess) != aiReturn_SUCCESS ||
            shininess <= 0.0f) {
            ++lowShininess;
        }
    }
    report.expect(scene->mNumMaterials > 0 && lowShininess == 0, "every material has a shininess above 0");

    // A set, so that an atlas shared by several materials is tested and reported once.
    std::set<std::string> textures;
    for (unsigned int m = 0; m < scene->mNumMaterials; ++m) {
        for (aiTextureType type : {aiTextureType_DIFFUSE, aiTextureType_EMISSIVE}) {
            aiString path;
            if (scene->mMaterials[m]->GetTexture(type, 0, &path) == aiReturn_SUCCESS) {
                textures.insert(path.C_Str());
            }
        }
    }
    for (const std::string& texture : textures) {
        // Texture paths in the model are relative to its own folder, not to the output root.
        const std::string file = (modelFolder / texture).string();
        int w = 0, h = 0, n = 0;
        report.expect(stbi_info(file.c_str(), &w, &h, &n) == 1 && w > 0 && h > 0,
                      "texture " + texture + " (relative to the model) decodes");
    }

    for (const ExpectedCharacter& expected : expectedCharacters()) {
        if (expected.node == "Player") {
            continue;
        }
        const aiNode* node = findNode(scene->mRootNode, expected.node);
        // Already reported by checkCharacters, so it is passed over here without a second failure.
        if (node == nullptr || node->mNumMeshes == 0) {
            continue;
        }
        const aiMaterial* material = scene->mMaterials[scene->mMeshes[node->mMeshes[0]]->mMaterialIndex];
        // Black is the starting value, so a material without an emissive colour sums to 0 and
        // fails even when it has an emission texture.
        aiColor3D emissive(0.0f, 0.0f, 0.0f);
        material->Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
        aiString emissionTexture;
        const bool glowing =
            material->GetTexture(aiTextureType_EMISSIVE, 0, &emissionTexture) == aiReturn_SUCCESS &&
            emissive.r + emissive.g + emissive.b > 0.0f;
        report.expect(glowing,
                      expected.node + ": material has an emission texture (eyes) and an emissive colour");
    }
}

// ------------------------------------------------------------------------------------------------ images

void checkImage(Report& report, const std::filesystem::path& root, const std::string& path, int width,
                int height, int channels) {
    // stbi_info reads the size and the number of channels stored in the file without decoding the
    // pixels, so an RGB image fails where 4 channels are expected.
    const std::string file = (root / path).string();
    int w = 0, h = 0, n = 0;
    const bool decoded = stbi_info(file.c_str(), &w, &h, &n) == 1;
    report.expect(decoded && w == width && h == height && n == channels,
                  path + format(": %g x %g, %g channels", w, h, n) +
                      format(" (expected %g x %g, %g)", width, height, channels));
}

void checkSky(Report& report, const std::filesystem::path& root) {
    const std::string file = (root / kSkyPath).string();
    int w = 0, h = 0, n = 0;
    // Must come before the load: stbi_loadf also converts ordinary 8-bit images to floats, so a
    // successful load would not prove a high dynamic range.
    if (!report.expect(stbi_is_hdr(file.c_str()) != 0,
                       std::string(kSkyPath) + " is a high-dynamic-range image")) {
        return;
    }
    float* pixels = stbi_loadf(file.c_str(), &w, &h, &n, 3);
    if (!report.expect(pixels != nullptr && w == kSkyWidth && h == kSkyHeight,
                       std::string(kSkyPath) + format(": %g x %g", w, h))) {
        stbi_image_free(pixels);
        return;
    }
    float brightest = 0.0f;
    int brightestX = 0;
    int brightestY = 0;
    double upper = 0.0;
    double lower = 0.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are packed three floats per pixel; widening y first keeps the index out of int
            // arithmetic on large images.
            const float* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
            const float luminance = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
            if (luminance > brightest) {
                brightest = luminance;
                brightestX = x;
                brightestY = y;
            }
            // Compares the top quarter of the rows with the bottom quarter and ignores the half
            // around the horizon. For a height of 512 these are rows 0 to 127 and 384 to 511,
            // equally many, so plain sums can be compared without averaging.
            if (y < h / 4) {
                upper += luminance;
            } else if (y >= 3 * h / 4) {
                lower += luminance;
            }
        }
    }
    stbi_image_free(pixels);
    // Adding 0.5 takes the centre of the pixel rather than its corner, which would bias the
    // direction by half a pixel.
    const glm::vec3 direction = skyDirection((brightestX + 0.5f) / w, (brightestY + 0.5f) / h);
    // Rounding can push the dot product of two nearly equal unit vectors just above 1, where acos
    // returns NaN; the clamp prevents that.
    const float offSun =
        glm::degrees(std::acos(std::clamp(glm::dot(direction, sunDirection()), -1.0f, 1.0f)));
    report.expect(brightest > 10.0f, format("sky: brightest value %g (above 10)", brightest));
    report.expect(offSun < 1.0f,
                  format("sky: the sun lies %g degrees from the suggested light direction", offSun));
    report.expect(lower < upper, "sky: the ground below the horizon is darker than the sky above");
}

void checkBrdf(Report& report, const std::filesystem::path& root) {
    const std::string file = (root / kBrdfLutPath).string();
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels fixes the stride at 4 bytes per pixel, whatever the file stores; the
    // indexing below depends on it.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!report.expect(pixels != nullptr && w == kBrdfLutSize && h == kBrdfLutSize,
                       std::string(kBrdfLutPath) + format(": %g x %g", w, h))) {
        stbi_image_free(pixels);
        return;
    }
    bool channels = true;
    for (int i = 0; i < w * h; ++i) {
        channels = channels && pixels[i * 4 + 2] == 0 && pixels[i * 4 + 3] == 255;
    }
    // Column x runs from grazing view at 0 to head-on at w - 1, and row y from smooth at 0 to
    // rough at h - 1. Channel 0 holds the scale and channel 1 the bias.
    auto at = [&](int x, int y, int c) { return pixels[(y * w + x) * 4 + c]; };
    // Smooth and seen head-on all light comes back (scale + bias = 1); smooth and grazing it is all Fresnel
    // (bias near 1, scale near 0); rougher surfaces return less.
    const int smoothHeadOn = at(w - 1, 0, 0) + at(w - 1, 0, 1);
    const int roughHeadOn = at(w - 1, h - 1, 0) + at(w - 1, h - 1, 1);
    // In bytes, a scale below 12 is under about 0.05 and a bias above 240 is over about 0.94,
    // leaving room for the first texel's centre not being exactly at grazing.
    const bool grazing = at(0, 0, 0) < 12 && at(0, 0, 1) > 240;
    stbi_image_free(pixels);
    report.expect(channels, "BRDF table: blue 0 and alpha 255 everywhere");
    report.expect(
        std::abs(smoothHeadOn - 255) <= 6 && grazing && roughHeadOn < smoothHeadOn,
        format("BRDF table: scale + bias %g head-on when smooth, %g when rough; bias %g when grazing",
               smoothHeadOn, roughHeadOn, at(0, 0, 1)));
}

} // namespace

// Returns the number of failures, so 0 means that everything passed.
int checkOutputs(const std::filesystem::path& root) {
    Report report;
    const std::filesystem::path modelPath = root / kModelPath;
    // The importer owns the scene and frees it when destroyed, so it has to outlive the model
    // checks that hold pointers into it.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(modelPath.string(), kEngineImportFlags);
    // The importer's error text is added only when no scene came back. An import that yields no
    // meshes fails here too, since the model checks would have nothing to test.
    if (report.expect(
            scene != nullptr && scene->mRootNode != nullptr && scene->mNumMeshes > 0,
            modelPath.string() + " imports with flags 0xA0822B" +
                (scene == nullptr ? std::string(": ") + importer.GetErrorString() : std::string()))) {
        checkMeshes(report, scene);
        std::vector<Triangle> level;
        checkLevel(report, scene, level);
        checkCharacters(report, scene);
        checkMaterials(report, scene, modelPath.parent_path());
    }
    checkSky(report, root);
    checkBrdf(report, root);
    checkImage(report, root, kIconPath, 64, 64, 4);
    checkImage(report, root, kControlsPath, 1280, 800, 4);
    // The sound checks return pairs of result and description instead of taking the report, so
    // they are entered into the same count here.
    for (const auto& [passed, what] : checkSounds(root)) {
        report.expect(passed, what);
    }
    if (report.failures() == 0) {
        std::printf("all checks passed\n");
    } else {
        std::printf("%d checks failed\n", report.failures());
    }
    return report.failures();
}

} // namespace AssetGen
