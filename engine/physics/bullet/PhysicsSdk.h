// The physics SDK as the engine sees it: worlds, rigid bodies, shapes, cooked meshes, raycasts,
// touch reports and kinematic characters. Implemented with Bullet; nothing in this header names a
// Bullet type, so only the files of this folder compile against Bullet.
//
// Ownership: the engine owns every object here through exactly one wrapper. A Body refers to the
// Shapes attached to it without owning them; a Shape must stay alive while attached. A Body or
// Character must be destroyed while its World still exists (its destructor takes it out of the
// world). Cooked meshes must outlive the shapes made from them.
//
// Threads: everything runs on the calling thread; the error callback may be called from any
// call of this layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace OrbEngine::Sdk {

// --- Errors -----------------------------------------------------------------------------------

// Bit values of the error report codes.
enum class ErrorCode : int {
    NoError = 0,
    DebugInfo = 1,
    DebugWarning = 2,
    InvalidParameter = 4,
    InvalidOperation = 8,
    OutOfMemory = 16,
    InternalError = 32,
    Abort = 64,
    PerfWarning = 128,
    MaskAll = -1,
};

using ErrorCallback = void (*)(ErrorCode code, const char* message, const char* file, int line);

// Installs the process-wide error callback and the contact hooks of the layer. Call once before
// any other function; shutdown() removes them again.
void initialize(ErrorCallback callback);
void shutdown();
void reportError(ErrorCode code, const char* message, const char* file, int line);

// --- Values -----------------------------------------------------------------------------------

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Material {
    float staticFriction = 0.6f;
    float dynamicFriction = 0.6f;
    float restitution = 0.0f;
};

// --- Cooked meshes ----------------------------------------------------------------------------

class TriangleMesh {
public:
    // Welds points closer than weldTolerance, drops degenerate triangles and builds the
    // collision tree. Null (with an error report) when nothing usable remains.
    static std::unique_ptr<TriangleMesh> cook(const std::vector<glm::vec3>& points,
                                              const std::vector<uint32_t>& indices, float weldTolerance);
    ~TriangleMesh();

    const std::vector<glm::vec3>& vertices() const;
    const std::vector<uint32_t>& indices() const; // three per triangle

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    TriangleMesh();
};

class ConvexMesh {
public:
    // The convex hull of the points, with at most vertexLimit vertices. Null (with an error
    // report) when the points span no volume.
    static std::unique_ptr<ConvexMesh> cook(const std::vector<glm::vec3>& points, uint32_t vertexLimit);
    ~ConvexMesh();

    const std::vector<glm::vec3>& vertices() const;
    uint32_t polygonCount() const;
    // The vertex indices of one hull polygon, counter-clockwise seen from outside. False when
    // the index is out of range.
    bool polygon(uint32_t index, std::vector<uint32_t>& vertexIndices) const;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    ConvexMesh();
};

// --- Shapes -----------------------------------------------------------------------------------

enum class GeometryType { Box, Sphere, Capsule, TriangleMesh, ConvexMesh };

struct Geometry {
    GeometryType type = GeometryType::Box;
    glm::vec3 halfExtents{0.5f}; // box
    float radius = 0.5f;         // sphere, capsule
    float halfHeight = 0.5f;     // capsule: half the distance between its cap centres, along y
    const TriangleMesh* triangleMesh = nullptr;
    const ConvexMesh* convexMesh = nullptr;
    glm::vec3 meshScale{1.0f};
};

class Shape {
public:
    // Null (with an error report) for a geometry without volume or with non-finite values.
    static std::unique_ptr<Shape> create(const Geometry& geometry, const Material& material, bool trigger,
                                         const Pose& localPose);
    ~Shape();

    const Geometry& geometry() const;
    const Material& material() const;
    bool isTrigger() const;
    const Pose& localPose() const;
    // Bounds of the collision geometry (margins included) in the shape's own frame.
    void localBounds(glm::vec3& min, glm::vec3& max) const;

    void* userData = nullptr;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    Shape();
};

// --- Bodies -----------------------------------------------------------------------------------

