// The frame profiler overlay (F4): a dark panel in the window's top-left corner showing the frame
// time and its median over the last second, the render scale in use (and whether it is the
// automatic one), the CPU time of the scene update and render, and one
// row per render pass with its GPU time, draws, instances and triangles, for whatever passes the
// renderer reports by name. It owns its canvas (drawn above every scene canvas) and, once shown,
// uses the font cache's "SpaceMono-Bold.ttf" (the engine's own font unless the game has one of
// that name, see fontPath). The text is laid out again only when it changes
// (at most twice a second) or the window size does; while hidden, nothing is recorded or laid out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/RenderCommand.h"
#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

class Font;

class ProfilerOverlay {
public:
    static constexpr const char* FontName = "SpaceMono-Bold.ttf"; // fontPath: the game's or the engine's
    static constexpr double RefreshSeconds = 0.5;                 // how often the numbers change
    static constexpr double MedianWindowSeconds = 1.0;
    static constexpr int32_t ZIndex = 1 << 30; // above the scenes' canvases

    // CPU times of one frame, milliseconds.
    struct CpuTimes {
        double update = 0.0; // scene update
        double render = 0.0; // scene render: submission and GL calls
    };

    // Loads the font the first time; without one it logs why and stays hidden (false).
    bool show();
    void hide();
    bool visible() const { return shown; }

    // One frame's numbers, at `now` (seconds of a steady clock, after the frame's buffer swap): the
    // frame time is the time since the previous call. Refreshes the text when it is due and lays
    // the canvas out for the window size.
    void record(const CpuTimes& cpu, const std::vector<PassStats>& passes, double now, uint32_t windowWidth,
                uint32_t windowHeight);

    // The text shown, one entry per line.
    const std::vector<std::string>& lines() const { return text; }
    // CPU time of the overlay's last text refresh and layout, milliseconds (shown in the overlay
    // too); frames in between cost it only the median's bookkeeping.
    double ownMilliseconds() const { return ownTime; }

    UiCanvasComponent canvas;
    // The render scale in use, shown beside the frame time; the application sets it every frame.
    float renderScale = 1.0f;
    bool automaticScale = false;

private:
    void compose(const CpuTimes& cpu, const std::vector<PassStats>& passes);
    void layout(uint32_t windowWidth, uint32_t windowHeight);

    bool shown = false;
    Font* font = nullptr;
    bool fontMissingReported = false;

    double previousNow = -1.0; // no frame recorded since shown
    double nextRefresh = 0.0;
    double lastFrameMilliseconds = 0.0;
    double ownTime = 0.0;
    struct Sample {
        double at = 0.0; // seconds
        double milliseconds = 0.0;
    };
    std::vector<Sample> frames; // the last MedianWindowSeconds, oldest first
    std::vector<double> scratch;

    std::vector<std::string> text;
    uint32_t laidOutWidth = 0;
    uint32_t laidOutHeight = 0;
    std::size_t shownLines = 0; // text elements in the canvas
};

} // namespace OrbEngine
