// Matchers on text that behave the same on every platform: GoogleTest's regular expressions are
// POSIX ones on Linux but a small subset on Windows, with no alternation and no groups.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace OrbTest {

// Text that holds each of `parts`, in this order (anything, line ends included, in between).
MATCHER_P(ContainsInOrder, parts, "contains, in this order, " + ::testing::PrintToString(parts)) {
    std::size_t at = 0;
    for (const std::string& part : std::vector<std::string>(parts)) {
        at = std::string(arg).find(part, at);
        if (at == std::string::npos)
            return false;
        at += part.size();
    }
    return true;
}

} // namespace OrbTest
