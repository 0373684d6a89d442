#include <algorithm>
#include <atomic>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <LinearMath/btConvexHullComputer.h>

#include "engine/physics/bullet/BulletInternal.h"

namespace OrbEngine::Sdk {

// --- Errors and global hooks --------------------------------------------------------------------

namespace {

std::atomic<ErrorCallback> errorCallback{nullptr};

// Points closer than this count as touching when contacts are turned into touch reports.
constexpr btScalar TouchDistance = 0.02f;
// Rays longer than this are re-cast over a short stretch around the hit: the hit fraction of a
// very long ray loses the millimetres that ground tests depend on.
constexpr float PreciseRayLength = 64.0f;
constexpr float MaxRayLength = 100000.0f;

bool isTriangleMeshObject(const btCollisionObjectWrapper* wrap) {
    const int rootType = wrap->getCollisionObject()->getCollisionShape()->getShapeType();
    return wrap->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
           (rootType == TRIANGLE_MESH_SHAPE_PROXYTYPE || rootType == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE);
}

// Below this relative sliding speed at a contact point (metres per second) the surfaces hold
// with their static friction; above it they slide with the dynamic one.
constexpr btScalar SlidingSpeed = 0.05f;

// The material of the engine shape a contact lies on. The wrapper of a contact may be a part of
// that shape (one triangle of a mesh); the shape itself is found further up the chain. Objects
// that are not made of engine shapes (characters) have none.
const Material* materialOf(const btCollisionObjectWrapper* wrap) {
    for (const btCollisionObjectWrapper* w = wrap; w; w = w->m_parent)
        if (const void* shape = w->getCollisionShape()->getUserPointer())
            return &static_cast<const Shape*>(shape)->impl->material;
    return nullptr;
}

btScalar slidingSpeed(const btManifoldPoint& cp, const btCollisionObject* a, const btCollisionObject* b) {
    auto velocityAt = [](const btCollisionObject* object, const btVector3& point) {
        const btRigidBody* body = btRigidBody::upcast(object);
        return body ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition())
                    : btVector3(0, 0, 0);
    };
    btVector3 relative = velocityAt(a, cp.getPositionWorldOnA()) - velocityAt(b, cp.getPositionWorldOnB());
    relative -= cp.m_normalWorldOnB * relative.dot(cp.m_normalWorldOnB);
    return relative.length();
}

// Smooths contacts on the inner edges of triangle meshes and combines the materials of the two
// shapes in contact by averaging them (Bullet would multiply the frictions): the static
// frictions while the surfaces hold, the dynamic ones once they slide. Bullet calls this for
// every contact point of every step, so the choice follows the motion.
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                    const btCollisionObjectWrapper* wrap1, int partId1, int index1) {
    if (isTriangleMeshObject(wrap0))
        btAdjustInternalEdgeContacts(cp, wrap0, wrap1, partId0, index0);
    else if (isTriangleMeshObject(wrap1))
        btAdjustInternalEdgeContacts(cp, wrap1, wrap0, partId1, index1);
    const btCollisionObject* a = wrap0->getCollisionObject();
    const btCollisionObject* b = wrap1->getCollisionObject();
    const Material* materialA = materialOf(wrap0);
    const Material* materialB = materialOf(wrap1);
    const bool sliding = slidingSpeed(cp, a, b) > SlidingSpeed;
    auto friction = [sliding](const Material* material, const btCollisionObject* object) -> btScalar {
        if (!material)
            return object->getFriction();
        return sliding ? material->dynamicFriction : material->staticFriction;
    };
    auto restitution = [](const Material* material, const btCollisionObject* object) -> btScalar {
        return material ? material->restitution : object->getRestitution();
    };
    cp.m_combinedFriction = 0.5f * (friction(materialA, a) + friction(materialB, b));
    cp.m_combinedRestitution = 0.5f * (restitution(materialA, a) + restitution(materialB, b));
    return true;
}

} // namespace

