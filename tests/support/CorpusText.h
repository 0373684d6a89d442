// Text of the bad-input corpus's case files: large files are written small there, as
// "<!--repeat N-->text<!--/repeat-->" blocks that stand for the text N times, with "{n}" in it
// replaced by 0 .. N-1 (two blocks of the same count make N levels of nesting).
#pragma once

#include <string>

namespace OrbTest {

// The case file's text with every repeat block written out.
std::string expandRepeats(std::string text);

} // namespace OrbTest
