// The benchmark world driven with Bullet directly, with the same work per step that the engine
// does: move the character by sweeps and ground rays, step, list touching pairs, read back the
// moving bodies.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include "bench/physics/BenchWorld.h"
#include "bench/physics/PhysicsBench.h"

namespace OrbBench {

namespace {

// Steps the maze world on Bullet alone, with a hand-written walking character. World owns the
// shapes and bodies, and runRawBullet fills it and then loops: place the ghosts, relaunch a
// projectile when due, and start the clock. The timed part moves the character with sweeps and
// rays, copies its position to the body called stand, steps the world, collects touching pairs and
// reads the moving bodies back. The character's true position is a local variable; stand only
// follows it.
btVector3 bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// Bullet pairs two objects only if each one's group is in the other's mask. A shot (group 1, mask
// -1) meets a coin (group 16, mask 33), while a ghost (mask 33) and a coin do not, as 16 & 33 is
// 0.
enum Group : int { Dynamic = 1, Static = 2, Kinematic = 4, StaticTrigger = 16, Character = 32 };

// Decides what stops the character, for both Sweep and Overlaps. Coins have no contact response
// and so never block it, and the character's own body is excluded because every query starts
// inside it.
struct CharacterFilter {
    static bool blocks(const btBroadphaseProxy* proxy, const btCollisionObject* self) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self && object->hasContactResponse() &&
               (proxy->m_collisionFilterGroup & (Dynamic | Static | Kinematic)) != 0;
    }
};

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return CharacterFilter::blocks(proxy, self);
    }
    const btCollisionObject* self;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    explicit Overlaps(const btCollisionObject* self) : self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return CharacterFilter::blocks(proxy, self);
    }
    // Keeps the smallest distance, where negative means penetration. Starting from 0, contacts
    // that are still apart leave it at 0.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        deepest = std::min(deepest, cp.getDistance());
        return 0;
    }
    const btCollisionObject* self;
    btScalar deepest = 0;
};

// Unlike the sweeps, the ray ignores groups and accepts whatever has contact response, except the
// character's own body.
struct Ray : btCollisionWorld::ClosestRayResultCallback {
    Ray(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self && object->hasContactResponse();
    }
    const btCollisionObject* self;
};

// Members are destroyed in reverse order: objects go before the shapes they point to, but also
// before the world that lists them. That is why the destructor first takes each object out of the
// world.
struct World {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // The mesh interface points into these two arrays without copying them, so they must not be
    // resized once it has been built.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;

    ~World() {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }

    // Creates a body, stores it in objects and adds it to the world; the returned pointer does not
    // own it. There is no motion state, so poses are read and written on the body itself.
    btRigidBody* body(float mass, btCollisionShape* shape, const btVector3& position, int group, int mask) {
        btVector3 inertia(0, 0, 0);
        // Bullet treats zero mass as immovable, so the inertia stays zero; a triangle mesh shape
        // could not supply one anyway.
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        auto rigid = std::make_unique<btRigidBody>(info);
        btRigidBody* result = rigid.get();
        objects.push_back(std::move(rigid));
        world.addRigidBody(result, group, mask);
        return result;
    }
};

} // namespace

