// The maze level: the game's waypoint graph and the geometry built around it.
//
// Every edge of the graph gets a straight corridor 4 units wide (2 to each side of the line between the two
// waypoints, and 2 beyond each end, so that crossings are open squares). The ground floor is at y = 0 and its
// waypoints at y = 1; the upper level's floor is at y = 7.5 and its waypoints at y = 8.5. Where an edge
// changes height a ramp runs exactly 1 unit below the straight line between its waypoints (from the centre of
// the lower crossing to the centre of the upper one). Everything that is not corridor is solid: 3 units high
// on the ground floor, 10.5 units (3 above the upper floor) south of z = -34, where the upper level and the
// ramps lie. The ghost house opens towards +z onto the corridor between waypoints 3 and 4; a plaza south of
// waypoint 9 holds the player's start point (0, 2, 10).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Mesh.h"

namespace AssetGen {

struct Waypoint {
    glm::vec3 position{0.0f};
    std::vector<int> neighbours;
};

// The game's 34 waypoints, in index order.
const std::vector<Waypoint>& waypoints();

// The five spawn points inside the ghost house; ghosts leave through spawn + (0, 0, 2).
const std::vector<glm::vec3>& ghostSpawnPoints();

inline constexpr glm::vec3 kPlayerStart{0.0f, 2.0f, 10.0f};
inline constexpr float kGroundFloorY = 0.0f;
inline constexpr float kUpperFloorY = 7.5f;
inline constexpr float kCorridorHalfWidth = 2.0f;
inline constexpr float kLowWallHeight = 3.0f;
inline constexpr float kHighWallHeight = 10.5f;

// One node of the level: its name, the name of its material and its mesh.
struct LevelPart {
    std::string nodeName;
    std::string materialName;
    Mesh mesh;
};

// LevelFloor, LevelWalls, LevelWallTops, LevelUpperFloor, LevelRamps, LevelHouse, in this order.
std::vector<LevelPart> buildLevel();

} // namespace AssetGen
