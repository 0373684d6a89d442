#include "engine/renderer/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace OrbEngine {

namespace {

constexpr float Grid = 0.05f;

// The largest multiple of the grid at or below `scale` (a hair of rounding allowed).
float onGrid(float scale) {
    return std::floor(scale / Grid + 1e-3f) * Grid;
}

} // namespace

DynamicResolution::DynamicResolution(const DynamicResolutionSettings& settings, float startScale)
    : config(settings), current(std::clamp(startScale, settings.smallestScale, settings.largestScale)) {}

float DynamicResolution::frameEnded(double seconds, float frameMilliseconds) {
    if (intervalStart < 0.0)
        intervalStart = seconds;
    if (frameMilliseconds > 0.0f && std::isfinite(frameMilliseconds))
        frames.push_back(frameMilliseconds);
    if (seconds - intervalStart < config.intervalSeconds || frames.size() < 3)
        return current;
    intervalStart = seconds;
    const auto middle = frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2);
    std::nth_element(frames.begin(), middle, frames.end());
    const float median = *middle;
    frames.clear();

    // A frame's cost grows with its pixels, the square of the scale.
    const float target = config.targetFrameMilliseconds;
    float next = current;
    if (median > target * config.slowerThanTarget) {
        next = current * std::sqrt(target / median);
        next = onGrid(std::max(next, current - config.largestStep));
        fastIntervals = 0;
    } else if (median < target * config.fasterThanTarget && ++fastIntervals >= 2) {
        // Up after two fast intervals in a row, and only as far as the frames then stay clearly
        // under the target: a slow frame costs more than a lower scale saves.
        next = current * std::sqrt(target * 0.9f / median);
        next = std::max(current, onGrid(std::min(next, current + config.largestStep)));
        fastIntervals = 0;
    } else if (median >= target * config.fasterThanTarget) {
        fastIntervals = 0;
    }
    current = std::clamp(next, config.smallestScale, config.largestScale);
    return current;
}

} // namespace OrbEngine
