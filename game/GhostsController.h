// The level's opponents and pick-ups. On creation it lays out the corridor graph of 34
// waypoints, puts coins on every waypoint and along every corridor, and builds five ghosts in
// the ghost house. It releases the waiting ghosts one by one, 3 seconds apart, and moves each
// active ghost along the graph at 6 units per second: towards the player when the player is in
// sight from a waypoint, at random otherwise. Projectiles kill ghosts (five hits), which go back
// to the house and wait their turn again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/NativeScript.h"

namespace Game {

struct Waypoint {
    glm::vec3 position{0.0f};
    std::vector<int> neighbours; // waypoints a ghost may head for next from here
};

enum class GhostState : int32_t { Dead = 0, Waiting = 1, Spawning = 2, Active = 3 };

struct GhostRecord {
    glm::vec3 spawnPosition{0.0f};
    GhostState state = GhostState::Waiting;
    int targetNode = -1;
    int previousNode = -1;
    int health = 5; // projectile hits left
    OrbEngine::Entity entity = OrbEngine::NullEntity;
};

class GhostsController : public OrbEngine::NativeScript {
public:
    void onCreate() override;
    void onUpdate(OrbEngine::Timestep ts) override;
    void onFixedUpdate(OrbEngine::Timestep step) override;

    // The graph of the level: positions in world units and neighbour lists.
    static std::vector<Waypoint> levelWaypoints();
    // Where coins go: every waypoint, then the points 1.5 units apart along each corridor once.
    static std::vector<glm::vec3> coinPoints(const std::vector<Waypoint>& waypoints);

    // Chooses the waypoint a ghost heads for after reaching `node`: the neighbour whose corridor
    // points at the player within 10 degrees when the player is in sight, else a random one that
    // is not the way back (and, with more than two neighbours, not another ghost's target).
    int chooseNextNode(GhostRecord& ghost, int node, const glm::vec3& player, bool playerInSight);

    std::vector<Waypoint> waypoints;
    std::array<GhostRecord, 5> ghosts{};
    uint32_t totalCoins = 0;
    float spawnTimer = 0.0f; // seconds the next waiting ghost has waited

private:
    OrbEngine::Entity ghostModel(const GhostRecord& ghost) const;
    void faceDirection(const GhostRecord& ghost, float yaw);
};

// A uniformly distributed integer from 0 to n inclusive, from the engine context's random stream.
int randomInt(int n);

} // namespace Game
