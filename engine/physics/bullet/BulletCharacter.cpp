// A collide-and-slide character: a kinematic stand-in body that the simulation and rays see,
// moved by shape sweeps. Sweeps use the shape grown by the contact offset, so the character
// rests that far from what it stands on or leans against.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/BulletInternal.h"

namespace OrbEngine::Sdk {

namespace {

// Left between the grown shape and the surface after a sweep stops, so the next sweep does not
// start in contact.
constexpr float Skin = 0.0005f;
constexpr int SlideIterations = 4;
constexpr int DepenetrationPasses = 4;

bool blocksCharacter(const btCollisionObject* object, const btCollisionObject* self, int group) {
    if (object == self || !object->hasContactResponse() || (group & CharacterBlockers) == 0)
        return false;
    const auto* character = static_cast<const Character*>(self->getUserPointer());
    return !character || !character->passFilter ||
           !character->passFilter(character->passContext, ownerUserData(object));
}

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self(self), direction((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(static_cast<const btCollisionObject*>(proxy->m_clientObject), self,
                               proxy->m_collisionFilterGroup);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        // Surfaces the move leaves or slides along do not stop it; this also keeps a shape that
        // rests against something from sticking to it.
        if (normal.dot(direction) >= -1e-4f)
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const btCollisionObject* self;
    btVector3 direction;
};

struct Penetration : btCollisionWorld::ContactResultCallback {
    explicit Penetration(const btCollisionObject* self) : self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(static_cast<const btCollisionObject*>(proxy->m_clientObject), self,
                               proxy->m_collisionFilterGroup);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override {
        const btScalar depth = -cp.getDistance();
        if (depth <= deepest)
            return 0;
        // The normal points from the second object to the first.
        const bool selfFirst = wrap0->getCollisionObject() == self;
        deepest = depth;
        push = (selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
        other = selfFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        return 0;
    }

    const btCollisionObject* self;
    btScalar deepest = 0;
    btVector3 push{0, 0, 0};
    const btCollisionObject* other = nullptr;
};

// The closest solid surface along a short ray, the character itself excluded.
struct SurfaceRay : btCollisionWorld::ClosestRayResultCallback {
    SurfaceRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(static_cast<const btCollisionObject*>(proxy->m_clientObject), self,
                               proxy->m_collisionFilterGroup);
    }

    const btCollisionObject* self;
};

void noteTouched(const btCollisionObject* object, std::vector<void*>& touched) {
    void* user = ownerUserData(object);
    if (user && std::find(touched.begin(), touched.end(), user) == touched.end())
        touched.push_back(user);
}

} // namespace

Character::Character() : impl(std::make_unique<Impl>()) {}

Character::~Character() {
    if (impl->world && impl->body) {
        impl->world->wakeTouching(impl->body.get());
        impl->world->forgetTouches(impl->body.get());
        impl->world->world.removeRigidBody(impl->body.get());
    }
}

void Character::Impl::placeBody() {
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position)));
    world->world.updateSingleAabb(body.get());
}

std::unique_ptr<Character> World::createCharacter(const CharacterDesc& desc) {
    const bool validCapsule =
        std::isfinite(desc.radius) && std::isfinite(desc.height) && desc.radius > 0.0f && desc.height >= 0.0f;
    const bool validBox = isFinite(desc.halfExtents) && desc.halfExtents.x > 0.0f &&
                          desc.halfExtents.y > 0.0f && desc.halfExtents.z > 0.0f;
    if ((desc.capsule && !validCapsule) || (!desc.capsule && !validBox) || !isFinite(desc.position) ||
        !(desc.contactOffset > 0.0f)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter,
                       "World::createCharacter: character description is not valid.");
        return nullptr;
    }
    std::unique_ptr<Character> character(new Character());
    Character::Impl& c = *character->impl;
    c.world = impl.get();
    c.desc = desc;
    c.position = desc.position;
    const float grow = desc.contactOffset;
    if (desc.capsule) {
        c.shape = std::make_unique<btCapsuleShape>(desc.radius, desc.height);
        c.sweepShape = std::make_unique<btCapsuleShape>(desc.radius + grow, desc.height);
        c.bottomOffset = 0.5f * desc.height + desc.radius;
    } else {
        c.shape = std::make_unique<btBoxShape>(toBt(desc.halfExtents));
        c.sweepShape = std::make_unique<btBoxShape>(toBt(desc.halfExtents + glm::vec3(grow)));
        c.bottomOffset = desc.halfExtents.y;
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), toBt(desc.position));
    c.body = std::make_unique<btRigidBody>(info);
    c.body->setCollisionFlags(c.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    c.body->setActivationState(DISABLE_DEACTIVATION);
    c.body->setUserPointer(character.get());
    c.body->setUserIndex(KindCharacter);
    impl->world.addRigidBody(c.body.get(), GroupCharacter, MaskCharacter);
    return character;
}

glm::vec3 Character::position() const {
    return impl->position;
}

void Character::setPosition(const glm::vec3& position) {
    if (!isFinite(position)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Character::setPosition: position is not valid.");
        return;
    }
    impl->position = position;
    const btTransform t(btQuaternion::getIdentity(), toBt(position));
    impl->body->setWorldTransform(t);
    impl->body->setInterpolationWorldTransform(t); // a teleport pushes nothing
    impl->world->world.updateSingleAabb(impl->body.get());
}

glm::vec3 Character::footPosition() const {
    return impl->position - glm::vec3(0.0f, impl->bottomOffset + impl->desc.contactOffset, 0.0f);
}

