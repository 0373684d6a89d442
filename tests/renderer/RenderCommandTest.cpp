/*
 * Runs render passes on an 8 by 8 target and checks the GL state, the cleared pixels, the fatal
 * misuse messages and the timer queries that result. RenderCommand is reached through static
 * functions, so its counters, cached state and timing mode outlive a test: tests compare counters
 * with a value taken before, and those that turn timing on turn it off again. A timed frame starts
 * at resetPassStats, which is also where finished results of earlier frames are read.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "engine/app/EngineContext.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Shader.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TimerQueryCounter.h"

using namespace OrbEngine;

namespace {
struct PassFixture : ::testing::Test {
    void SetUp() override {
        OrbTest::glWindow();
        FramebufferSpecification spec;
        spec.width = 8;
        spec.height = 8;
        spec.colorAttachments = {0};
        spec.depthAttachment = true;
        target = std::make_unique<Framebuffer>(spec);
        // The pass holds a plain pointer; target keeps the ownership and is declared first, so it
        // is destroyed after the pass.
        pass.framebuffer = target.get();
        pass.shader = EngineContext::get().resourceManager->get<Shader>("lines");
    }
    std::unique_ptr<Framebuffer> target;
    RenderPass pass;
};
} // namespace

TEST_F(PassFixture, StateCacheFiltersRepeatedStates) {
    RenderPass second = pass;
    pass.depthFunction = second.depthFunction = GL_GREATER;
    const auto before = RenderCommand::stateCalls();
    RenderCommand::beginRenderPass(pass);
    RenderCommand::endRenderPass();
    RenderCommand::beginRenderPass(second);
    RenderCommand::endRenderPass();
    // Both passes ask for GL_GREATER, so one glDepthFunc call has to do for the two.
    EXPECT_EQ(RenderCommand::stateCalls().depthFunc - before.depthFunc, 1u);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_GREATER);

    // Going back to GL_LESS matters when the test is repeated in the same process: with GL_GREATER
    // still cached, the first pass would make no call and the difference would be 0.
    RenderPass reset = pass;
    reset.depthFunction = GL_LESS;
    RenderCommand::beginRenderPass(reset);
    RenderCommand::endRenderPass();
}

TEST_F(PassFixture, FrontWinsWhenBothFacesAreCulled) {
    pass.cullFront = true;
    RenderCommand::beginRenderPass(pass);
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    RenderCommand::endRenderPass();
    pass.cullFront = false;
    RenderCommand::beginRenderPass(pass);
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_BACK);
    RenderCommand::endRenderPass();
}

TEST_F(PassFixture, ClearsUseTheTargetsColour) {
    // The colour changes after the framebuffer was made, so it must be read when the pass begins.
    // Nothing is drawn between begin and end; the clear alone has to turn the pixel green.
    target->specification.clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
    pass.clearColor = true;
    RenderCommand::beginRenderPass(pass);
    RenderCommand::endRenderPass();
    unsigned char pixel[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->id);
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
}

// EXPECT_DEATH runs its statement in a child process, so the passes begun below never become
// active in this one.
TEST_F(PassFixture, MisuseIsFatal) {
    EXPECT_DEATH(RenderCommand::endRenderPass(), "There is no active RenderPass!");
    EXPECT_DEATH(RenderCommand::drawFullscreenQuad(Material("m")), "There is no active RenderPass!");
    EXPECT_DEATH(RenderCommand::drawBatch(DrawCommand{}, 0), "There is no active RenderPass!");
    EXPECT_DEATH(
        {
            RenderCommand::beginRenderPass(pass);
            RenderCommand::beginRenderPass(pass);
        },
        "There already is an active RenderPass!");
}

namespace {
double gpuMillisecondsOf(const std::string& name) {
    for (const PassStats& s : RenderCommand::passStats())
        if (s.name == name)
            return s.gpuMilliseconds;
    // A negative value tells a pass that is not listed from one listed with 0.0, which stands for
    // no result yet or for timing turned off.
    return -1.0;
}

// One frame of statistics: the pass drawn `times` times with a full-target quad.
void frameOfPasses(RenderPass& pass, int times) {
    RenderCommand::resetPassStats();
    for (int i = 0; i < times; ++i) {
        RenderCommand::beginRenderPass(pass);
        RenderCommand::endRenderPass();
    }
}
} // namespace

// Timing is off unless asked for, and then a pass costs no GL call for it.
TEST_F(PassFixture, TimerQueriesOnlyWhileAskedFor) {
    pass.name = "timed";
    OrbTest::TimerQueryCounter queries;
    ASSERT_EQ(RenderCommand::passTiming(), PassTiming::Off);
    for (int frame = 0; frame < 3; ++frame)
        frameOfPasses(pass, 2);
    EXPECT_EQ(queries.calls(), 0);

    RenderCommand::setPassTiming(PassTiming::TimerQueries);
    frameOfPasses(pass, 2);
    EXPECT_EQ(queries.calls(), 4) << "two query objects created, each begun once";
    // These frames fill the query slots; afterwards 6 frames of 2 passes cost 12 calls, which are
    // the begins, and no more creations.
    for (int frame = 0; frame < 8; ++frame)
        frameOfPasses(pass, 2);
    queries.reset();
    for (int frame = 0; frame < 6; ++frame)
        frameOfPasses(pass, 2);
    EXPECT_EQ(queries.calls(), 6 * 2)
        << "once the GPU's frames in flight have their queries, they are reused";
    glFinish();
    RenderCommand::resetPassStats();
    EXPECT_GE(gpuMillisecondsOf("timed"), 0.0);

    RenderCommand::setPassTiming(PassTiming::Off);
    queries.reset();
    for (int frame = 0; frame < 3; ++frame)
        frameOfPasses(pass, 2);
    EXPECT_EQ(queries.calls(), 0);
    EXPECT_EQ(gpuMillisecondsOf("timed"), 0.0);
}

// While the overlay times passes, the CPU never waits for the frame it has just submitted: a frame's
// queries are read without knowing they finished only when their slot is needed again, with every
// slot in flight.
TEST_F(PassFixture, TimerQueriesWaitOnlyForTheSlotBeingReused) {
    pass.name = "overlapped";
    RenderCommand::setPassTiming(PassTiming::TimerQueries);
    const uint64_t before = RenderCommand::forcedTimerFrameReads();
    for (int frame = 0; frame < 3; ++frame) // fewer frames than slots: none is reused yet
        frameOfPasses(pass, 2);
    // A fourth reset after three frames: still no slot comes round again, so the counter of forced
    // reads must not move.
    RenderCommand::resetPassStats();
    EXPECT_EQ(RenderCommand::forcedTimerFrameReads(), before);
    RenderCommand::setPassTiming(PassTiming::Off);
}

// Timer query results arrive frames later, without waiting for the GPU, and then stay until a
// later frame's results replace them.
TEST_F(PassFixture, TimerQueryResultsArriveAtALaterReset) {
    pass.name = "measured";
    FramebufferSpecification spec;
    spec.width = spec.height = 512;
    spec.colorAttachments = {0};
    Framebuffer big(spec);
    pass.framebuffer = &big;
    pass.clearColor = true;
    RenderCommand::setPassTiming(PassTiming::TimerQueries);
    // Twenty clears of 512 by 512 pixels give the GPU enough work to measure as more than 0.
    frameOfPasses(pass, 20);
    EXPECT_EQ(gpuMillisecondsOf("measured"), 0.0) << "nothing has been read yet";
    glFinish();
    RenderCommand::resetPassStats(); // reads the finished frame
    const double measured = gpuMillisecondsOf("measured");
    EXPECT_GT(measured, 0.0);
    RenderCommand::resetPassStats(); // no new frame finished: the value stays
    EXPECT_EQ(gpuMillisecondsOf("measured"), measured);
    RenderCommand::setPassTiming(PassTiming::Off);
}
