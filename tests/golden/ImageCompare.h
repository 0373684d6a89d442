// Comparing two frames of the same size: the share of pixels whose largest channel difference
// exceeds a tolerance (robust to last-bit rounding, bites on real changes), the PSNR over the
// frame (one overall figure for a review), and an image that shows where they differ. The rule is
// the engine's (engine/app/FrameCapture.h), which games' reference frames use too.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/FrameCapture.h"

namespace OrbTest {

// 8-bit RGB pixels, rows from the top.
using RgbImage = OrbEngine::RgbImage;

// A pixel counts as changed when a channel differs by more than this many levels (of 255).
inline constexpr int PixelTolerance = OrbEngine::FrameTolerance{}.pixelLevels;
// A frame matches its reference when at most this share of its pixels changed.
inline constexpr double MaxChangedShare = OrbEngine::FrameTolerance{}.changedShare;

using ImageDifference = OrbEngine::FrameDifference;

inline ImageDifference compareImages(const RgbImage& reference, const RgbImage& actual) {
    return OrbEngine::compareFrames(reference, actual);
}

// The reference darkened to grey, with changed pixels in red (brighter for larger changes).
inline RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual) {
    return OrbEngine::differenceImage(reference, actual);
}

} // namespace OrbTest
