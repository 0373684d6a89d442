// What the window shows, as pictures a game's tests can keep: the frame read back as 8-bit RGB,
// PNG files of it, and the comparison of a frame with a reference frame (the same rule the
// engine's own reference frames use). readFrame needs the window's GL context current (the
// application's, between rendering and the buffer swap: Application::onFrameRendered); the rest is
// plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OrbEngine {

// 8-bit RGB pixels, rows from the top, no padding.
struct RgbImage {
    int32_t width = 0;  // pixels
    int32_t height = 0; // pixels
    std::vector<uint8_t> rgb;
};

// The default framebuffer's back buffer (the frame the next swap shows), width x height pixels
// from the bottom-left corner, as an opaque image: the framebuffer's alpha is what blending left
// there, not transparency, so it is dropped.
RgbImage readFrame(int32_t width, int32_t height);

// Writes an opaque RGB PNG; a file that cannot be written logs an error naming it and gives false.
bool writePng(const std::string& path, const RgbImage& image);
// Reads a PNG (or any image stb_image reads) as RGB; false, with the image left empty, when the
// file cannot be read. Logs nothing: the caller says what the file was for.
bool readPng(const std::string& path, RgbImage& image);

// A frame matches its reference when at most `changedShare` of its pixels differ from it by more
// than `pixelLevels` in a colour channel: robust to last-bit rounding, bites on real changes.
struct FrameTolerance {
    int32_t pixelLevels = 2;     // levels of 255
    double changedShare = 0.002; // 0..1 of the pixels
};

// How a frame differs from its reference (compareFrames).
struct FrameDifference {
    bool sameSize = false;         // both frames have the same, non-zero size
    double changedShare = 1.0;     // 0..1 of the pixels changed beyond the tolerance's levels
    double psnr = 0.0;             // dB over the frame; infinite for identical frames
    int32_t largestDifference = 0; // levels of 255, the largest of any channel
    bool matches = false;          // same size and changedShare within the tolerance
};

// Compares `actual` with `reference` pixel by pixel under the tolerance.
FrameDifference compareFrames(const RgbImage& reference, const RgbImage& actual,
                              const FrameTolerance& tolerance = {});

// The reference darkened to grey, with the pixels changed beyond the tolerance's levels in red
// (brighter for larger changes). Both frames must have the same size.
RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual,
                         const FrameTolerance& tolerance = {});

} // namespace OrbEngine
