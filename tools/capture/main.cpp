// orb-capture: runs the real application loop without a person and writes the last frame as a
// PNG. Frame times are fixed (--dt), so runs are repeatable; --stats prints one JSON object of
// medians over the frames from --stats-from on (default 1: the first frame builds programs and
// textures), with first_frame_ms, the time from the process's start to the end of its first
// frame (scene load included), and render_scale, the scale in use at the end (it moves during a run
// with render_scale = auto, by the frames' real times); passes are timed on every second frame, each waiting
// for the GPU, except while the profiler overlay is shown (F4 from --input), when every frame is sampled
// whole and the passes' GPU times come from the overlay's timer queries; --draw-every N draws one frame in N
// (the others only update, for long simulated runs; the last frame is always drawn); --input plays a file of
// timed input events;
// --report-memory N prints, after the first frame, every N frames and after the last one, a line of resident
// memory and scene statistics (for soak runs):
//
//   memory frame=<i> rss_kb=<kB> scene=<file> entities=<n> projectiles=<n> world_objects=<n>
//          live_bodies=<n>
//
// world_objects counts the bodies and characters in the active scene's physics world,
// live_bodies the physics bodies alive in the process. A line "scene frame=<i> <file>" marks each
// frame that starts with another scene. --seed N fixes every random choice of the run (as the
// ORB_SEED environment variable does), so a scripted run gives the same frames every time.
//
//   orb-capture --scene <path under assets/game> [--settings <ini>] [--size WxH] [--frames N]
//               [--dt S] [--out file.png] [--stats] [--stats-from N] [--draw-every N]
//               [--input FILE] [--report-memory N] [--seed N]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <INIReader.h>
#include <epoxy/gl.h>

#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/app/FrameCapture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Window.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ProfilerOverlay.h"
#include "game/GameScripts.h"
#include "tools/capture/ScriptedInput.h"

using namespace OrbEngine;

namespace {

struct Options {
    std::string scene;
    std::string settings = "assets/settings.ini";
    int width = 0;
    int height = 0;
    bool sizeGiven = false; // otherwise the settings' window size
    int frames = 60;
    float dt = 1.0f / 60.0f;
    std::string out;
    bool stats = false;
    int statsFrom = 1;
    int drawEvery = 1;
    std::string input;
    int reportMemoryEvery = 0; // frames; 0 = no reports
    bool seedGiven = false;    // otherwise ORB_SEED or the clock
    uint64_t seed = 0;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "orb-capture: %s\nusage: orb-capture --scene <path under assets/game> [--settings <ini>] "
                 "[--size WxH] [--frames N] [--dt S] [--out file.png] [--stats] [--stats-from N] "
                 "[--draw-every N] [--input FILE] [--report-memory N] [--seed N]\n",
                 problem);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--scene") {
            o.scene = value();
        } else if (arg == "--settings") {
            o.settings = value();
        } else if (arg == "--size") {
            const std::string size = value();
            if (std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                usage(("bad --size \"" + size + "\" (expected WxH)").c_str());
            o.sizeGiven = true;
        } else if (arg == "--frames") {
            o.frames = std::atoi(value().c_str());
            if (o.frames <= 0)
                usage("--frames must be positive");
        } else if (arg == "--dt") {
            o.dt = std::strtof(value().c_str(), nullptr);
            if (!(o.dt >= 0.0f))
                usage("--dt must be a non-negative number of seconds");
        } else if (arg == "--out") {
            o.out = value();
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--stats-from") {
            o.statsFrom = std::atoi(value().c_str());
            if (o.statsFrom <= 0)
                usage("--stats-from must be a positive frame index");
        } else if (arg == "--draw-every") {
            o.drawEvery = std::atoi(value().c_str());
            if (o.drawEvery <= 0)
                usage("--draw-every must be a positive number of frames");
        } else if (arg == "--input") {
            o.input = value();
        } else if (arg == "--report-memory") {
            o.reportMemoryEvery = std::atoi(value().c_str());
            if (o.reportMemoryEvery <= 0)
                usage("--report-memory must be a positive number of frames");
        } else if (arg == "--seed") {
            const std::string text = value();
            char* end = nullptr;
            errno = 0;
            o.seed = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0)
                usage(("bad --seed \"" + text + "\" (expected a non-negative integer)").c_str());
            o.seedGiven = true;
        } else {
            usage(("unknown argument \"" + arg + "\"").c_str());
        }
    }
    if (o.scene.empty())
        usage("--scene is required");
    return o;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Resident memory of this process in kB (VmRSS), 0 where /proc is missing.
long residentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes;
}

