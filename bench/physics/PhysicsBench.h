// The two halves of the physics benchmark: the same world stepped through the engine and with
// Bullet directly. Each returns the time of every measured fixed step in microseconds.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace OrbBench {

struct RunSummary {
    glm::vec3 characterEnd{0.0f};
    bool grounded = false;
    int touchingPairs = 0;
};

std::vector<double> runLayer(int warmup, int measured, RunSummary& summary);
std::vector<double> runRawBullet(int warmup, int measured, RunSummary& summary);

} // namespace OrbBench