float Character::contactOffset() const {
    return impl->desc.contactOffset;
}

const CharacterDesc& Character::desc() const {
    return impl->desc;
}

uint32_t Character::move(const glm::vec3& displacement, float minDistance, std::vector<void*>& touched) {
    Impl& c = *impl;
    btDiscreteDynamicsWorld& world = c.world->world;
    const btCollisionObject* self = c.body.get();
    uint32_t flags = 0;
    if (!isFinite(displacement)) {
        ORB_SDK_REPORT(ErrorCode::InvalidParameter, "Character::move: displacement is not valid.");
        return flags;
    }

    btVector3 position = toBt(c.position);

    // Step out of anything that moved into the character since the last move.
    for (int pass = 0; pass < DepenetrationPasses; ++pass) {
        c.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        Penetration penetration(self);
        world.contactTest(c.body.get(), penetration);
        if (!penetration.other || penetration.deepest < 1e-5f)
            break;
        noteTouched(penetration.other, touched);
        position += penetration.push;
    }

    struct Hit {
        btVector3 normal{0, 1, 0};
        btVector3 point{0, 0, 0};
    };
    // Sweeps the grown shape by `motion`, stops it Skin short of what it hits and returns the
    // hit (or a miss) so the caller can slide.
    auto sweep = [&](const btVector3& motion, Hit& hit) -> bool {
        const btScalar length = motion.length();
        if (length < 1e-7f)
            return false;
        const btTransform from(btQuaternion::getIdentity(), position);
        const btTransform to(btQuaternion::getIdentity(), position + motion);
        Sweep result(from.getOrigin(), to.getOrigin(), self);
        world.convexSweepTest(c.sweepShape.get(), from, to, result, 0.0f);
        if (!result.hasHit()) {
            position += motion;
            return false;
        }
        const btScalar travel = std::max(btScalar(0), result.m_closestHitFraction * length - Skin);
        position += motion * (travel / length);
        hit.normal = result.m_hitNormalWorld.normalized();
        hit.point = result.m_hitPointWorld;
        noteTouched(result.m_hitCollisionObject, touched);
        return true;
    };

    const btVector3 up(0, 1, 0);
    const float walkable = c.desc.slopeLimitCos - 1e-3f;
    // Whether the face under a contact can be walked on. The contact normal alone cannot tell: on
    // the rim of a ledge it leans towards the character however flat the ledge's top is. A short
    // ray straight down just beyond the contact finds the face itself.
    auto walkableFace = [&](const Hit& hit) {
        if (hit.normal.y() >= walkable)
            return true;
        btVector3 across(-hit.normal.x(), 0, -hit.normal.z());
        if (across.length2() > 1e-12f)
            across.normalize();
        const btVector3 from = hit.point + across * 1e-3f + up * 0.05f;
        const btVector3 to = hit.point + across * 1e-3f - up * 0.05f;
        SurfaceRay ray(from, to, self);
        world.rayTest(from, to, ray);
        const btScalar faceUp = ray.hasHit() ? ray.m_hitNormalWorld.normalized().y() : hit.normal.y();
        return faceUp >= walkable;
    };

    const btVector3 horizontal(displacement.x, 0, displacement.z);
    const float vertical = displacement.y;
    const bool walking = horizontal.length2() > 1e-12f;
    const btVector3 start = position;
    const std::size_t touchedBefore = touched.size();

    // One attempt at the move, raised by `stepUp` for the sideways part. Returns false when the
    // step put the character onto a face too steep to walk on; the caller then moves again
    // without it, so a step offset climbs ledges but never a steep slope.
    auto attempt = [&](float stepUp) -> bool {
        Hit hit;
        // Up: the step offset (to climb small ledges while walking) and any upward displacement.
        float raised = 0.0f;
        const float upDistance = stepUp + std::max(vertical, 0.0f);
        if (upDistance > 0.0f) {
            const btScalar before = position.y();
            if (sweep(up * upDistance, hit))
                flags |= CollisionUp;
            raised = std::min(stepUp, static_cast<float>(position.y() - before));
        }

        // Sideways: slide along what is hit, a few times at most.
        btVector3 remaining = horizontal;
        for (int i = 0; i < SlideIterations && remaining.length() > minDistance; ++i) {
            const btVector3 from = position;
            if (!sweep(remaining, hit))
                break;
            flags |= CollisionSides;
            btVector3 normal = hit.normal;
            // A slope too steep to walk on acts as a wall: no climbing it sideways.
            if (normal.y() > 0.0f && normal.y() < walkable) {
                normal.setY(0);
                if (normal.length2() < 1e-12f)
                    break;
                normal.normalize();
            }
            const btVector3 left = remaining - (position - from);
            remaining = left - normal * left.dot(normal);
        }

        // Down: back by what the step offset raised, plus any downward displacement.
        const float downDistance = raised + std::max(-vertical, 0.0f);
        if (downDistance > 0.0f && sweep(-up * downDistance, hit) && hit.normal.y() > 1e-3f) {
            if (raised > 0.0f && position.y() > start.y() + 1e-4f && !walkableFace(hit))
                return false;
            flags |= CollisionDown;
        }
        return true;
    };

    const float stepUp = walking ? c.desc.stepOffset : 0.0f;
    if (!attempt(stepUp)) {
        position = start;
        flags = 0;
        touched.resize(touchedBefore);
        attempt(0.0f);
    }

    c.position = toGlm(position);
    c.placeBody();
    return flags;
}

} // namespace OrbEngine::Sdk
