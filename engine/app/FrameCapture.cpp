/*
 * Reads the rendered back buffer into top-down RGB, moves such images to and from PNG, and
 * measures how far one frame is from another. A test would typically pass readFrame's result to
 * compareFrames together with a reference from readPng, then save differenceImage's picture with
 * writePng. Only readFrame touches GL; the others work on the byte vector, three bytes per pixel.
 */
#include "engine/app/FrameCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace OrbEngine {

RgbImage readFrame(int32_t width, int32_t height) {
    RgbImage image{.width = width, .height = height, .rgb = {}};
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // With the default alignment of 4, a row of 5 pixels (15 bytes) would be padded to 16 and
    // overrun the buffer sized above. The previous value is put back afterwards for other readers.
    glPixelStorei(GL_PACK_ALIGNMENT, 1); // rows of 3-byte pixels are tightly packed
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // GL rows start at the bottom; the image's at the top.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Swaps mirrored rows in place: with height 5, rows 0 and 4, then 1 and 3; the middle row
    // stays.
    for (int32_t y = 0; y < height / 2; ++y)
        std::swap_ranges(image.rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgb.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    return image;
}

bool writePng(const std::string& path, const RgbImage& image) {
    // The flip flag is global to stb_image_write, so it is set on each call; the rows are already
    // top-down.
    stbi_flip_vertically_on_write(0);
    if (image.rgb.empty() ||
        !stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3)) {
        ORB_ERROR("Could not write '{0}'", path);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, RgbImage& image) {
    image = {};
    int width = 0, height = 0, channels = 0;
    // The final 3 makes stb_image convert to RGB; `channels` receives the file's own count and is
    // not used.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!data)
        return false;
    image.width = width;
    image.height = height;
    image.rgb.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    stbi_image_free(data);
    return true;
}

namespace {
// `index` counts bytes, not pixels: pixel p, channel c is p * 3 + c.
int channelDifference(const RgbImage& a, const RgbImage& b, std::size_t index) {
    return std::abs(int(a.rgb[index]) - int(b.rgb[index]));
}
} // namespace

FrameDifference compareFrames(const RgbImage& reference, const RgbImage& actual,
                              const FrameTolerance& tolerance) {
    FrameDifference d;
    d.sameSize = reference.width == actual.width && reference.height == actual.height &&
                 reference.rgb.size() == actual.rgb.size() && !reference.rgb.empty();
    // Leaves the defaults: changedShare 1, matches false.
    if (!d.sameSize)
        return d;
    const std::size_t pixels = reference.rgb.size() / 3;
    std::size_t changed = 0;
    double squaredError = 0.0;
    for (std::size_t p = 0; p < pixels; ++p) {
        int largest = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int difference = channelDifference(reference, actual, p * 3 + c);
            largest = std::max(largest, difference);
            squaredError += double(difference) * difference;
        }
        // With pixelLevels 2, a pixel off by (3, 0, 0) counts once, one off by (2, 2, 2) not at
        // all.
        changed += largest > tolerance.pixelLevels;
        d.largestDifference = std::max(d.largestDifference, largest);
    }
    d.changedShare = double(changed) / double(pixels);
    const double meanSquared = squaredError / double(pixels * 3);
    // Identical frames would divide by zero. Every channel off by 1 gives about 48.1 dB; psnr is
    // informative and does not affect `matches`.
    d.psnr = meanSquared == 0.0 ? std::numeric_limits<double>::infinity()
                                : 10.0 * std::log10(255.0 * 255.0 / meanSquared);
    d.matches = d.changedShare <= tolerance.changedShare;
    return d;
}

RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual, const FrameTolerance& tolerance) {
    RgbImage out = reference;
    for (std::size_t p = 0; p * 3 < out.rgb.size(); ++p) {
        int largest = 0, grey = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            largest = std::max(largest, channelDifference(reference, actual, p * 3 + c));
            grey += reference.rgb[p * 3 + c];
        }
        // A quarter of the mean brightness: white becomes 63, below the 128 at which red starts.
        grey = grey / 3 / 4;
        const bool changed = largest > tolerance.pixelLevels;
        // A difference of 3 gives red 140; from 32 on it saturates at 255.
        out.rgb[p * 3 + 0] = uint8_t(changed ? std::min(255, 128 + largest * 4) : grey);
        out.rgb[p * 3 + 1] = uint8_t(changed ? 0 : grey);
        out.rgb[p * 3 + 2] = uint8_t(changed ? 0 : grey);
    }
    return out;
}

} // namespace OrbEngine