void initialize(ErrorCallback callback) {
    errorCallback = callback;
    gContactAddedCallback = onContactAdded;
}

void shutdown() {
    gContactAddedCallback = nullptr;
    errorCallback = nullptr;
}

void reportError(ErrorCode code, const char* message, const char* file, int line) {
    if (ErrorCallback callback = errorCallback.load())
        callback(code, message, file, line);
}

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isValidPose(const Pose& pose) {
    const glm::quat& q = pose.rotation;
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return isFinite(pose.position) && std::isfinite(length2) && std::abs(length2 - 1.0f) < 1e-3f;
}

void* ownerUserData(const btCollisionObject* object) {
    switch (object->getUserIndex()) {
    case KindBodyMain:
    case KindBodySensor:
        return static_cast<Body*>(object->getUserPointer())->userData;
    case KindCharacter:
        return static_cast<Character*>(object->getUserPointer())->userData;
    default:
        return nullptr;
    }
}

// --- Shape --------------------------------------------------------------------------------------

Shape::Shape() : impl(std::make_unique<Impl>()) {}
Shape::~Shape() {
    if (impl->body)
        impl->body->detachShape(*this);
}

std::unique_ptr<Shape> Shape::create(const Geometry& geometry, const Material& material, bool trigger,
                                     const Pose& localPose) {
    if (!isValidPose(localPose)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Shape::create: local pose is not valid.");
        return nullptr;
    }
    std::unique_ptr<btCollisionShape> shape;
    switch (geometry.type) {
    case GeometryType::Box:
        if (!isFinite(geometry.halfExtents) || geometry.halfExtents.x <= 0.0f ||
            geometry.halfExtents.y <= 0.0f || geometry.halfExtents.z <= 0.0f) {
            ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Shape::create: box half extents must be positive.");
            return nullptr;
        }
        shape = std::make_unique<btBoxShape>(toBt(geometry.halfExtents));
        // Bullet's default margin would round off boxes smaller than it.
        shape->setMargin(std::min(0.04f, 0.5f * std::min({geometry.halfExtents.x, geometry.halfExtents.y,
                                                          geometry.halfExtents.z})));
        break;
    case GeometryType::Sphere:
        if (!std::isfinite(geometry.radius) || geometry.radius <= 0.0f) {
            ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Shape::create: sphere radius must be positive.");
            return nullptr;
        }
        shape = std::make_unique<btSphereShape>(geometry.radius);
        break;
    case GeometryType::Capsule:
        if (!std::isfinite(geometry.radius) || !std::isfinite(geometry.halfHeight) ||
            geometry.radius <= 0.0f || geometry.halfHeight < 0.0f) {
            ORB_SDK_REPORT(ErrorCode::InvalidParameter,
                           "Shape::create: capsule radius must be positive and half height not negative.");
            return nullptr;
        }
        shape = std::make_unique<btCapsuleShape>(geometry.radius, 2.0f * geometry.halfHeight);
        break;
    case GeometryType::TriangleMesh: {
        if (!geometry.triangleMesh || !isFinite(geometry.meshScale) || geometry.meshScale.x == 0.0f ||
            geometry.meshScale.y == 0.0f || geometry.meshScale.z == 0.0f) {
            ORB_SDK_REPORT(ErrorCode::InvalidParameter,
                           "Shape::create: triangle mesh geometry is not valid.");
            return nullptr;
        }
        shape = std::make_unique<btScaledBvhTriangleMeshShape>(geometry.triangleMesh->impl->shape.get(),
                                                               toBt(geometry.meshScale));
        break;
    }
    case GeometryType::ConvexMesh: {
        if (!geometry.convexMesh || !isFinite(geometry.meshScale) || geometry.meshScale.x == 0.0f ||
            geometry.meshScale.y == 0.0f || geometry.meshScale.z == 0.0f) {
            ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Shape::create: convex mesh geometry is not valid.");
            return nullptr;
        }
        // Bullet adds its margin around a hull; pulling the faces in by the margin keeps the
        // surface where the points are (a hull would otherwise rest 4 cm above the floor).
        std::vector<btVector3> scaled;
        scaled.reserve(geometry.convexMesh->vertices().size());
        for (const glm::vec3& v : geometry.convexMesh->vertices())
            scaled.push_back(toBt(v * geometry.meshScale));
        const btScalar margin = 0.04f;
        btConvexHullComputer hull;
        const btScalar shift =
            hull.compute(&scaled[0].x(), sizeof(btVector3), static_cast<int>(scaled.size()), margin, 0.25f);
        auto convex = std::make_unique<btConvexHullShape>();
        if (shift >= 0.0f && hull.vertices.size() >= 4) {
            for (int i = 0; i < hull.vertices.size(); ++i)
                convex->addPoint(hull.vertices[i], false);
            convex->setMargin(shift > 0.0f ? shift : margin);
        } else {
            for (const btVector3& p : scaled)
                convex->addPoint(p, false);
        }
        convex->recalcLocalAabb();
        // Face contacts instead of one point per step: hulls rest flat instead of wobbling.
        convex->initializePolyhedralFeatures();
        shape = std::move(convex);
        break;
    }
    }
    std::unique_ptr<Shape> result(new Shape());
    shape->setUserPointer(result.get()); // contacts find their shape's material through it
    result->impl->geometry = geometry;
    result->impl->material = material;
    result->impl->trigger = trigger;
    result->impl->localPose = localPose;
    result->impl->shape = std::move(shape);
    return result;
}

