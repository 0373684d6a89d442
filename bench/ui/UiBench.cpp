// UI micro-benchmarks on a real GL context (Xvfb): the CPU side of a UI frame — canvas update,
// batching and the draw step's uploads and draw calls — for 5,000 rectangles and 200 texts of
// 20 characters on one z-index, and the re-layout of 200 texts after a resize. The GPU's own
// work is finished outside the timed part. Prints Google Benchmark's table, then one "metric"
// line per figure (medians of the repetitions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <epoxy/gl.h>

#include "engine/app/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/Window.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiCanvasComponent.h"

using namespace OrbEngine;

namespace {

constexpr uint32_t Width = 1280, Height = 720;

Window& window() {
    static std::unique_ptr<Window> instance = [] {
        WindowProps props;
        props.width = Width;
        props.height = Height;
        props.title = "orb-bench-ui";
        props.vSync = false;
        return std::make_unique<Window>(props, [](Event&) {});
    }();
    return *instance;
}

Renderer& renderer() {
    window();
    static Renderer instance(Width, Height);
    return instance;
}

void addTexts(UiCanvasComponent& canvas) {
    Font* font = EngineContext::get().resourceManager->get<Font>("SpaceMono-Bold.ttf");
    for (int i = 0; i < 200; ++i) {
        UiText& text = canvas.createText("text" + std::to_string(i));
        text.font = font;
        text.text = "Score 0123456789 abc"; // 20 characters
        text.size = {2.5f * 0.01f, LengthUnit::ViewportHeight};
        text.left = {static_cast<float>(i % 4) * 0.25f, LengthUnit::ViewportWidth};
        text.top = {static_cast<float>(i / 4) * 0.02f, LengthUnit::ViewportHeight};
        text.color = glm::vec4(1.0f);
    }
}

// 5,000 small rectangles on a grid and 200 texts, all on z-index 0.
UiCanvasComponent& fullCanvas() {
    static UiCanvasComponent canvas = [] {
        UiCanvasComponent c;
        for (int i = 0; i < 5000; ++i) {
            UiRect& rect = c.createRect("rect" + std::to_string(i));
            rect.width = rect.height = {10.0f, LengthUnit::Pixels};
            rect.left = {static_cast<float>(i % 100) * 12.0f, LengthUnit::Pixels};
            rect.top = {static_cast<float>(i / 100) * 12.0f, LengthUnit::Pixels};
            rect.fillColor = glm::vec4(0.2f, 0.4f, 0.8f, 1.0f);
            rect.lineColor = glm::vec4(1.0f);
            rect.lineWidth = static_cast<float>(i % 3);
        }
        addTexts(c);
        return c;
    }();
    return canvas;
}

// What endScene does for the UI, with the canvas update the scene runs before it.
void uiFrame(UiCanvasComponent& canvas, uint32_t width, uint32_t height) {
    Renderer& r = renderer();
    canvas.update(width, height);
    r.submitCanvas(canvas);
    r.ui.execute(r.frame.ui);
}

void finishGpu(benchmark::State& state) {
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
}

void BM_UiFrame(benchmark::State& state) {
    UiCanvasComponent& canvas = fullCanvas();
    uiFrame(canvas, Width, Height);
    glFinish();
    for (auto _ : state) {
        uiFrame(canvas, Width, Height);
        finishGpu(state);
    }
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

void BM_UiSubmit(benchmark::State& state) {
    UiCanvasComponent& canvas = fullCanvas();
    Renderer& r = renderer();
    uiFrame(canvas, Width, Height);
    glFinish();
    for (auto _ : state) {
        r.submitCanvas(canvas);
        state.PauseTiming();
        r.ui.execute(r.frame.ui);
        glFinish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UiSubmit)->Unit(benchmark::kMicrosecond);

// The draw step alone: uploads and draw calls (on llvmpipe a draw call also shades and bins
// its vertices on the calling thread).
void BM_UiDraw(benchmark::State& state) {
    UiCanvasComponent& canvas = fullCanvas();
    Renderer& r = renderer();
    uiFrame(canvas, Width, Height);
    glFinish();
    for (auto _ : state) {
        state.PauseTiming();
        r.submitCanvas(canvas);
        state.ResumeTiming();
        r.ui.execute(r.frame.ui);
        finishGpu(state);
    }
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMicrosecond);

// Every iteration is the frame after a resize: all 5,200 elements re-laid out and drawn.
void BM_UiResizeFrame(benchmark::State& state) {
    UiCanvasComponent& canvas = fullCanvas();
    uint32_t width = Width;
    for (auto _ : state) {
        width = width == Width ? Width - 1 : Width;
        uiFrame(canvas, width, Height);
        finishGpu(state);
    }
}
BENCHMARK(BM_UiResizeFrame)->Unit(benchmark::kMicrosecond);

void BM_RelayoutTexts(benchmark::State& state) {
    UiCanvasComponent canvas;
    addTexts(canvas);
    uint32_t height = Height;
    for (auto _ : state) {
        height = height == Height ? Height / 2 : Height;
        canvas.update(Width, height);
    }
}
BENCHMARK(BM_RelayoutTexts)->Unit(benchmark::kMicrosecond);

// Collects the medians and prints them as metric lines after the table.
class MetricReporter : public benchmark::ConsoleReporter {
public:
    // Without colour: escape codes would run into the first metric line.
    MetricReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    OrbEngine::EngineContext::get();
    Log::init();
    benchmark::Initialize(&argc, argv);
    renderer(); // the GL context, before fonts create their atlases
    MetricReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto metric = [&](const char* name, const char* bench) {
        if (auto it = reporter.medians.find(bench); it != reporter.medians.end())
            std::printf("metric %s %.1f us\n", name, it->second);
    };
    metric("ui.submit_us", "BM_UiSubmit");
    metric("ui.draw_us", "BM_UiDraw");
    metric("ui.resize_frame_us", "BM_UiResizeFrame");
    metric("ui.relayout_200_texts_us", "BM_RelayoutTexts");
    metric("ui.frame_us", "BM_UiFrame");
    return 0;
}
