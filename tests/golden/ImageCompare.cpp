/*
 * Measures how far two RGB frames differ and paints where. Both functions judge a pixel by its
 * largest channel difference, so the red pixels of the image are the ones counted as changed. The
 * image function indexes both frames without comparing sizes, so callers must check that first.
 */
#include "tests/golden/ImageCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace OrbTest {

ImageDifference compareImages(const RgbImage& reference, const RgbImage& actual) {
    ImageDifference d;
    d.sameSize = reference.width == actual.width && reference.height == actual.height &&
                 reference.rgb.size() == actual.rgb.size() && !reference.rgb.empty();
    // Empty frames end here too, with the defaults: everything changed and a PSNR of 0.
    if (!d.sameSize)
        return d;
    const std::size_t pixels = reference.rgb.size() / 3;
    std::size_t changed = 0;
    double squaredError = 0.0;
    for (std::size_t p = 0; p < pixels; ++p) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int difference = std::abs(int(reference.rgb[p * 3 + c]) - int(actual.rgb[p * 3 + c]));
            largest = std::max(largest, difference);
            squaredError += double(difference) * difference;
        }
        changed += largest > PixelTolerance;
        d.largestDifference = std::max(d.largestDifference, largest);
    }
    d.changedShare = double(changed) / double(pixels);
    const double meanSquared = squaredError / double(pixels * 3);
    // Identical frames would divide by zero. A difference of 1 in each channel gives about 48.1
    // dB.
    d.psnr = meanSquared == 0.0 ? std::numeric_limits<double>::infinity()
                                : 10.0 * std::log10(255.0 * 255.0 / meanSquared);
    return d;
}

RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual) {
    RgbImage out = reference;
    for (std::size_t p = 0; p * 3 < out.rgb.size(); ++p) {
        int largest = 0, grey = 0;
        for (int c = 0; c < 3; ++c) {
            largest = std::max(largest, std::abs(int(reference.rgb[p * 3 + c]) - int(actual.rgb[p * 3 + c])));
            grey += reference.rgb[p * 3 + c];
        }
        // Mean, then a quarter: white becomes 63, well below the darkest red.
        grey = grey / 3 / 4;
        const bool changed = largest > PixelTolerance;
        // The smallest change, 3, gives 140; from 32 on the red is full.
        out.rgb[p * 3 + 0] = uint8_t(changed ? std::min(255, 128 + largest * 4) : grey);
        out.rgb[p * 3 + 1] = uint8_t(changed ? 0 : grey);
        out.rgb[p * 3 + 2] = uint8_t(changed ? 0 : grey);
    }
    return out;
}

} // namespace OrbTest