const Geometry& Shape::geometry() const {
    return impl->geometry;
}
const Material& Shape::material() const {
    return impl->material;
}
bool Shape::isTrigger() const {
    return impl->trigger;
}
const Pose& Shape::localPose() const {
    return impl->localPose;
}

void Shape::localBounds(glm::vec3& min, glm::vec3& max) const {
    btVector3 lo, hi;
    impl->shape->getAabb(btTransform::getIdentity(), lo, hi);
    min = toGlm(lo);
    max = toGlm(hi);
}

// --- Body ---------------------------------------------------------------------------------------

namespace {
btEmptyShape& emptyShape() {
    static btEmptyShape empty;
    return empty;
}

bool isIdentity(const Pose& pose) {
    return pose.position == glm::vec3(0.0f) && pose.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// The single shape itself when it needs no offset, otherwise a compound of all of them.
btCollisionShape* combine(const std::vector<Shape*>& shapes, std::unique_ptr<btCompoundShape>& compound) {
    compound.reset();
    if (shapes.empty())
        return nullptr;
    if (shapes.size() == 1 && isIdentity(shapes[0]->impl->localPose))
        return shapes[0]->impl->shape.get();
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
    for (Shape* shape : shapes)
        compound->addChildShape(toBt(shape->impl->localPose), shape->impl->shape.get());
    return compound.get();
}
} // namespace

namespace {
std::size_t liveBodies = 0;
} // namespace

Body::Body() : impl(std::make_unique<Impl>()) {
    ++liveBodies;
}

std::size_t Body::liveCount() {
    return liveBodies;
}

Body::~Body() {
    --liveBodies;
    if (impl->inWorld && impl->world)
        removeBodyFromWorld(*impl->world, *this);
    for (Shape* shape : impl->shapes)
        shape->impl->body = nullptr;
}

int Body::Impl::group() const {
    if (!dynamic)
        return rigid->hasContactResponse() ? GroupStatic : GroupStaticTrigger;
    return kinematic ? GroupKinematic : GroupDynamic;
}

int Body::Impl::mask() const {
    if (!dynamic)
        return rigid->hasContactResponse() ? MaskStatic : MaskStaticTrigger;
    return kinematic ? MaskKinematic : MaskDynamic;
}

void Body::Impl::syncSensor() {
    if (sensor)
        sensor->setWorldTransform(rigid->getWorldTransform());
}

void Body::Impl::registerObjects() {
    btDiscreteDynamicsWorld& w = world->world;
    const bool hasMain = rigid->getCollisionShape() != &emptyShape();
    if (hasMain) {
        w.addRigidBody(rigid.get(), group(), mask());
        rigidRegistered = true;
        if (gravityDisabled)
            rigid->setGravity(btVector3(0, 0, 0));
        if (!dynamic)
            rigid->forceActivationState(ISLAND_SLEEPING); // statics never need their bounds refreshed
    }
    if (sensor) {
        syncSensor();
        const int sensorGroup = dynamic ? (kinematic ? GroupKinematic : GroupDynamic) : GroupStaticTrigger;
        const int sensorMask = dynamic ? (kinematic ? MaskKinematic : MaskDynamic) : MaskStaticTrigger;
        w.addCollisionObject(sensor.get(), sensorGroup, sensorMask);
        sensorRegistered = true;
        if (!dynamic)
            sensor->forceActivationState(ISLAND_SLEEPING);
    }
}

void Body::Impl::unregisterObjects(bool forgetTouches) {
    // What rests on the body would otherwise sleep on in mid-air: Bullet does not wake it.
    if (rigidRegistered) {
        world->wakeTouching(rigid.get());
        world->world.removeRigidBody(rigid.get());
        rigidRegistered = false;
    }
    if (sensorRegistered) {
        world->world.removeCollisionObject(sensor.get());
        sensorRegistered = false;
    }
    // Also when the objects were out of the world already (a body whose last shape went keeps its
    // touches until the next step reports them lost): none may outlive the body.
    if (forgetTouches) {
        world->forgetTouches(rigid.get());
        if (sensor)
            world->forgetTouches(sensor.get());
    }
}

void Body::Impl::rebuild() {
    const bool wasInWorld = inWorld && world;
    // The objects go out of the world and come back with their new shapes. Their touches stay
    // known, so the next step reports only what really began or ended: a touch of a removed
    // shape ends, the others go on.
    if (wasInWorld)
        unregisterObjects(false);
    const bool wasTrigger = !rigid->hasContactResponse();

    std::vector<Shape*> solids, triggers;
    for (Shape* shape : shapes)
        (shape->impl->trigger ? triggers : solids).push_back(shape);
    const bool triggerOnly = solids.empty() && !triggers.empty();
    // A body that turns from trigger to solid (or back) touches in another way from now on. Its
    // trigger touches go on, carried by the object that holds the trigger shapes now (below); the
    // solid touches of a body that lost its last solid shape end, reported at the next step.
    if (world && !wasTrigger && triggerOnly)
        world->endTouches(rigid.get());
    btCollisionShape* main = combine(triggerOnly ? triggers : solids, solidCompound);
    btCollisionShape* sensorShape = triggerOnly ? nullptr : combine(triggers, sensorCompound);

    rigid->setCollisionShape(main ? main : &emptyShape());
    int flags = rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags = triggerOnly ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                        : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid->setCollisionFlags(flags);
    if (!shapes.empty()) {
        const Material& material = (solids.empty() ? triggers : solids).front()->impl->material;
        rigid->setFriction(material.dynamicFriction);
        rigid->setRestitution(material.restitution);
    }

    if (dynamic && !kinematic) {
        btVector3 inertia(0, 0, 0);
        if (main)
            main->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(mass, mass, mass) * 0.4f; // a unit sphere until shapes arrive
        rigid->setMassProps(mass, inertia);
        rigid->updateInertiaTensor();
        if (continuous && main) {
            btVector3 lo, hi;
            main->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            const float radius = std::min({half.x(), half.y(), half.z()});
            rigid->setCcdMotionThreshold(0.5f * radius);
            rigid->setCcdSweptSphereRadius(0.9f * radius);
        }
    }

    if (sensorShape) {
        if (!sensor) {
            sensor = std::make_unique<btCollisionObject>();
            sensor->setUserPointer(self);
            sensor->setUserIndex(KindBodySensor);
            // A body never senses itself.
            sensor->setIgnoreCollisionCheck(rigid.get(), true);
            rigid->setIgnoreCollisionCheck(sensor.get(), true);
        }
        sensor->setCollisionShape(sensorShape);
        int sensorFlags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (!dynamic)
            sensorFlags |= btCollisionObject::CF_STATIC_OBJECT;
        else if (kinematic)
            sensorFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        sensor->setCollisionFlags(sensorFlags);
        if (dynamic)
            sensor->setActivationState(DISABLE_DEACTIVATION);
        // The trigger shapes moved from the body's own object to the companion.
        if (world && wasTrigger)
            world->moveTouches(rigid.get(), sensor.get());
    } else if (sensor) {
        // The trigger shapes moved onto the body's own object (its solid shapes went), or the last
        // trigger shape went: then its touches end unreported, as those of a removed body.
        if (world && triggerOnly)
            world->moveTouches(sensor.get(), rigid.get());
        else if (world)
            world->eraseTouches(sensor.get());
        rigid->setIgnoreCollisionCheck(sensor.get(), false);
        sensor.reset();
    } else if (world && wasTrigger && !triggerOnly) {
        // The last trigger shape of a trigger body went: its touches end unreported.
        world->eraseTouches(rigid.get());
    }

    if (wasInWorld)
        registerObjects();
}

void Body::attachShape(Shape& shape) {
    if (shape.impl->body == this)
        return;
    if (shape.impl->body) {
        ORB_SDK_REPORT(ErrorCode::InvalidOperation,
                       "Body::attachShape: shape is already attached to a body.");
        return;
    }
    if (shape.impl->geometry.type == GeometryType::TriangleMesh && impl->dynamic && !impl->kinematic) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter,
                       "Body::attachShape: triangle mesh shapes need a static or kinematic body.");
        return;
    }
    shape.impl->body = this;
    impl->shapes.push_back(&shape);
    impl->rebuild();
}

