// The automatic render scale: from the frame times it is given, it chooses the share of the
// window's width and height the 3D passes draw, to hold a target frame time. It changes the scale
// at most once per interval, from the median frame of that interval, and only when that median
// leaves a band around the target; a step is sized from how a frame's cost follows the number of
// pixels (the square of the scale) and kept on a grid of 0.05, and a step up is taken only when
// the frames it predicts stay under the target, so the scale settles instead of pumping. Plain
// logic: no GL, no clock of its own. Holds only its settings and the current interval's times.
// A scale goes down after one slow interval and up after two fast ones in a row.
#pragma once

#include <cstdint>
#include <vector>

namespace OrbEngine {

struct DynamicResolutionSettings {
    float targetFrameMilliseconds = 50.0f;
    float smallestScale = 0.5f;
    float largestScale = 1.0f;
    double intervalSeconds = 1.0;   // at most one change per interval
    float slowerThanTarget = 1.05f; // a median above target times this lowers the scale
    float fasterThanTarget = 0.85f; // a median below target times this may raise it
    float largestStep = 0.15f;      // of the scale, per change
};

class DynamicResolution {
public:
    explicit DynamicResolution(const DynamicResolutionSettings& settings = {}, float startScale = 1.0f);

    // Records the frame that ended at `seconds` (any steady clock) and took `frameMilliseconds`;
    // returns the scale to draw the next frames at. Frames of 0 ms (a scene switch) are not counted.
    float frameEnded(double seconds, float frameMilliseconds);

    float scale() const { return current; }
    const DynamicResolutionSettings& settings() const { return config; }

private:
    DynamicResolutionSettings config;
    float current = 1.0f;
    double intervalStart = -1.0;
    int fastIntervals = 0;     // in a row
    std::vector<float> frames; // milliseconds of the current interval; cleared, not freed
};

} // namespace OrbEngine
