/*
 * Builds the level's coins and ghosts from one waypoint graph, then runs each ghost as a small
 * state machine. onCreate fills the graph and the ghost records, onUpdate moves a waiting ghost to
 * Spawning when the shared timer is up, and onFixedUpdate does the movement and the other
 * transitions. A ghost goes from Waiting through Spawning to Active; a record found Dead rejoins
 * the queue on the next fixed step. The indices in targetNode and previousNode tie the steering to
 * the order of levelWaypoints.
 */
#include "game/GhostsController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/app/EngineContext.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "game/GameConstants.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

namespace {

constexpr float GhostSpeed = 6.0f;        // units per second
// Must stay large against the way covered in one fixed step, or a ghost could jump over its
// target; a step of 1/60 s covers 0.1 units.
constexpr float ArrivalDistance = 0.4f;   // a ghost this close to its target has reached it
constexpr float SightAngle = 0.17453292f; // 10 degrees
constexpr float SpawnInterval = 3.0f;     // seconds between two ghosts leaving the house

// One colour per ghost model, indexed by the model number less one.
const glm::vec3 ghostLightColours[3] = {{1.0f, 0.05f, 0.05f}, {0.2f, 1.0f, 0.1f}, {0.05f, 0.05f, 1.0f}};

} // namespace

int randomInt(int n) {
    return EngineContext::get().random.uniformInt(0, n);
}

std::vector<Waypoint> GhostsController::levelWaypoints() {
    // Neighbours are indices into this list, so inserting or reordering entries means renumbering
    // them all, and also the 3 and 4 that onFixedUpdate uses for ghosts leaving the house. Links
    // can be one-way: 9 lists 16, but 16 does not list 9. No list may be empty, since
    // chooseNextNode draws from it.
    return {
        {{0, 1, -17}, {1, 2, 21}},
        {{9, 1, -17}, {0, 3}},
        {{-9, 1, -17}, {0, 4}},
        {{9, 1, 0}, {1, 4, 5, 6}},
        {{-9, 1, 0}, {2, 3, 7, 8}},
        {{9, 1, 12}, {3, 9}},
        {{17, 1, 0}, {3, 10, 11, 12}},
        {{-9, 1, 12}, {4, 9}},
        {{-17, 1, 0}, {4, 13, 14, 15}},
        {{0, 1, 12}, {5, 7, 16}},
        {{31.5f, 1, 0}, {6, 17, 18}},
        {{17, 1, 32}, {6, 16, 17, 19}},
        {{17, 1, -32}, {6, 18, 20, 21}},
        {{-31.5f, 1, 0}, {8, 22, 23}},
        {{-17, 1, -32}, {21, 22, 24}},
        {{-17, 1, 32}, {8, 16, 23, 25}},
        {{0, 1, 32}, {11, 15}},
        {{31.5f, 1, 32}, {10, 11, 26}},
        {{31.5f, 1, -32}, {10, 12, 27}},
        {{17, 1, 46.5f}, {11, 25, 26}},
        {{17, 8.5f, -54}, {12, 24, 27, 29}},
        {{0, 1, -32}, {0, 12, 14}},
        {{-31.5f, 1, -32}, {13, 14, 30}},
        {{-31.5f, 1, 32}, {13, 15, 31}},
        {{-17, 8.5f, -54}, {14, 20, 30, 32}},
        {{-17, 1, 46.5f}, {15, 19, 31}},
        {{31.5f, 1, 46.5f}, {17, 19}},
        {{31.5f, 8.5f, -54}, {18, 20, 33}},
        {{-31.5f, 8.5f, -66}, {30, 32}},
        {{17, 8.5f, -66}, {20, 32, 33}},
        {{-31.5f, 8.5f, -54}, {22, 24, 28}},
        {{-31.5f, 1, 46.5f}, {23, 25}},
        {{-17, 8.5f, -66}, {24, 28, 29}},
        {{31.5f, 8.5f, -66}, {27, 29}},
    };
}

std::vector<glm::vec3> GhostsController::coinPoints(const std::vector<Waypoint>& graph) {
    std::vector<glm::vec3> points;
    std::vector<std::pair<int, int>> handled;
    for (int w = 0; w < static_cast<int>(graph.size()); ++w) {
        points.push_back(graph[w].position);
        for (int u : graph[w].neighbours) {
            // Smaller index first, so the corridor between 0 and 1 is the same pair from either
            // end and gets its coins once.
            const std::pair<int, int> corridor{std::min(w, u), std::max(w, u)};
            if (std::find(handled.begin(), handled.end(), corridor) != handled.end())
                continue;
            handled.push_back(corridor);
            const glm::vec3 a = graph[w].position, b = graph[u].position;
            // Rounding to whole gaps spaces the coins evenly. From waypoint 0 to 1 the length is
            // 9, so k is 6 and j from 1 to 5 puts coins at x = 1.5, 3, 4.5, 6 and 7.5; the ends
            // are left out because each waypoint adds its own point.
            const int k = static_cast<int>(std::round(glm::length(b - a) / 1.5f));
            for (int j = 1; j < k; ++j)
                points.push_back(a + (b - a) * (static_cast<float>(j) / static_cast<float>(k)));
        }
    }
    return points;
}