void Body::detachShape(Shape& shape) {
    auto it = std::find(impl->shapes.begin(), impl->shapes.end(), &shape);
    if (it == impl->shapes.end())
        return;
    impl->shapes.erase(it);
    shape.impl->body = nullptr;
    impl->rebuild();
    if (impl->dynamic && impl->rigidRegistered)
        impl->rigid->activate(true);
}

std::size_t Body::shapeCount() const {
    return impl->shapes.size();
}

Pose Body::globalPose() const {
    return toPose(impl->rigid->getWorldTransform());
}

void Body::setGlobalPose(const Pose& pose) {
    if (!isValidPose(pose)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Body::setGlobalPose: pose is not valid.");
        return;
    }
    const btTransform t = toBt(pose);
    btRigidBody& rigid = *impl->rigid;
    rigid.setWorldTransform(t);
    rigid.setInterpolationWorldTransform(t); // no velocity from the jump
    impl->syncSensor();
    impl->placed = true;
    if (impl->world) {
        if (impl->rigidRegistered)
            impl->world->world.updateSingleAabb(&rigid);
        if (impl->sensorRegistered)
            impl->world->world.updateSingleAabb(impl->sensor.get());
    }
    if (impl->dynamic && !impl->kinematic)
        rigid.activate(true);
}

