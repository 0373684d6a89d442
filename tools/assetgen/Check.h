// The self-check: imports the outputs below an asset root back (Assimp with the engine's import flags, stb
// for images) and verifies what the game relies on. Prints one line per check ("ok" or "FAIL" with the
// reason).
#pragma once

#include <filesystem>

namespace AssetGen {

// Assimp post-processing flags the engine imports models with.
inline constexpr unsigned int kEngineImportFlags = 0xA0822B;

// Returns the number of failed checks.
int checkOutputs(const std::filesystem::path& root);

} // namespace AssetGen