void reportMemory(int frame) {
    const Scene* scene = EngineContext::get().sceneManager->activeScene.get();
    std::size_t projectiles = 0;
    if (scene)
        for (const auto& [entity, tag] : scene->entityTags)
            projectiles += tag == "projectile";
    std::printf("memory frame=%d rss_kb=%ld scene=%s entities=%zu projectiles=%zu world_objects=%zu "
                "live_bodies=%zu\n",
                frame, residentKilobytes(), scene ? scene->name.c_str() : "-",
                scene ? scene->children.size() : 0, projectiles,
                scene ? scene->physicsScene->getWorld().objectCount() : 0, Sdk::Body::liveCount());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    const Options options = parse(argc, argv);
    Log::init();
    ORB_INFO("Starting Application");

    auto app = std::make_unique<Application>(options.settings);
    Game::registerGameScripts();
    if (options.seedGiven)
        setRunSeed(options.seed);
    EngineSettings values = readSettings(app->settings.get());
    values.startScene = options.scene;
    values.window.fullscreen = false;
    if (options.sizeGiven) {
        values.window.width = options.width;
        values.window.height = options.height;
    }
    app->fixedFrameTime = options.dt;
    // The display's own keyboard and pointer never reach a capture: its input comes from --input
    // alone, from before the first scene is built, so every run of the same options repeats.
    app->scriptedInput = true;
    app->init(values);

    ScriptedInput input;
    if (!options.input.empty() && !input.load(options.input))
        return 1;

    struct Sample {
        double frame = 0, update = 0, render = 0;
    };
    std::vector<Sample> samples;
    std::map<std::string, std::vector<double>> passMs, passDraws, passInstances, passTriangles;
    std::vector<std::string> passOrder;

    int frame = 0;
    bool timedFrame = false;
    double firstFrameMs = 0.0;
    app->onFrameRendered = [&] {
        if (!options.out.empty() && frame == options.frames - 1)
            writePng(options.out, readFrame(app->window->width, app->window->height));
    };

    float clock = 0.0f;
    const Scene* lastScene = nullptr;
    for (frame = 0; frame < options.frames && app->running; ++frame) {
        input.deliver(*app->window, clock);
        app->drawFrames = frame % options.drawEvery == 0 || frame == options.frames - 1;
        // With --stats, alternate frames measure the passes one by one (each waits for the GPU)
        // and the whole frame undisturbed. While the profiler overlay is shown (F4), every frame is
        // whole and the passes keep the overlay's timer queries (read a frame or a few later), so
        // the overlay's own cost is in the frame times. Without --stats the timing is left to the
        // overlay.
        const bool overlay = app->profiler && app->profiler->visible();
        timedFrame = options.stats && !overlay && frame % 2 == 1;
        if (options.stats) {
            RenderCommand::setPassTiming(overlay      ? PassTiming::TimerQueries
                                         : timedFrame ? PassTiming::WaitForGpu
                                                      : PassTiming::Off);
            RenderCommand::resetPassStats();
            glFinish();
        }
        const auto start = std::chrono::steady_clock::now();
        app->runFrame();
        if (options.stats)
            glFinish();
        const auto end = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double, std::milli>(end - start).count();
        if (frame == 0)
            firstFrameMs = std::chrono::duration<double, std::milli>(end - processStart).count();
        clock += options.dt;
        if (options.reportMemoryEvery > 0) {
            const Scene* active = EngineContext::get().sceneManager->activeScene.get();
            if (active != lastScene && active)
                std::printf("scene frame=%d %s\n", frame, active->name.c_str());
            lastScene = active;
            if (frame == 0 || (frame + 1) % options.reportMemoryEvery == 0)
                reportMemory(frame + 1);
        }
        if (!options.stats || frame < options.statsFrom)
            continue;
        if (timedFrame || overlay) {
            for (const PassStats& pass : RenderCommand::passStats()) {
                if (!passMs.contains(pass.name))
                    passOrder.push_back(pass.name);
                passMs[pass.name].push_back(pass.gpuMilliseconds);
                passDraws[pass.name].push_back(pass.draws);
                passInstances[pass.name].push_back(static_cast<double>(pass.instances));
                passTriangles[pass.name].push_back(static_cast<double>(pass.triangles));
            }
        }
        if (!timedFrame)
            samples.push_back({elapsed, app->lastFrameTimings.updateMilliseconds,
                               app->lastFrameTimings.renderMilliseconds});
    }
    if (options.stats)
        RenderCommand::setPassTiming(PassTiming::Off);
    if (options.reportMemoryEvery > 0 && frame % options.reportMemoryEvery != 0)
        reportMemory(frame);

    if (options.stats) {
        std::vector<double> frames, updates, renders;
        for (const Sample& s : samples) {
            frames.push_back(s.frame);
            updates.push_back(s.update);
            renders.push_back(s.render);
        }
        std::printf(
            "{\"frames\": %zu, \"first_frame_ms\": %.1f, \"frame_ms\": %.3f, \"cpu_update_ms\": %.3f, "
            "\"cpu_render_ms\": %.3f, \"render_scale\": %.2f, \"passes\": [",
            samples.size(), firstFrameMs, median(frames), median(updates), median(renders),
            app->renderer->renderScale);
        for (std::size_t i = 0; i < passOrder.size(); ++i) {
            const std::string& name = passOrder[i];
            std::printf("%s{\"name\": \"%s\", \"draws\": %.0f, \"instances\": %.0f, \"triangles\": %.0f, "
                        "\"gpu_ms\": %.3f}",
                        i ? ", " : "", name.c_str(), median(passDraws[name]), median(passInstances[name]),
                        median(passTriangles[name]), median(passMs[name]));
        }
        std::printf("]}\n");
        std::fflush(stdout);
    }

    app->shutdown();
    app.reset();
    ORB_INFO("Shutting Down!");
    return 0;
}