void Body::setKinematicTarget(const Pose& pose) {
    if (!impl->dynamic || !impl->kinematic) {
        ORB_SDK_REPORT(ErrorCode::InvalidOperation, "Body::setKinematicTarget: body must be kinematic.");
        return;
    }
    if (!isValidPose(pose)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Body::setKinematicTarget: pose is not valid.");
        return;
    }
    // The step derives the body's velocity from its last pose and this one, so it pushes what it
    // meets on the way.
    impl->rigid->setWorldTransform(toBt(pose));
    impl->syncSensor();
    impl->placed = true;
}

void Body::addForce(const glm::vec3& force) {
    if (!impl->dynamic || impl->kinematic) {
        ORB_SDK_REPORT(ErrorCode::InvalidOperation,
                       "Body::addForce: body must be dynamic and not kinematic.");
        return;
    }
    if (!isFinite(force)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Body::addForce: force is not valid.");
        return;
    }
    impl->rigid->activate(true); // a force on a sleeping body would be dropped
    impl->rigid->applyCentralForce(toBt(force));
}

glm::vec3 Body::linearVelocity() const {
    return toGlm(impl->rigid->getLinearVelocity());
}

void Body::setLinearVelocity(const glm::vec3& velocity) {
    if (!impl->dynamic || impl->kinematic || !isFinite(velocity))
        return;
    impl->rigid->activate(true);
    impl->rigid->setLinearVelocity(toBt(velocity));
}

