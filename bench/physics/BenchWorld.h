// The game-like physics world both halves of the benchmark build: a maze floor and walls as one
// triangle mesh, coins as static trigger spheres along the waypoint corridors, kinematic hull
// ghosts walking the corridors, CCD projectiles and one walking character.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace OrbBench {

inline constexpr float Step = 1.0f / 60.0f;
inline constexpr int GhostCount = 5;
inline constexpr int ProjectileCount = 6;
inline constexpr float GhostSpeed = 6.0f;     // m/s
inline constexpr float CharacterSpeed = 7.0f; // m/s
inline constexpr float ShotForce = 8000.0f;   // N for one step
inline constexpr int RelaunchEvery = 25;      // steps between two shots (each shot lives 150 steps)

struct Waypoint {
    glm::vec3 position;
    std::vector<int> neighbours;
};

inline std::vector<Waypoint> waypoints() {
    return {{{0, 1, -17}, {1, 2, 21}},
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
            {{31.5f, 8.5f, -66}, {27, 29}}};
}

// One coin per waypoint and one every 1.5 m along each corridor: 622 in all.
inline std::vector<glm::vec3> coinPositions() {
    const std::vector<Waypoint> points = waypoints();
    std::vector<glm::vec3> coins;
    std::vector<std::pair<int, int>> done;
    for (int w = 0; w < static_cast<int>(points.size()); ++w) {
        coins.push_back(points[w].position - glm::vec3(0, 0.5f, 0));
        for (int u : points[w].neighbours) {
            const std::pair<int, int> corridor{std::min(w, u), std::max(w, u)};
            bool seen = false;
            for (const auto& d : done)
                seen = seen || d == corridor;
            if (seen)
                continue;
            done.push_back(corridor);
            const glm::vec3 a = points[w].position, b = points[u].position;
            const int k = static_cast<int>(std::round(glm::length(b - a) / 1.5f));
            for (int j = 1; j < k; ++j)
                coins.push_back(a + (b - a) * (static_cast<float>(j) / k) - glm::vec3(0, 0.5f, 0));
        }
    }
    return coins;
}

struct TriangleSoup {
    std::vector<glm::vec3> points;
    std::vector<uint32_t> indices;

    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const auto base = static_cast<uint32_t>(points.size());
        points.insert(points.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    void box(glm::vec3 lo, glm::vec3 hi) {
        quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
        quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z});
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z});
        quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
        quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z});
        quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z});
    }
};

// A floor grid of 2 m cells (4800 triangles) and wall blocks between the corridors.
inline TriangleSoup maze() {
    TriangleSoup soup;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 60; ++j) {
            const float x = -40.0f + 2.0f * i, z = -70.0f + 2.0f * j;
            soup.quad({x, 0, z}, {x + 2, 0, z}, {x + 2, 0, z + 2}, {x, 0, z + 2});
        }
    const float blocks[][4] = {{-6, -14, 6, -3},   {-6, 3, 6, 9},      {12, 3, 14, 29},   {-14, 3, -12, 29},
                               {3, 15, 14, 29},    {-14, 15, -3, 29},  {20, -29, 28, -3}, {-28, -29, -20, -3},
                               {20, 3, 28, 29},    {-28, 3, -20, 29},  {3, -29, 14, -20}, {-14, -29, -3, -20},
                               {20, 35, 28, 43},   {-28, 35, -20, 43}, {3, 35, 14, 43},   {-14, 35, -3, 43},
                               {-40, -70, 40, -69}};
    for (const auto& b : blocks)
        soup.box({b[0], 0, b[1]}, {b[2], 3, b[3]});
    return soup;
}

// Points of a ghost-like blob (1.2 m wide, 1.6 m tall) for a convex hull.
inline std::vector<glm::vec3> ghostPoints() {
    std::vector<glm::vec3> points;
    const int n = 96;
    for (int i = 0; i < n; ++i) {
        const float y = 1.0f - 2.0f * (i + 0.5f) / n;
        const float r = std::sqrt(1.0f - y * y);
        const float phi = 2.39996323f * i;
        points.emplace_back(0.6f * r * std::cos(phi), 0.8f * y, 0.6f * r * std::sin(phi));
    }
    return points;
}

// A deterministic walker over the waypoint graph for one ghost.
struct GhostPath {
    int previous;
    int target;
    glm::vec3 position;

    // Advances by one step and returns the new position.
    glm::vec3 advance(const std::vector<Waypoint>& points) {
        if (glm::length(points[target].position - position) < 0.4f) {
            const std::vector<int>& next = points[target].neighbours;
            int choice = next[(previous + target) % next.size()];
            if (choice == previous)
                choice = next[(previous + target + 1) % next.size()];
            previous = target;
            target = choice;
        }
        position += glm::normalize(points[target].position - position) * (GhostSpeed * Step);
        return position;
    }
};

inline GhostPath ghostStart(int i) {
    return GhostPath{3, 4, glm::vec3(-4.0f + 2.0f * i, 1.0f, 0.0f)};
}

// Shots leave from around the character, aimed along the corridor with a little spread.
inline glm::vec3 shotDirection(int shot) {
    const float angle = 0.35f * static_cast<float>(shot % 7) - 1.0f;
    return glm::normalize(glm::vec3(std::cos(angle), 0.25f, std::sin(angle)));
}

// The character walks between waypoints 0 and 1 and back.
inline glm::vec3 characterMove(int step) {
    const int leg = (step / 70) % 2;
    return glm::vec3(leg == 0 ? CharacterSpeed * Step : -CharacterSpeed * Step, 0.0f, 0.0f);
}

} // namespace OrbBench
