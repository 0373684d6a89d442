#include "engine/renderer/DynamicResolution.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace OrbEngine;

namespace {

// A machine whose frame costs a fixed part plus a part that grows with the pixels drawn.
struct Machine {
    float fixedMs = 0.0f;
    float fullScaleMs = 0.0f; // the pixels' part at a scale of 1
    float noise = 0.0f;       // each frame up to this share longer or shorter, at random
    float frame(float scale) const { return fixedMs + fullScaleMs * scale * scale; }
};

struct Played {
    std::vector<std::pair<double, float>> changes; // when, to what
    float finalScale = 0.0f;
    float finalFrameMs = 0.0f;
};

// Plays `seconds` of frames on `machine`, each frame taking what the machine says at the scale
// in use.
Played play(const Machine& machine, float startScale, double seconds,
            const DynamicResolutionSettings& settings = {}) {
    DynamicResolution automatic(settings, startScale);
    Played run;
    double now = 0.0;
    float scale = automatic.scale();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> jitter(-machine.noise, machine.noise);
    while (now < seconds) {
        const float ms = machine.frame(scale) * (1.0f + jitter(random));
        now += ms / 1000.0;
        const float next = automatic.frameEnded(now, ms);
        if (next != scale)
            run.changes.push_back({now, next});
        scale = next;
    }
    run.finalScale = scale;
    run.finalFrameMs = machine.frame(scale);
    return run;
}

} // namespace

// Slow frames lower the scale and fast ones raise it, to the frame time asked for; a change
// comes at most once a second, and the scale then stays (it does not pump up and down).
TEST(DynamicResolution, HoldsTheTargetFrameTimeAndSettles) {
    struct Row {
        const char* name;
        Machine machine;
        float start;
        float lowest, highest; // where the scale must settle
    };
    const Row rows[] = {
        {"slow: lowers", {10.0f, 100.0f}, 1.0f, 0.55f, 0.65f}, // 50 ms at 0.63
        {"a little slow", {20.0f, 40.0f}, 1.0f, 0.80f, 0.90f}, // 50 ms at 0.87
        {"fast: raises", {5.0f, 20.0f}, 0.5f, 1.0f, 1.0f},     // 25 ms at 1
        {"far too slow", {120.0f, 200.0f}, 1.0f, 0.5f, 0.5f},  // never reaches 50 ms
        {"cannot tell (CPU bound)", {48.0f, 0.0f}, 0.75f, 0.75f, 0.75f},
        {"noisy", {10.0f, 100.0f, 0.15f}, 1.0f, 0.55f, 0.65f},
        {"noisy, raises", {10.0f, 45.0f, 0.15f}, 0.5f, 0.85f, 0.95f},     // 50 ms at 0.94
        {"noisy, near a step", {5.0f, 70.0f, 0.15f}, 0.5f, 0.70f, 0.80f}, // 50 ms at 0.80
    };
    for (const Row& row : rows) {
        const Played run = play(row.machine, row.start, 30.0);
        EXPECT_GE(run.finalScale, row.lowest - 1e-4f) << row.name;
        EXPECT_LE(run.finalScale, row.highest + 1e-4f) << row.name;
        for (std::size_t i = 1; i < run.changes.size(); ++i)
            EXPECT_GE(run.changes[i].first - run.changes[i - 1].first, 0.999) << row.name;
        if (!run.changes.empty()) {
            EXPECT_GE(run.changes.front().first, 0.999) << row.name << ": nothing before a second's frames";
            EXPECT_LT(run.changes.back().first, 12.0) << row.name << ": settled, not pumping";
        }
        for (const auto& [when, scale] : run.changes)
            EXPECT_NEAR(std::round(scale / 0.05f) * 0.05f, scale, 1e-4f)
                << row.name << " steps on a grid of 0.05";
        if (row.lowest > 0.5f && row.highest < 1.0f) {
            EXPECT_LE(run.finalFrameMs, 50.0f * 1.05f) << row.name;
        }
    }
}

TEST(DynamicResolution, FramesOfNoTimeAndStepSizes) {
    DynamicResolution automatic({.targetFrameMilliseconds = 50.0f}, 1.0f);
    // A scene switch reports 0 ms: not a frame to judge by.
    for (int i = 0; i < 100; ++i)
        automatic.frameEnded(i * 0.05, 0.0f);
    EXPECT_EQ(automatic.scale(), 1.0f);
    // Very slow frames: the first step is no larger than the largest, 0.15.
    double now = 10.0;
    while (automatic.scale() == 1.0f && now < 20.0)
        automatic.frameEnded(now += 0.5, 500.0f);
    EXPECT_NEAR(automatic.scale(), 0.85f, 1e-4f);
}