bool Body::isDynamic() const {
    return impl->dynamic;
}
bool Body::isKinematic() const {
    return impl->kinematic;
}
bool Body::isSleeping() const {
    return impl->dynamic && impl->rigid->getActivationState() == ISLAND_SLEEPING;
}
bool Body::inWorld() const {
    return impl->inWorld;
}
float Body::mass() const {
    return impl->dynamic && !impl->kinematic ? impl->mass : 0.0f;
}
float Body::linearDamping() const {
    return impl->linearDampingRate;
}
float Body::angularDamping() const {
    return impl->angularDampingRate;
}
bool Body::gravityEnabled() const {
    return impl->dynamic && !impl->kinematic && !impl->gravityDisabled;
}

// --- World --------------------------------------------------------------------------------------

World::Impl::Impl(const WorldDesc& desc)
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
      gravity(desc.gravity) {
    world.setGravity(toBt(desc.gravity));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = desc.solverIterations;
}

World::World(const WorldDesc& desc) : impl(std::make_unique<Impl>(desc)) {}
World::~World() = default;

std::unique_ptr<Body> World::createBody(const BodyDesc& desc) {
    Pose pose = desc.pose;
    if (!isValidPose(pose)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter,
                       "World::createBody: pose is not valid, using the origin.");
        pose = Pose{};
    }
    std::unique_ptr<Body> body(new Body());
    Body::Impl& b = *body->impl;
    b.self = body.get();
    b.world = impl.get();
    b.dynamic = desc.dynamic;
    b.kinematic = desc.dynamic && desc.kinematic;
    b.gravityDisabled = desc.disableGravity;
    b.continuous = desc.dynamic && desc.continuousCollision;
    b.mass = desc.mass;
    if (b.dynamic && !b.kinematic && !(desc.mass > 0.0f && std::isfinite(desc.mass))) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "World::createBody: mass must be positive, using 1.");
        b.mass = 1.0f;
    }
    b.linearDampingRate = std::max(0.0f, desc.linearDamping);
    b.angularDampingRate = std::max(0.0f, desc.angularDamping);

    const float rigidMass = b.dynamic && !b.kinematic ? b.mass : 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(rigidMass, nullptr, &emptyShape());
    info.m_startWorldTransform = toBt(pose);
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(body.get());
    b.rigid->setUserIndex(KindBodyMain);
    b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (b.dynamic) {
        if (b.kinematic) {
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.rigid->setActivationState(DISABLE_DEACTIVATION);
        } else {
            if (b.gravityDisabled) {
                // Without the flag, the world's next gravity change would give it gravity back.
                b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                b.rigid->setGravity(btVector3(0, 0, 0));
            }
            // Bullet scales velocities by (1 - d)^dt; this d gives the per-second rate exp(-c).
            b.rigid->setDamping(1.0f - std::exp(-b.linearDampingRate),
                                1.0f - std::exp(-b.angularDampingRate));
        }
    } else {
        b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    }
    return body;
}

