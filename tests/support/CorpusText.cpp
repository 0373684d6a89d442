/*
 * Expands the repeat blocks from left to right in a single pass, splicing each result into the
 * text and continuing behind it, so expanded text is not scanned again.
 */
#include "tests/support/CorpusText.h"

namespace OrbTest {

std::string expandRepeats(std::string text) {
    static const std::string open = "<!--repeat ", close = "<!--/repeat-->";
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        const auto countEnd = text.find("-->", at);
        const auto blockEnd = text.find(close, at);
        // An incomplete block ends the loop and leaves the rest of the text unchanged.
        if (countEnd == std::string::npos || blockEnd == std::string::npos || blockEnd < countEnd)
            break;
        const std::size_t count = std::stoul(text.substr(at + open.size(), countEnd - at - open.size()));
        const std::string block = text.substr(countEnd + 3, blockEnd - countEnd - 3);
        std::string repeated;
        repeated.reserve(block.size() * count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string copy = block;
            // With a count of 3, "a{n}" becomes "a0a1a2".
            for (auto n = copy.find("{n}"); n != std::string::npos; n = copy.find("{n}", n))
                copy.replace(n, 3, std::to_string(i));
            repeated += copy;
        }
        text.replace(at, blockEnd + close.size() - at, repeated);
        at += repeated.size();
    }
    return text;
}

} // namespace OrbTest