void GhostsController::onCreate() {
    waypoints = levelWaypoints();

    const Entity coins = scene->createEntity(entity);
    scene->createComponent(coins, TransformDesc{});
    for (const glm::vec3& point : coinPoints(waypoints)) {
        const Entity coin = scene->createEntity(coins);
        scene->setTag(coin, CoinTag);
        // Coins sit half a unit below the graph, which runs at the height of the ghosts' centres:
        // a waypoint at y = 1 has its coin at 0.5.
        scene->createComponent(
            coin, TransformDesc{point - glm::vec3(0, 0.5f, 0), glm::vec3(0.0f), glm::vec3(0.1f)});
        MeshRendererDesc mesh;
        mesh.mesh = "ORB_SphereMesh";
        mesh.material = "Coins";
        mesh.castShadows = true;
        scene->createComponent(coin, mesh);
        SphereColliderDesc collider;
        collider.radius = 1.4f;
        collider.trigger = true;
        collider.material = "default-physics-material";
        scene->createComponent(coin, collider);
        scene->createComponent(coin, RigidBodyDesc{false, false, false, 0.0f, 0.0f, 0.0f, false});
        ++totalCoins;
    }

    const Entity ghostGroup = scene->createEntity(entity);
    scene->createComponent(ghostGroup, TransformDesc{});
    const float spawnX[5] = {-4, -2, 0, 2, 4};
    for (int i = 0; i < 5; ++i)
        ghosts[i].spawnPosition = {spawnX[i], 1.0f, -2.0f};
    for (int i = 0; i < 5; ++i) {
        // Five ghosts share three models: i from 0 to 4 gives 1, 2, 3, 1, 2.
        const int model = i % 3 + 1;
        const std::string n = std::to_string(model);
        const Entity ghost = scene->createEntity(ghostGroup);
        scene->setTag(ghost, GhostTag);
        scene->createComponent(ghost,
                               TransformDesc{ghosts[i].spawnPosition, glm::vec3(0.0f), {1.0f, 0.8f, 1.0f}});
        MeshColliderDesc collider;
        collider.assetFile = "models.fbx";
        collider.meshNode = "Ghost" + n;
        collider.material = "default-physics-material";
        scene->createConvexCollider(ghost, collider);
        scene->createComponent(ghost, RigidBodyDesc{true, true, false, 0.0f, 0.0f, 0.0f, false});
        scene->createComponent(ghost, PointLightDesc{ghostLightColours[model - 1], 1.0f, 4.0f, 0.8f});
        ghosts[i].entity = ghost;

        // The visible model is a child of the ghost, so it can turn without turning the collider.
        // It must stay the first child, because ghostModel takes the front of the list.
        const Entity body = scene->createEntity(ghost);
        scene->createComponent(
            body, TransformDesc{glm::vec3(0.0f), {0.0f, glm::pi<float>(), 0.0f}, glm::vec3(1.0f)});
        AnimatedMeshRendererDesc animated;
        animated.assetFile = "models.fbx";
        animated.castShadows = true;
        animated.meshNodes = {"Ghost" + n};
        // For model 2 this gives "ArmatureGhost2|Ghost2Anim".
        animated.animation = "ArmatureGhost" + n + "|Ghost" + n + "Anim";
        animated.animationSpeed = 2.0f;
        animated.autoPlay = true;
        animated.loop = true;
        scene->createComponent(body, animated);
    }
}

void GhostsController::onUpdate(Timestep ts) {
    // The first waiting record in array order goes next, so at most one ghost is released per
    // update.
    auto waiting = std::find_if(ghosts.begin(), ghosts.end(),
                                [](const GhostRecord& g) { return g.state == GhostState::Waiting; });
    // The timer stands still while nobody waits.
    if (waiting == ghosts.end())
        return;
    spawnTimer += ts.seconds;
    // With no deaths in between, the five ghosts leave after about 3, 6, 9, 12 and 15 seconds.
    if (spawnTimer >= SpawnInterval) {
        waiting->state = GhostState::Spawning;
        spawnTimer = 0.0f;
    }
}

Entity GhostsController::ghostModel(const GhostRecord& ghost) const {
    const auto& children = scene->getChildren(ghost.entity);
    return children.empty() ? NullEntity : children.front();
}

void GhostsController::faceDirection(const GhostRecord& ghost, float yaw) {
    const Entity model = ghostModel(ghost);
    if (model == NullEntity)
        return;
    scene->get<TransformComponent>(model).setRotation({0.0f, yaw, 0.0f});
}