void World::addBody(Body& body) {
    Body::Impl& b = *body.impl;
    if (b.inWorld)
        return;
    if (b.world != impl.get()) {
        ORB_SDK_REPORT(ErrorCode::InvalidOperation, "World::addBody: body belongs to another world.");
        return;
    }
    b.inWorld = true;
    b.registerObjects();
    if (b.dynamic) {
        b.movingIndex = static_cast<int>(impl->moving.size());
        impl->moving.push_back(&body);
    }
}

void World::removeBody(Body& body) {
    if (body.impl->inWorld && body.impl->world == impl.get())
        removeBodyFromWorld(*impl, body);
}

void removeBodyFromWorld(World::Impl& world, Body& body) {
    Body::Impl& b = *body.impl;
    b.unregisterObjects(true);
    b.inWorld = false;
    if (b.movingIndex >= 0) {
        Body* last = world.moving.back();
        world.moving[static_cast<std::size_t>(b.movingIndex)] = last;
        last->impl->movingIndex = b.movingIndex;
        world.moving.pop_back();
        b.movingIndex = -1;
    }
    auto it = std::find(world.active.begin(), world.active.end(), &body);
    if (it != world.active.end())
        world.active.erase(it);
}

void World::simulate(float dt) {
    impl->world.stepSimulation(dt, 0, dt);

    impl->active.clear();
    for (Body* body : impl->moving) {
        Body::Impl& b = *body->impl;
        const bool moved = !b.kinematic && b.rigidRegistered && b.rigid->isActive();
        if (moved)
            b.syncSensor();
        if (moved || b.placed)
            impl->active.push_back(body);
        b.placed = false;
    }
    impl->collectTouches();
}

const std::vector<Body*>& World::activeBodies() const {
    return impl->active;
}

const std::vector<TouchEvent>& World::touchEvents() const {
    return impl->events;
}

glm::vec3 World::gravity() const {
    return impl->gravity;
}

std::size_t World::objectCount() const {
    return static_cast<std::size_t>(impl->world.getNumCollisionObjects());
}

// --- Touch reports ------------------------------------------------------------------------------

void World::Impl::wakeTouching(const btCollisionObject* object) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a != object && b != object)
            continue;
        btCollisionObject* other = const_cast<btCollisionObject*>(a == object ? b : a);
        if (!other->isStaticOrKinematicObject())
            other->activate(true);
    }
}

void World::Impl::eraseTouches(const btCollisionObject* object) {
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [object](const TouchKey& k) { return k.a == object || k.b == object; }),
                  touches.end());
}

void World::Impl::forgetTouches(const btCollisionObject* object) {
    eraseTouches(object);
    // Nor is a lost touch still to be reported kept for its owner, which may be gone by then.
    if (void* owner = ownerUserData(object))
        endedTouches.erase(std::remove_if(endedTouches.begin(), endedTouches.end(),
                                          [owner](const TouchEvent& e) {
                                              return e.userData0 == owner || e.userData1 == owner;
                                          }),
                           endedTouches.end());
}

namespace {
// What a touch of the pair reports, as the pair's objects are now.
TouchEvent touchEvent(const TouchKey& key, bool found) {
    TouchEvent event;
    const bool aTrigger = !key.a->hasContactResponse();
    const bool bTrigger = !key.b->hasContactResponse();
    event.trigger = aTrigger || bTrigger;
    const bool swap = !aTrigger && bTrigger;
    event.userData0 = ownerUserData(swap ? key.b : key.a);
    event.userData1 = ownerUserData(swap ? key.a : key.b);
    event.found = found;
    return event;
}

// A trigger never reports another trigger.
bool reportable(const TouchKey& key) {
    return key.a->hasContactResponse() || key.b->hasContactResponse();
}
} // namespace

void World::Impl::endTouches(const btCollisionObject* object) {
    for (const TouchKey& key : touches)
        if ((key.a == object || key.b == object) && reportable(key))
            endedTouches.push_back(touchEvent(key, false));
    eraseTouches(object);
}

