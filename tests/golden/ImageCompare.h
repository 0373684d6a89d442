// Comparing two frames of the same size: the share of pixels whose largest channel difference
// exceeds a tolerance (robust to last-bit rounding, bites on real changes), the PSNR over the
// frame (one overall figure for a review), and an image that shows where they differ.
#pragma once

#include <cstdint>
#include <vector>

namespace OrbTest {

// 8-bit RGB pixels, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// A pixel counts as changed when a channel differs by more than this many levels (of 255).
inline constexpr int PixelTolerance = 2;
// A frame matches its reference when at most this share of its pixels changed.
inline constexpr double MaxChangedShare = 0.002;

struct ImageDifference {
    bool sameSize = false;
    double changedShare = 1.0; // 0..1
    double psnr = 0.0;         // dB; infinite for identical frames
    int largestDifference = 0; // levels
};

ImageDifference compareImages(const RgbImage& reference, const RgbImage& actual);

// The reference darkened to grey, with changed pixels in red (brighter for larger changes).
RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual);

} // namespace OrbTest