struct BodyDesc {
    bool dynamic = false; // false: a static body that never moves by itself
    bool kinematic = false;
    bool disableGravity = false;
    float mass = 1.0f;           // kg
    float linearDamping = 0.0f;  // per second
    float angularDamping = 0.0f; // per second
    bool continuousCollision = false;
    Pose pose;
};

class World;

class Body {
public:
    ~Body();

    void attachShape(Shape& shape);
    // Nothing when the shape is not attached.
    void detachShape(Shape& shape);
    std::size_t shapeCount() const;

    Pose globalPose() const;
    // Moves the body at once (no velocity from the jump) and wakes it.
    void setGlobalPose(const Pose& pose);
    // Kinematic bodies only: the pose the body reaches by the end of the next step.
    void setKinematicTarget(const Pose& pose);
    // Dynamic, non-kinematic bodies only: a force for the next step; wakes the body.
    void addForce(const glm::vec3& force);
    glm::vec3 linearVelocity() const;
    void setLinearVelocity(const glm::vec3& velocity);

    bool isDynamic() const;
    bool isKinematic() const;
    bool isSleeping() const;
    bool inWorld() const;
    float mass() const;
    float linearDamping() const;
    float angularDamping() const;
    bool gravityEnabled() const;

    // Bodies alive in the whole process (a debug statistic: with every scene destroyed it is 0).
    static std::size_t liveCount();

    void* userData = nullptr;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class World;
    Body();
};

// Returns true to let a ray (or a character) pass through an object with this user data.
using RayFilter = bool (*)(const void* context, const void* userData);

// --- Characters -------------------------------------------------------------------------------

struct CharacterDesc {
    bool capsule = true;
    float radius = 0.5f;          // capsule
    float height = 1.0f;          // capsule: distance between the cap centres
    glm::vec3 halfExtents{0.5f};  // box
    glm::vec3 position{0.0f};     // centre
    float slopeLimitCos = 0.707f; // cosine of the steepest walkable slope
    float stepOffset = 0.0f;      // metres
    float contactOffset = 0.05f;  // skin kept between the shape and what it touches
};

enum CharacterCollision : uint32_t {
    CollisionSides = 1,
    CollisionUp = 2,
    CollisionDown = 4,
};

class Character {
public:
    ~Character();

    glm::vec3 position() const;
    void setPosition(const glm::vec3& position);
    // The point under the shape, the contact offset below its lowest point.
    glm::vec3 footPosition() const;
    float contactOffset() const;
    const CharacterDesc& desc() const;

    // Slides the shape by the displacement along what it meets and returns CharacterCollision
    // bits. The user data of every object touched during the move is appended to `touched`
    // (each once per move).
    uint32_t move(const glm::vec3& displacement, float minDistance, std::vector<void*>& touched);

    void* userData = nullptr;
    // Objects the character neither stops at nor steps out of: called with an object's user
    // data, true lets the character pass through it. Null passes through nothing.
    RayFilter passFilter = nullptr;
    const void* passContext = nullptr;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class World;
    Character();
};

// --- World ------------------------------------------------------------------------------------

struct RayHit {
    void* userData = nullptr; // of the body or character hit
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

struct TouchEvent {
    void* userData0 = nullptr; // for a trigger pair: the trigger's owner
    void* userData1 = nullptr;
    bool found = true; // false: touch lost
    bool trigger = false;
};

struct WorldDesc {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    int solverIterations = 8;
};

class World {
public:
    explicit World(const WorldDesc& desc);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The body is created outside the world; addBody puts it in.
    std::unique_ptr<Body> createBody(const BodyDesc& desc);
    void addBody(Body& body);
    // Forgets its touches without reporting them as lost.
    void removeBody(Body& body);

    std::unique_ptr<Character> createCharacter(const CharacterDesc& desc);

    // One step of dt seconds. Afterwards activeBodies() and touchEvents() describe it.
    void simulate(float dt);
    // Dynamic and kinematic bodies that moved or were placed during the last step.
    const std::vector<Body*>& activeBodies() const;
    const std::vector<TouchEvent>& touchEvents() const;

    // The closest non-trigger object along the ray. direction must be normalised.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RayFilter filter,
                 const void* filterContext, RayHit& hit) const;

    glm::vec3 gravity() const;
    // Bodies and characters in the world (a debug statistic).
    std::size_t objectCount() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace OrbEngine::Sdk
