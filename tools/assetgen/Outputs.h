// Encoding images into file bytes, and writing and reading output files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "AssetGen.h"

namespace AssetGen {

// PNG of 8-bit pixels, rows top first, `channels` 1 to 4 per pixel.
std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);
// Radiance RGBE of linear float RGB pixels, rows top first.
std::vector<uint8_t> encodeHdr(int width, int height, const std::vector<float>& rgb);

// Writes every file below `root`, creating folders as needed.
void writeOutputs(const std::filesystem::path& root, const std::vector<OutputFile>& files);

} // namespace AssetGen
