/*
 * Builds small images in memory or in the GL window and checks comparison, difference images,
 * frame reading and PNG files against exact values. The comparison tests need no GL; the frame
 * test draws two colours, reads them back and sends the result through writePng, readPng and
 * compareFrames in turn. The last test takes the failure paths of both PNG functions. Except for
 * the window from OrbTest::glWindow, each test builds its own data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <epoxy/gl.h>

#include "engine/app/FrameCapture.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

namespace {

// Three bytes per pixel with no row padding, so pixel p starts at byte p * 3; the tests index the
// buffer on that basis.
RgbImage grey(int32_t width, int32_t height, uint8_t level) {
    return {.width = width,
            .height = height,
            .rgb = std::vector<uint8_t>(static_cast<std::size_t>(width * height * 3), level)};
}

} // namespace

// The rule of every reference frame: a pixel changes when a channel moves by more than the
// tolerance's levels, and the frame matches while at most its share of pixels changed.
TEST(FrameCapture, FramesMatchWithinTheTolerance) {
    struct Case {
        const char* what;
        int changedPixels; // of 1000
        uint8_t by;        // levels, in the red channel
        FrameTolerance tolerance;
        bool matches;
        double changedShare;
        int largest;
    };
    // An empty tolerance means the defaults, whose edges these rows pin: a shift of 2 levels
    // passes everywhere, 3 levels counts as changed, and 2 of 1000 pixels (0.002) still match
    // while 3 (0.003) do not.
    const Case cases[] = {
        {"identical", 0, 0, {}, true, 0.0, 0},
        {"within the levels everywhere", 1000, 2, {}, true, 0.0, 2},
        {"two pixels beyond: the share allowed", 2, 3, {}, true, 0.002, 3},
        {"three pixels beyond", 3, 3, {}, false, 0.003, 3},
        {"a wider tolerance", 3, 3, {.pixelLevels = 3}, true, 0.0, 3},
    };
    for (const Case& c : cases) {
        const RgbImage reference = grey(40, 25, 100);
        RgbImage actual = reference;
        for (int p = 0; p < c.changedPixels; ++p)
            actual.rgb[static_cast<std::size_t>(p) * 3] = static_cast<uint8_t>(100 + c.by);
        const FrameDifference d = compareFrames(reference, actual, c.tolerance);
        EXPECT_TRUE(d.sameSize) << c.what;
        EXPECT_EQ(d.matches, c.matches) << c.what;
        EXPECT_DOUBLE_EQ(d.changedShare, c.changedShare) << c.what;
        EXPECT_EQ(d.largestDifference, c.largest) << c.what;
        // The PSNR is infinite only for identical frames: 1000 pixels off by 2 levels still match,
        // yet give a finite value.
        EXPECT_EQ(std::isinf(d.psnr), c.changedPixels == 0) << c.what;
    }
    // Both hold 1000 pixels, so the buffers are equally long and only the dimensions tell them
    // apart.
    const FrameDifference otherSize = compareFrames(grey(40, 25, 0), grey(25, 40, 0));
    EXPECT_FALSE(otherSize.sameSize);
    EXPECT_FALSE(otherSize.matches);
    EXPECT_FALSE(compareFrames({}, {}).matches) << "an empty reference matches nothing";
}

TEST(FrameCapture, DifferenceImageMarksChangedPixelsInRed) {
    const RgbImage reference = grey(2, 1, 200);
    RgbImage actual = reference;
    actual.rgb[3] = 210; // the second pixel's red, 10 levels off
    const RgbImage d = differenceImage(reference, actual);
    // The unchanged pixel appears as a darker grey, 200 becoming 50, so that the red one stands
    // out.
    EXPECT_EQ((std::vector<uint8_t>{50, 50, 50, 168, 0, 0}), d.rgb);
}

// The frame read back has its top row first, and a PNG of it reads back as it was written.
TEST(FrameCapture, FrameReadTopRowFirstAndKeptByPng) {
    OrbTest::glWindow();
    // glClear obeys the scissor box, so the test must be off for the blue clear to fill the whole
    // window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 2); // the bottom rows, where GL starts counting
    glClearColor(1.0f, 0.0f, 0.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const RgbImage frame = readFrame(8, 6);
    ASSERT_EQ(frame.rgb.size(), 8u * 6u * 3u);
    EXPECT_EQ((std::vector<uint8_t>(frame.rgb.begin(), frame.rgb.begin() + 3)),
              (std::vector<uint8_t>{0, 0, 255}));
    // Row 5 is the last of 6, so its first pixel starts at byte 5 * 8 * 3 = 120.
    const std::size_t bottomRow = 5 * 8 * 3;
    EXPECT_EQ((std::vector<uint8_t>(frame.rgb.begin() + bottomRow, frame.rgb.begin() + bottomRow + 3)),
              (std::vector<uint8_t>{255, 0, 0}));

    OrbTest::TempFile file("");
    ASSERT_TRUE(writePng(file.path(), frame));
    RgbImage back;
    ASSERT_TRUE(readPng(file.path(), back));
    // With zero tolerance a single level lost in the file would fail the match.
    EXPECT_TRUE(compareFrames(frame, back, {.pixelLevels = 0, .changedShare = 0.0}).matches);
}

TEST(FrameCapture, UnreadableAndUnwritableFilesSaySo) {
    // Starts with pixels in it, so that the emptiness checked below can only come from the failed
    // read.
    RgbImage image = grey(2, 2, 0);
    EXPECT_FALSE(readPng("no/such/frame.png", image));
    EXPECT_TRUE(image.rgb.empty()) << "a failed read leaves the image empty";
    OrbTest::LogCapture log;
    EXPECT_FALSE(writePng("no/such/folder/frame.png", grey(2, 2, 0)));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[error]: Could not write 'no/such/folder/frame.png'"});
}
