/*
 * Checks that FatalError logs its message, runs the hook and ends the process with a failure code.
 * Since the call does not return, each test makes it in another process, either a probe program or
 * the child of a death test, and judges the exit status and the output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "engine/core/Log.h"
#include "tests/support/Process.h"
#include "tests/support/TextMatchers.h"

using namespace OrbEngine;

TEST(Log, FatalErrorPrintsOnStdoutAndExitsWithFailureWithoutWaiting) {
    // The time limit turns a wait for input into a reported timeout instead of a hanging test run.
    const auto result =
        OrbTest::runProcess(OrbTest::binPath("orb-fatal-probe"), {"Entity parent doesn't exist"}, 10.0,
                            /*mergeStderr=*/false);
    ASSERT_FALSE(result.timedOut) << "the fatal routine waited without a terminal";
    ASSERT_TRUE(result.exited);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(
        std::regex_search(result.output, std::regex(R"(\[\d\d:\d\d:\d\d\]\[ORB\]\[info\]: before\r?\n)")))
        << result.output;
    EXPECT_TRUE(std::regex_search(
        result.output, std::regex(R"(\[\d\d:\d\d:\d\d\]\[ORB\]\[error\]: Entity parent doesn't exist\r?\n)")))
        << result.output;
    EXPECT_EQ(result.output.find("after the fatal error"), std::string::npos);
    // Redirected output carries no colour codes.
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

TEST(LogDeathTest, FatalErrorEndsTheProcess) {
    // Ending by a signal would not satisfy ExitedWithCode. The expected text is a regular
    // expression, hence the escapes.
    EXPECT_EXIT(FatalError("Getting non-existent component."), ::testing::ExitedWithCode(1),
                "\\[error\\]: Getting non-existent component\\.");
}

namespace {
void announce(std::string_view message) {
    // A string_view need not end in a null byte, so the length is passed as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "hook saw: %.*s\n", static_cast<int>(message.size()), message.data());
}
} // namespace

// The hook runs after the message is logged; when it returns, the process still ends.
TEST(LogDeathTest, FatalErrorHookRunsBeforeTheEnd) {
    EXPECT_EXIT(
        {
            setFatalErrorHook(announce);
            FatalError("Entity-Id is already used");
        },
        ::testing::ExitedWithCode(1),
        OrbTest::ContainsInOrder(std::vector<std::string>{"[error]: Entity-Id is already used",
                                                          "hook saw: Entity-Id is already used"}));
}
