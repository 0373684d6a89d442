// Physics benchmark: the median time of one fixed step of a game-like world, through the
// engine's physics layer and with Bullet directly, measured alternately in the same process.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/app/EngineContext.h"
#include "bench/physics/PhysicsBench.h"

namespace {
// Takes its own copy because nth_element reorders the samples. For an even count it returns the
// upper of the two middle values: of 1, 2, 3 and 4 it picks index 2, which is 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}
} // namespace

int main() {
    // Builds the lazily created context here, so its construction cannot fall into the first
    // round.
    OrbEngine::EngineContext::get();
    constexpr int Rounds = 5;
    constexpr int Warmup = 120;
    constexpr int Measured = 1200;
    std::vector<double> layer, raw;
    for (int round = 0; round < Rounds; ++round) {
        OrbBench::RunSummary layerSummary, rawSummary;
        // Both variants run in each round, so a slow drift in machine speed reaches both.
        const std::vector<double> l = OrbBench::runLayer(Warmup, Measured, layerSummary);
        const std::vector<double> r = OrbBench::runRawBullet(Warmup, Measured, rawSummary);
        std::printf(
            "round %d: layer %.1f us, bullet %.1f us (character ends at %.2f %.2f %.2f, grounded %d)\n",
            round + 1, median(l), median(r), layerSummary.characterEnd.x, layerSummary.characterEnd.y,
            layerSummary.characterEnd.z, layerSummary.grounded ? 1 : 0);
        layer.insert(layer.end(), l.begin(), l.end());
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // Medians of the samples pooled from all rounds, not medians of the round medians.
    const double layerMedian = median(layer);
    const double rawMedian = median(raw);
    std::printf("world: 622 trigger coins, a 5004-triangle maze, 5 kinematic hull ghosts, 6 CCD projectiles, "
                "1 character; %d steps per variant\n",
                Rounds * Measured);
    std::printf("metric physics.step_us %.1f us\n", layerMedian);
    std::printf("metric physics.bullet_step_us %.1f us\n", rawMedian);
    // Above 1 means the layer is slower; a zero divisor, as from an empty sample list, prints 0.
    std::printf("metric physics.layer_vs_bullet %.2f x\n", rawMedian > 0.0 ? layerMedian / rawMedian : 0.0);
    return 0;
}
