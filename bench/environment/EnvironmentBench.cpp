// Deriving the game sky's environment maps: median over several derivations (a fresh cache
// key each time), with the per-step split. Ends with "metric" lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <epoxy/gl.h>

#include "engine/app/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/renderer/Environment.h"
#include "engine/renderer/Shader.h"

using namespace OrbEngine;

namespace {
// Measures createEnvironmentMaps from the call until the GPU has finished, and prints medians for
// the whole and for its steps. Each run hands the engine a local timings struct to fill, then
// files its fields into one list per step. In median, an even count averages the two middle values
// and an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}
} // namespace

int main(int argc, char** argv) {
    OrbEngine::EngineContext::get();
    // Text that is not a number parses as 0 and is raised to 1, so at least one run happens.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The window comes before the programs and glFinish because both need an OpenGL context.
    Window window(WindowProps{"bench", "", 64, 64, 60, false, false}, [](Event&) {});
    // Compile the programs first: program builds are not part of a derivation's cost.
    for (const char* name : {"sphereToCube", "prefilterMap", "irradianceMap"})
        EngineContext::get().resourceManager->get<ComputeShader>(name);

    std::vector<double> totals, loads, cubes, irradiance;
    // Eleven levels halve from 1024 px down to 1 px, since 1024 >> 10 is 1.
    std::vector<std::vector<double>> levels(11);
    for (int run = 0; run < runs; ++run) {
        // Extra slashes name the same file under a new cache key, so every run derives anew.
        const std::string key = "skies/" + std::string(static_cast<std::size_t>(run), '/') + "maze_sky.hdr";
        EnvironmentTimings timings;
        collectEnvironmentTimings(&timings);
        // Drains GPU work queued earlier so that it is not charged to this run.
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        // Run 2, for example, passes skies///maze_sky.hdr.
        createEnvironmentMaps(key);
        // OpenGL calls may return before the GPU is done; without this wait the clock would miss
        // part of the work.
        glFinish();
        totals.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // timings ends with this iteration, so its pointer is withdrawn first.
        collectEnvironmentTimings(nullptr);
        loads.push_back(timings.loadMilliseconds);
        cubes.push_back(timings.cubeMilliseconds);
        irradiance.push_back(timings.irradianceMilliseconds);
        for (std::size_t l = 0; l < timings.levelMilliseconds.size() && l < levels.size(); ++l)
            levels[l].push_back(timings.levelMilliseconds[l]);
    }
    std::printf("derivations: %d\n", runs);
    std::printf("  image load        %8.1f ms\n", median(loads));
    std::printf("  cube + mipmaps    %8.1f ms\n", median(cubes));
    for (std::size_t l = 0; l < levels.size(); ++l)
        std::printf("  prefilter level %2zu %7.1f ms (%d px)\n", l, median(levels[l]), 1024 >> l);
    std::printf("  irradiance        %8.1f ms\n", median(irradiance));
    std::printf("metric environment.derive_ms %.1f ms\n", median(totals));
    std::printf("metric environment.load_ms %.1f ms\n", median(loads));
    std::printf("metric environment.cube_ms %.1f ms\n", median(cubes));
    // Adds the medians of the levels, which can differ from the median of the sums: levels timed
    // 1, 5, 2 and 5, 1, 2 give 2 + 2 = 4, while the runs add up to 6, 6, 4 with median 6.
    double prefilter = 0.0;
    for (const auto& l : levels)
        prefilter += median(l);
    std::printf("metric environment.prefilter_ms %.1f ms\n", prefilter);
    std::printf("metric environment.irradiance_ms %.1f ms\n", median(irradiance));
    return 0;
}
