// A frame or fixed-step duration in seconds, passed by value to scene and script updates.
#pragma once

namespace OrbEngine {

struct Timestep {
    float seconds = 0.0f;

    // A step of `s` seconds.
    constexpr Timestep(float s = 0.0f) : seconds(s) {}
    // The step in seconds.
    constexpr operator float() const { return seconds; }
    // The step in milliseconds.
    constexpr float getMilliseconds() const { return seconds * 1000.0f; }
};

} // namespace OrbEngine