void World::Impl::moveTouches(const btCollisionObject* from, const btCollisionObject* to) {
    for (TouchKey& key : touches) {
        if (key.a == from)
            key.a = to;
        if (key.b == from)
            key.b = to;
        if (key.b < key.a)
            std::swap(key.a, key.b);
    }
    std::sort(touches.begin(), touches.end());
    touches.erase(std::unique(touches.begin(), touches.end()), touches.end());
}

// Bullet's own started/ended callbacks fire many times per crossing. Instead, every step lists
// the pairs whose manifolds hold a point within TouchDistance and compares the list with the
// previous step's: new pairs are found touches, missing ones lost touches.
void World::Impl::collectTouches() {
    events.swap(endedTouches);
    endedTouches.clear();
    currentTouches.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0)
            continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        bool touching = false;
        for (int p = 0; p < points && !touching; ++p)
            touching = manifold->getContactPoint(p).getDistance() < TouchDistance;
        const bool noResponse = !a->hasContactResponse() || !b->hasContactResponse();
        // Points of pairs that never get a response are not refreshed by the solver; stale ones
        // would delay the lost touch by several steps.
        if (noResponse && (a->isActive() || b->isActive()))
            manifold->clearManifold();
        if (!touching)
            continue;
        if (b < a)
            std::swap(a, b);
        currentTouches.push_back(TouchKey{a, b});
    }
    std::sort(currentTouches.begin(), currentTouches.end());
    currentTouches.erase(std::unique(currentTouches.begin(), currentTouches.end()), currentTouches.end());

    std::size_t i = 0, j = 0;
    while (i < touches.size() || j < currentTouches.size()) {
        if (j == currentTouches.size() || (i < touches.size() && touches[i] < currentTouches[j])) {
            if (reportable(touches[i]))
                events.push_back(touchEvent(touches[i], false));
            ++i;
        } else if (i == touches.size() || currentTouches[j] < touches[i]) {
            if (reportable(currentTouches[j]))
                events.push_back(touchEvent(currentTouches[j], true));
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    touches.swap(currentTouches);
}

// --- Raycast ------------------------------------------------------------------------------------

namespace {
struct ClosestFilteredRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestFilteredRay(const btVector3& from, const btVector3& to, RayFilter filter, const void* context)
        : ClosestRayResultCallback(from, to), filter(filter), context(context) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object->hasContactResponse())
            return false; // rays pass through triggers
        if (filter && filter(context, ownerUserData(object)))
            return false;
        return true;
    }

    RayFilter filter;
    const void* context;
};
} // namespace

bool World::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RayFilter filter,
                    const void* filterContext, RayHit& hit) const {
    if (!isFinite(origin) || !isFinite(direction) || !(maxDistance > 0.0f))
        return false;
    const float length = std::min(maxDistance, MaxRayLength);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction * length);
    ClosestFilteredRay ray(from, to, filter, filterContext);
    impl->world.rayTest(from, to, ray);
    if (!ray.hasHit())
        return false;
    float distance = ray.m_closestHitFraction * length;
    btVector3 point = ray.m_hitPointWorld;
    btVector3 normal = ray.m_hitNormalWorld;
    const btCollisionObject* object = ray.m_collisionObject;
    if (length > PreciseRayLength) {
        const float start = std::max(0.0f, distance - 1.0f);
        const btVector3 shortFrom = toBt(origin + direction * start);
        const btVector3 shortTo = toBt(origin + direction * std::min(length, distance + 1.0f));
        ClosestFilteredRay precise(shortFrom, shortTo, filter, filterContext);
        impl->world.rayTest(shortFrom, shortTo, precise);
        if (precise.hasHit()) {
            point = precise.m_hitPointWorld;
            normal = precise.m_hitNormalWorld;
            object = precise.m_collisionObject;
            distance = start + precise.m_closestHitFraction * (shortTo - shortFrom).length();
        }
    }
    hit.userData = ownerUserData(object);
    hit.position = toGlm(point);
    hit.normal = toGlm(normal.normalized());
    hit.distance = distance;
    return true;
}

} // namespace OrbEngine::Sdk
