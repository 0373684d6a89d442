// Private to the Bullet layer: the implementation records behind PhysicsSdk.h and the small
// conversions between GLM and Bullet. Nothing outside engine/physics/bullet/ includes this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include "engine/physics/bullet/PhysicsSdk.h"

#define ORB_SDK_REPORT(code, message) ::OrbEngine::Sdk::reportError(code, message, __FILE__, __LINE__)

namespace OrbEngine::Sdk {

inline btVector3 toBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const Pose& pose) {
    return btTransform(toBt(pose.rotation), toBt(pose.position));
}
inline Pose toPose(const btTransform& t) {
    return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())};
}
bool isFinite(const glm::vec3& v);
bool isValidPose(const Pose& pose);

// Broadphase groups. Static solids only meet dynamic bodies; characters meet everything that
// moves and static triggers but no static solids (they find those with their own sweeps).
enum FilterGroup : int {
    GroupDynamic = 1,
    GroupStatic = 2,
    GroupKinematic = 4,
    GroupStaticTrigger = 16,
    GroupCharacter = 32,
};
inline constexpr int MaskDynamic = -1;
inline constexpr int MaskStatic = GroupDynamic;
inline constexpr int MaskKinematic = GroupDynamic | GroupCharacter;
inline constexpr int MaskStaticTrigger = GroupDynamic | GroupCharacter;
inline constexpr int MaskCharacter = GroupDynamic | GroupKinematic | GroupStaticTrigger;
// What a character's sweeps and overlap tests stop at: every solid object, other characters
// included.
inline constexpr int CharacterBlockers = GroupDynamic | GroupStatic | GroupKinematic | GroupCharacter;

// btCollisionObject::getUserIndex() tells what its user pointer leads to.
enum ObjectKind : int {
    KindBodyMain = 1,
    KindBodySensor = 2,
    KindCharacter = 3,
};
// The engine user data behind a collision object of this layer (null for foreign objects).
void* ownerUserData(const btCollisionObject* object);

struct TriangleMesh::Impl {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<btScalar> vertexData; // xyz per vertex, as the collision tree reads it
    std::vector<int> indexData;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
};

struct ConvexMesh::Impl {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> polygonStarts; // into polygonIndices, one past the last entry closes
    std::vector<uint32_t> polygonIndices;
};

struct Shape::Impl {
    Geometry geometry;
    Material material;
    bool trigger = false;
    Pose localPose;
    std::unique_ptr<btCollisionShape> shape;
    Body* body = nullptr; // the body it is attached to
};

struct Body::Impl {
    Body* self = nullptr;
    World::Impl* world = nullptr;
    bool dynamic = false;
    bool kinematic = false;
    bool gravityDisabled = false;
    bool continuous = false;
    float mass = 0.0f;
    float linearDampingRate = 0.0f;
    float angularDampingRate = 0.0f;
    std::unique_ptr<btRigidBody> rigid;
    // Trigger shapes of a body that also has solid shapes live on this companion object, which
    // follows the body; a body with only triggers is a trigger itself.
    std::unique_ptr<btCollisionObject> sensor;
    std::unique_ptr<btCompoundShape> solidCompound;
    std::unique_ptr<btCompoundShape> sensorCompound;
    std::vector<Shape*> shapes;
    bool inWorld = false;
    bool rigidRegistered = false;
    bool sensorRegistered = false;
    bool placed = false; // given a pose or a kinematic target since the last step
    int movingIndex = -1;

    void rebuild();
    void registerObjects();
    // Takes the objects out of the world, waking what touches them; `forgetTouches` drops their
    // touches unreported (removal), otherwise they are kept for the objects' return (rebuild).
    void unregisterObjects(bool forgetTouches);
    void syncSensor();
    int group() const;
    int mask() const;
};

struct Character::Impl {
    World::Impl* world = nullptr;
    CharacterDesc desc;
    std::unique_ptr<btConvexShape> shape;      // the character's own size
    std::unique_ptr<btConvexShape> sweepShape; // grown by the contact offset
    std::unique_ptr<btRigidBody> body;         // kinematic stand-in that others collide with
    glm::vec3 position{0.0f};
    float bottomOffset = 0.0f; // centre to lowest point of the shape

    void placeBody();
};

struct TouchKey {
    const btCollisionObject* a;
    const btCollisionObject* b;
    bool operator<(const TouchKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const TouchKey& o) const { return a == o.a && b == o.b; }
};

// Pairs with a kinematic body report touches but get no contact response: kinematic bodies
// and characters pass through what they meet instead of shoving it.
class ResponseFilteringDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override {
        return btCollisionDispatcher::needsResponse(body0, body1) && !body0->isKinematicObject() &&
               !body1->isKinematicObject();
    }
};

struct World::Impl {
    explicit Impl(const WorldDesc& desc);

    btDefaultCollisionConfiguration configuration;
    ResponseFilteringDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    glm::vec3 gravity;

    std::vector<Body*> moving; // dynamic and kinematic bodies in the world
    std::vector<Body*> active;
    std::vector<TouchEvent> events;
    std::vector<TouchKey> touches;
    std::vector<TouchKey> currentTouches;
    std::vector<TouchEvent> endedTouches; // lost touches reported at the next step's start

    // Drops the object's touches unreported, and the lost touches of its owner not yet reported
    // (the object is going away).
    void forgetTouches(const btCollisionObject* object);
    // Drops the object's touches unreported (its shapes changed).
    void eraseTouches(const btCollisionObject* object);
    // Ends the object's touches: each is reported lost at the next step (as the pair is now).
    void endTouches(const btCollisionObject* object);
    // The object's touches go on as touches of `to` (a body's shapes moved from one to the other).
    void moveTouches(const btCollisionObject* from, const btCollisionObject* to);
    // Wakes the dynamic bodies in contact with the object.
    void wakeTouching(const btCollisionObject* object);
    void collectTouches();
};

// Takes the body's objects out of the world and forgets their touches.
void removeBodyFromWorld(World::Impl& world, Body& body);

} // namespace OrbEngine::Sdk