int GhostsController::chooseNextNode(GhostRecord& ghost, int node, const glm::vec3& player,
                                     bool playerInSight) {
    const Waypoint& here = waypoints[static_cast<std::size_t>(node)];
    const int count = static_cast<int>(here.neighbours.size());
    if (playerInSight && count > 0) {
        const glm::vec3 towardsPlayer = glm::normalize(player - here.position);
        // Above any result of acos, which is at most pi, so the first neighbour measured replaces
        // it.
        float best = 99.0f;
        int bestNeighbour = -1;
        for (int u : here.neighbours) {
            const glm::vec3 corridor =
                glm::normalize(waypoints[static_cast<std::size_t>(u)].position - here.position);
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN; the clamp prevents that.
            const float angle = std::acos(std::clamp(glm::dot(corridor, towardsPlayer), -1.0f, 1.0f));
            if (angle < best) {
                best = angle;
                bestNeighbour = u;
            }
        }
        // A chase ignores the previous node and the other ghosts' targets, so a ghost may turn
        // round or follow another one. If no corridor points closely enough at the player, the
        // random choice below decides.
        if (best < SightAngle) {
            ghost.previousNode = node;
            ghost.targetNode = bestNeighbour;
            return bestNeighbour;
        }
    }
    int a = randomInt(count - 1);
    // Steps past the way back, wrapping at the end of the list. At waypoint 3 with neighbours {1,
    // 4, 5, 6}, coming from 4, a draw of index 1 becomes 2, which is waypoint 5.
    if (here.neighbours[static_cast<std::size_t>(a)] == ghost.previousNode)
        a = (a + 1) % count;
    const int chosen = here.neighbours[static_cast<std::size_t>(a)];
    // The ghost's own record does not match here: its target is still the node it has just
    // reached, which is not among that node's neighbours.
    const bool taken = std::any_of(ghosts.begin(), ghosts.end(),
                                   [&](const GhostRecord& g) { return g.targetNode == chosen; });
    // With only two neighbours the other one is normally the way back, so a shared target is
    // accepted instead.
    if (taken && count > 2)
        a = (a + 1) % count;
    ghost.previousNode = node;
    ghost.targetNode = here.neighbours[static_cast<std::size_t>(a)];
    return ghost.targetNode;
}

void GhostsController::onFixedUpdate(Timestep step) {
    const glm::vec3 player = scene->get<TransformComponent>(requireEntity(*scene, "player")).worldPosition;
    const Entity playerEntity = scene->findEntity("player");
    for (GhostRecord& ghost : ghosts) {
        RigidBodyComponent* body = scene->tryGet<RigidBodyComponent>(ghost.entity);
        PhysicsActor* actor = body ? body->actor.get() : nullptr;
        switch (ghost.state) {
        case GhostState::Dead:
            if (actor && actor->isDynamic())
                actor->setGlobalPose(ghost.spawnPosition);
            faceDirection(ghost, glm::pi<float>());
            ghost.state = GhostState::Waiting;
            // The timer is shared, so a death also delays ghosts already waiting: the next release
            // comes a full interval after the latest one.
            spawnTimer = 0.0f;
            break;
        case GhostState::Spawning:
            // Two units along z lead from the spawn row at z = -2 to z = 0, the line between
            // waypoints 3 and 4.
            if (actor && actor->isKinematic())
                actor->setKinematicTarget(ghost.spawnPosition + glm::vec3(0, 0, 2));
            ghost.state = GhostState::Active;
            EngineContext::get().audio->playSoundAt(GhostReleaseSound,
                                                    ghost.spawnPosition + glm::vec3(0, 0, 2));
            // An even chance of left or right. The opposite waypoint is entered as the previous
            // one, as if the ghost had walked the whole corridor, so its first random draw steps
            // past it.
            if (randomInt(1) == 0) {
                ghost.targetNode = 4;
                ghost.previousNode = 3;
            } else {
                ghost.targetNode = 3;
                ghost.previousNode = 4;
            }
            break;
        case GhostState::Active: {
            if (!actor)
                break;
            const glm::vec3 position = actor->getGlobalPosition();
            const glm::vec3 target = waypoints[static_cast<std::size_t>(ghost.targetNode)].position;
            if (glm::length(target - position) < ArrivalDistance) {
                const int node = ghost.targetNode;
                const glm::vec3 from = waypoints[static_cast<std::size_t>(node)].position;
                const std::unordered_set<Entity> ignore = {ghost.entity, playerEntity};
                // Sight is tested from the waypoint, the same point chooseNextNode measures its
                // angles from. The ghost and the player are ignored, so a hit means that something
                // else stands between them.
                const RaycastResult sight =
                    scene->physicsScene->raycast(from, player - from, glm::length(player - from), ignore);
                chooseNextNode(ghost, node, player, !sight.hit);
            }
            // Reads the target again after the choice above, so a ghost that has arrived sets off
            // for its new waypoint in the same step.
            const glm::vec3 d =
                glm::normalize(waypoints[static_cast<std::size_t>(ghost.targetNode)].position - position);
            if (actor->isKinematic())
                actor->setKinematicTarget(position + d * step.seconds * GhostSpeed);
            // Moving along -z gives yaw 0, moving along +x gives minus a quarter turn.
            faceDirection(ghost, std::atan2(d.x, d.z) - glm::pi<float>());
            break;
        }
        // Nothing to do here: onUpdate ends the wait.
        case GhostState::Waiting:
            break;
        }
    }
}

} // namespace Game