std::vector<double> runRawBullet(int warmup, int measured, RunSummary& summary) {
    World w;
    w.world.setGravity(btVector3(0, -9.81f, 0));
    // Bounding boxes are refreshed only for active objects, which spares the hundreds of resting
    // coins.
    w.world.setForceUpdateAllAabbs(false);
    w.world.getSolverInfo().m_numIterations = 8;
    const std::vector<Waypoint> points = waypoints();

    const TriangleSoup soup = maze();
    for (const glm::vec3& p : soup.points)
        w.vertices.insert(w.vertices.end(), {p.x, p.y, p.z});
    w.indices.assign(soup.indices.begin(), soup.indices.end());
    // Counts are in triangles and points, strides in bytes. The 4800 floor triangles and 17 blocks
    // of 12 make 5004 triangles.
    w.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(w.indices.size() / 3), w.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(soup.points.size()), w.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    w.shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(w.meshInterface.get(), true));
    w.body(0, w.shapes.back().get(), btVector3(0, 0, 0), Static, Dynamic);

    w.shapes.push_back(std::make_unique<btSphereShape>(0.14f));
    btCollisionShape* coinShape = w.shapes.back().get();
    for (const glm::vec3& position : coinPositions()) {
        auto coin = std::make_unique<btCollisionObject>();
        coin->setCollisionShape(coinShape);
        coin->getWorldTransform().setOrigin(bt(position));
        coin->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        w.world.addCollisionObject(coin.get(), StaticTrigger, Dynamic | Character);
        // Marks the coin as asleep so that the per-step bounding box update passes over it.
        coin->setActivationState(ISLAND_SLEEPING);
        w.objects.push_back(std::move(coin));
    }

    std::vector<btVector3> ghostInput;
    // There is no entity scale here, so the 0.8 height factor goes straight into the points.
    for (const glm::vec3& p : ghostPoints())
        ghostInput.push_back(bt(p * glm::vec3(1.0f, 0.8f, 1.0f)));
    btConvexHullComputer hull;
    // Pulls the hull in by up to 0.04 m, Bullet's default collision margin, so that the margin
    // does not make the ghost larger. The last argument limits the shrinking for thin hulls.
    hull.compute(&ghostInput[0].x(), sizeof(btVector3), static_cast<int>(ghostInput.size()), 0.04f, 0.25f);
    std::vector<btRigidBody*> ghosts;
    std::vector<GhostPath> paths;
    for (int i = 0; i < GhostCount; ++i) {
        auto shape = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, so recalcLocalAabb has to follow the last
        // point.
        for (int v = 0; v < hull.vertices.size(); ++v)
            shape->addPoint(hull.vertices[v], false);
        shape->recalcLocalAabb();
        shape->initializePolyhedralFeatures();
        paths.push_back(ghostStart(i));
        btRigidBody* ghost =
            w.body(0, shape.get(), bt(paths.back().position), Kinematic, Dynamic | Character);
        w.shapes.push_back(std::move(shape));
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Ghosts are moved by setting their pose, so they must stay active for their bounding
        // boxes to be refreshed.
        ghost->setActivationState(DISABLE_DEACTIVATION);
        ghosts.push_back(ghost);
    }

    w.shapes.push_back(std::make_unique<btSphereShape>(0.15f));
    btCollisionShape* shotShape = w.shapes.back().get();
    std::vector<btRigidBody*> shots;
    for (int i = 0; i < ProjectileCount; ++i) {
        btRigidBody* shot = w.body(5.0f, shotShape, btVector3(2.0f * i, 0.5f, -60.0f), Dynamic, -1);
        // Bullet's damping is the share of speed lost per second, so a drag of k becomes 1 -
        // exp(-k). With 0.25, a speed of 10 m/s falls to about 7.8 m/s after one second.
        shot->setDamping(1.0f - std::exp(-0.25f), 1.0f - std::exp(-0.5f));
        // Continuous collision starts above 0.075 m per step, which is 4.5 m/s. A fresh shot
        // covers about 0.44 m per step, nearly three times its radius.
        shot->setCcdMotionThreshold(0.5f * 0.15f);
        shot->setCcdSweptSphereRadius(0.9f * 0.15f);
        shots.push_back(shot);
    }

    // Bullet's capsule height is the distance between the cap centres, so the whole capsule is 1 +
    // 2 * 0.5 = 2 m tall.
    w.shapes.push_back(std::make_unique<btCapsuleShape>(0.5f, 1.0f));
    btCollisionShape* capsule = w.shapes.back().get();
    // The sweeps use a capsule 0.05 m wider all round, which keeps a gap between the character and
    // the walls. Its lowest point is 0.55 + 0.5 = 1.05 m below the centre.
    btCapsuleShape sweepCapsule(0.55f, 1.0f);
    btVector3 character = bt(points[0].position + glm::vec3(0.0f, 0.05f, 0.0f));
    // Static is left out of the mask: the sweeps, not the solver, keep the character out of the
    // maze walls.
    btRigidBody* stand = w.body(0, capsule, character, Character, Dynamic | Kinematic | StaticTrigger);
    stand->setCollisionFlags(stand->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    stand->setActivationState(DISABLE_DEACTIVATION);
    float verticalSpeed = 0.0f;
    bool grounded = false;

    std::vector<std::pair<const void*, const void*>> touching;
    std::vector<btTransform> readBack;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(measured));
    for (int step = 0; step < warmup + measured; ++step) {
        for (int g = 0; g < GhostCount; ++g) {
            const glm::vec3 target = paths[static_cast<std::size_t>(g)].advance(points);
            ghosts[static_cast<std::size_t>(g)]->getWorldTransform().setOrigin(bt(target));
        }
        if (step % RelaunchEvery == 0) {
            const int shotIndex = step / RelaunchEvery;
            btRigidBody* shot = shots[static_cast<std::size_t>(shotIndex % ProjectileCount)];
            const btVector3 direction = bt(shotDirection(shotIndex));
            btTransform t = shot->getWorldTransform();
            t.setOrigin(character + direction * 0.8f + btVector3(0, 0.5f, 0));
            shot->setWorldTransform(t);
            // The interpolation pose moves along with the real one, so the jump is not taken for
            // motion.
            shot->setInterpolationWorldTransform(t);
            shot->setLinearVelocity(btVector3(0, 0, 0));
            // A projectile from an earlier round may have fallen asleep, and a sleeping body would
            // not be moved by the force.
            shot->activate(true);
            shot->applyCentralForce(direction * ShotForce);
        }

        const auto start = std::chrono::steady_clock::now();
        // Character: overlap test, ground ray, sideways and downward sweeps, second ground ray.
        const btCollisionObject* self = stand;
        Overlaps overlaps(self);
        w.world.contactTest(stand, overlaps);
        // Gives the gap between the sweep capsule and the ground, or -1 if the ray finds nothing.
        // With the centre at 1.25 m above the floor, the fraction 0.00125 gives 1.25 - 1.05 = 0.2
        // m.
        auto groundDistance = [&]() {
            Ray ray(character, character - btVector3(0, 1000, 0), self);
            w.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
            return ray.hasHit() ? ray.m_closestHitFraction * 1000.0f - 1.05f : -1.0f;
        };
        const float before = groundDistance();
        grounded = before >= 0 && before < 0.05f;
        // Without this reset the falling speed would keep growing while the character stands.
        if (grounded && verticalSpeed < 0)
            verticalSpeed = 0;
        verticalSpeed -= 9.81f * Step;
        // Moves the character as far as the motion is free and tells whether something was hit.
        // Stopping 0.001 of the motion early avoids ending in contact: a 0.117 m move hit halfway
        // goes 0.499 of the way. The clamp prevents a backward move when the hit is at the very
        // start.
        auto sweep = [&](const btVector3& motion) {
            btTransform from(btQuaternion::getIdentity(), character),
                to(btQuaternion::getIdentity(), character + motion);
            Sweep result(from.getOrigin(), to.getOrigin(), self);
            w.world.convexSweepTest(&sweepCapsule, from, to, result, 0.0f);
            const float fraction =
                result.hasHit() ? std::max(0.0f, result.m_closestHitFraction - 0.001f) : 1.0f;
            character += motion * fraction;
            return result.hasHit();
        };
        // Sideways comes first, so the downward sweep tests the ground under the new place.
        sweep(bt(characterMove(step)));
        // If the fall meets nothing but ground lies less than 0.3 m below, the character is
        // lowered onto it, which keeps it on the ground at small drops.
        if (sweep(btVector3(0, verticalSpeed * Step, 0)))
            grounded = true;
        else if (const float below = groundDistance(); below >= 0 && below < 0.3f)
            sweep(btVector3(0, -below, 0));
        stand->setWorldTransform(btTransform(btQuaternion::getIdentity(), character));
        // Bounds are renewed by hand so that broadphase pairs use the position just reached.
        w.world.updateSingleAabb(stand);

        // Zero substeps makes Bullet advance exactly once by the given time, with no leftover time
        // carried over.
        w.world.stepSimulation(Step, 0, Step);

        touching.clear();
        for (int m = 0; m < w.dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                // Manifolds can hold points that have drifted apart, so only those closer than
                // 0.02 m count. The break lists a manifold once however many points touch.
                if (manifold->getContactPoint(p).getDistance() < 0.02f) {
                    touching.emplace_back(manifold->getBody0(), manifold->getBody1());
                    break;
                }
            }
        }
        std::sort(touching.begin(), touching.end());
        readBack.clear();
        // Sleeping shots have not moved and are skipped, while ghosts are read at every step.
        for (btRigidBody* shot : shots)
            if (shot->isActive())
                readBack.push_back(shot->getWorldTransform());
        for (btRigidBody* ghost : ghosts)
            readBack.push_back(ghost->getWorldTransform());
        const auto end = std::chrono::steady_clock::now();
        if (step >= warmup)
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    summary.characterEnd = glm::vec3(character.x(), character.y(), character.z());
    summary.grounded = grounded;
    // Counts the pairs of the last step only, as the list is cleared at each one.
    summary.touchingPairs = static_cast<int>(touching.size());
    return times;
}

} // namespace OrbBench
