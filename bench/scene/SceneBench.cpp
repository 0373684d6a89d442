// Scene micro-benchmarks. Prints Google Benchmark's table, then one "metric" line per figure
// (medians of the repetitions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/app/EngineContext.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"

using namespace OrbEngine;

namespace {

// 10,000 entities: 1,000 roots, each with 3 children, each child with 2 grandchildren.
std::unique_ptr<Scene> buildHierarchy(std::vector<Entity>& all) {
    auto scene = std::make_unique<Scene>(1280, 720);
    for (int r = 0; r < 1000; ++r) {
        const Entity root = scene->createEntity();
        scene->createComponent(root, TransformDesc{{float(r), 0, 0}, {0, 0.1f, 0}, {1, 1, 1}});
        // Entities are stored depth first, ten per root: index 0 is a root, 1 its first child, 2
        // and 3 that child's children, 4 the second child.
        all.push_back(root);
        for (int c = 0; c < 3; ++c) {
            const Entity child = scene->createEntity(root);
            scene->createComponent(child, TransformDesc{{0, float(c), 0}, {0.2f, 0, 0}, {1, 1, 1}});
            all.push_back(child);
            for (int g = 0; g < 2; ++g) {
                const Entity grandchild = scene->createEntity(child);
                scene->createComponent(grandchild, TransformDesc{{0, 0, float(g)}, {0, 0, 0.3f}, {2, 2, 2}});
                all.push_back(grandchild);
            }
        }
    }
    // Brings the new transforms up to date before any timing, so BM_HierarchyClean times passes
    // over a hierarchy that nothing has changed since.
    scene->updateTransforms();
    return scene;
}

void BM_HierarchyClean(benchmark::State& state) {
    std::vector<Entity> all;
    auto scene = buildHierarchy(all);
    for (auto _ : state)
        scene->updateTransforms();
}
BENCHMARK(BM_HierarchyClean)->Unit(benchmark::kMillisecond);

void BM_HierarchyAllDirty(benchmark::State& state) {
    std::vector<Entity> all;
    auto scene = buildHierarchy(all);
    auto& transforms = scene->view<TransformComponent>();
    for (auto _ : state) {
        // Marking 10,000 transforms is kept out of the measurement; without the pause the figure
        // would include this loop as well as the update.
        state.PauseTiming();
        for (TransformComponent& t : transforms)
            t.localDirty = true;
        state.ResumeTiming();
        scene->updateTransforms();
    }
}
BENCHMARK(BM_HierarchyAllDirty)->Unit(benchmark::kMillisecond);

void BM_GetTransform(benchmark::State& state) {
    std::vector<Entity> all;
    auto scene = buildHierarchy(all);
    std::size_t i = 0;
    for (auto _ : state) {
        TransformComponent& t = scene->get<TransformComponent>(all[i]);
        // Keeps the compiler from dropping the lookup, whose result is otherwise unused.
        benchmark::DoNotOptimize(&t);
        // Strides through the entities out of storage order: 0, 7919, 5838 and so on. 7919 shares
        // no factor with 10,000, so each entity is visited once before the sequence repeats.
        i = (i + 7919) % all.size();
    }
}
BENCHMARK(BM_GetTransform)->Unit(benchmark::kNanosecond);

// Overrides nothing, so BM_Scripts1000 measures the cost of running scripts rather than work done
// inside them.
class EmptyScript : public NativeScript {};

void BM_Scripts1000(benchmark::State& state) {
    // The name must match the one given to ScriptDesc below, and is registered before any
    // component refers to it.
    EngineContext::get().scriptRegistry->registerScript<EmptyScript>("benchEmpty");
    Scene scene(1280, 720);
    for (int i = 0; i < 1000; ++i) {
        const Entity e = scene.createEntity();
        scene.createComponent(e, TransformDesc{});
        scene.createComponent(e, ScriptDesc{"benchEmpty"});
    }
    scene.updateTransforms();
    for (auto _ : state)
        scene.update(Timestep(0.0f)); // no fixed step: scripts, deferred actions, transforms
}
BENCHMARK(BM_Scripts1000)->Unit(benchmark::kMicrosecond);

// Collects the medians and prints them as metric lines after the table.
class MetricReporter : public benchmark::ConsoleReporter {
public:
    // Without colour: escape codes would run into the first metric line.
    MetricReporter() : ConsoleReporter(OO_Tabular) {}
    // Lets the console reporter print its table first, then keeps the medians under the bare
    // function name. Medians exist only when the benchmarks run with repetitions; a single run
    // leaves the map empty.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single repetitions have an empty aggregate name, so they are skipped along with the
            // mean and the other aggregates.
            if (run.aggregate_name != "median")
                continue;
            medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    OrbEngine::EngineContext::get();
    benchmark::Initialize(&argc, argv);
    MetricReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto metric = [&](const char* name, const char* bench, const char* unit) {
        // A benchmark without a median, for example one filtered out on the command line, prints
        // no line.
        if (auto it = reporter.medians.find(bench); it != reporter.medians.end())
            std::printf("metric %s %.3f %s\n", name, it->second, unit);
    };
    // The unit here is only a label: the stored time is already in the unit set at the benchmark's
    // registration, so the two must be changed together.
    metric("scene.hierarchy_clean_ms", "BM_HierarchyClean", "ms");
    metric("scene.hierarchy_dirty_ms", "BM_HierarchyAllDirty", "ms");
    metric("scene.get_ns", "BM_GetTransform", "ns");
    metric("scene.scripts_1000_us", "BM_Scripts1000", "us");
    return 0;
}
