// Animation benchmarks: one frame of animation update plus bone matrices for 100 components of
// a 9-bone model, and importing the game's model file. Ends with "metric" lines (medians).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/assets/MeshVertices.h"
#include "engine/app/EngineContext.h"
#include "engine/platform/Window.h"
#include "engine/scene/MeshRendererComponents.h"
#include "tests/support/ModelFixture.h"

using namespace OrbEngine;

namespace {

// Times two pieces of animation work with Google Benchmark and prints their medians as extra
// lines. Both benchmarks call window() first, whose function-local static opens a single window
// for them to share, and the update benchmark also takes a fixture mesh that is built, written to
// disk and loaded on first use. The reporter gathers medians while the benchmarks run, and main
// reads them once they have finished.
OrbEngine::Window& window() {
    static OrbEngine::Window w(WindowProps{"bench", "", 64, 64, 60, false, false}, [](Event&) {});
    return w;
}

// A chain of nine bones swinging through a 2 s clip.
MeshVertices& nineBoneModel() {
    static MeshVertices* mesh = [] {
        OrbTest::FixtureModel model;
        OrbTest::FixtureMesh body;
        for (int b = 0; b < 9; ++b) {
            const float y = static_cast<float>(b);
            // Each bone owns one triangle at full weight. Bone 2 gets vertices 6, 7 and 8, at
            // heights 2, 2 and 3.
            body.positions.insert(body.positions.end(), {{0, y, 0}, {1, y, 0}, {0, y + 1, 0}});
            body.bones.push_back(
                {"Bone" + std::to_string(b), {{3u * b, 1.0f}, {3u * b + 1, 1.0f}, {3u * b + 2, 1.0f}}});
        }
        model.meshes = {body};
        model.nodes.push_back({"Body", -1, {0}, {}});
        OrbTest::FixtureClip clip{"swing", 2.0, 1.0, {}};
        for (int b = 0; b < 9; ++b) {
            // Body is node 0, so bone b is node b + 1 and its parent, bone b - 1, has index b.
            // Bone 0 has no parent.
            model.nodes.push_back(
                {"Bone" + std::to_string(b), b == 0 ? -1 : b, {}, {0, b == 0 ? 0.0f : 1.0f, 0}});
            OrbTest::FixtureClip::Channel channel{"Bone" + std::to_string(b), {}, {}};
            // Nine keys 0.25 s apart reach exactly 2.0 s, the length of the clip.
            for (int k = 0; k <= 8; ++k) {
                const double t = 0.25 * k;
                // Position keys repeat the node's own offset, so only the rotation moves the
                // chain.
                channel.positions.push_back({t, {0, b == 0 ? 0.0f : 1.0f, 0}});
                channel.rotations.push_back(
                    {t,
                     glm::angleAxis(0.2f * std::sin(static_cast<float>(t) * 3.1f + b), glm::vec3(0, 0, 1))});
            }
            clip.channels.push_back(channel);
        }
        model.clips = {clip};
        // Model names are relative to assets/game/; keep the fixture out of the source tree.
        std::filesystem::create_directories("build-bench/fixtures");
        OrbTest::writeModel(model, "build-bench/fixtures/nine_bones.assbin");
        // The leading ../../ cancels assets/game/, so the written and the loaded path meet only if
        // the program runs from the directory that holds assets/.
        return EngineContext::get().resourceManager->get<MeshVertices>(
            "../../build-bench/fixtures/nine_bones.assbin");
    }();
    return *mesh;
}

void BM_Update100Components(benchmark::State& state) {
    window();
    MeshVertices& mesh = nineBoneModel();
    std::vector<AnimatedMeshRendererComponent> components(100);
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto& c = components[i];
        c.mesh = &mesh;
        c.animation = &mesh.animations.begin()->second;
        c.isPlaying = true;
        // Start times from 0 to 0.99 s make the components sample different parts of the clip.
        c.animationTime = static_cast<float>(i) / 100.0f;
    }
    // One iteration updates all 100 components; main divides by that number.
    for (auto _ : state)
        for (auto& c : components)
            updateAnimation(c, 1.0f / 60.0f);
    state.counters["bones"] = static_cast<double>(mesh.boneOffsets.size());
}
BENCHMARK(BM_Update100Components)->Unit(benchmark::kMicrosecond);

void BM_ImportGameModel(benchmark::State& state) {
    window();
    for (auto _ : state) {
        auto mesh = importModel("models.fbx");
        benchmark::DoNotOptimize(mesh.get());
    }
}
// A fixed count stops the library from repeating the import to fill its minimum time, so a median
// has to come from repetitions.
BENCHMARK(BM_ImportGameModel)->Unit(benchmark::kMillisecond)->Iterations(1);

class MetricReporter : public benchmark::ConsoleReporter {
public:
    // Without colour: escape codes would run into the first metric line.
    MetricReporter() : ConsoleReporter(OO_Tabular) {}
    // The library adds a median aggregate only for repeated benchmarks; without repetitions the
    // map stays empty and main prints no metric lines. Times are in the unit each benchmark
    // registered.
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
    benchmark::Initialize(&argc, argv);
    MetricReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // 250 us per iteration prints as 2.500 us per component, so the divisor must follow the
    // component count.
    if (auto it = reporter.medians.find("BM_Update100Components"); it != reporter.medians.end())
        std::printf("metric animation.update_us %.3f us\n", it->second / 100.0);
    if (auto it = reporter.medians.find("BM_ImportGameModel"); it != reporter.medians.end())
        std::printf("metric animation.import_models_fbx_ms %.1f ms\n", it->second);
    return 0;
}
