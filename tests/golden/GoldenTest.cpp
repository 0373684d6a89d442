// Reference frames. Every case of tests/golden/cases.txt is rendered by orb-capture (fixed frame
// time, fixed seed, fixed size) and compared with its PNG in tests/golden/. A case fails when more
// than MaxChangedShare of its pixels differ from the reference by more than PixelTolerance in any
// colour channel; the actual frame and a difference image are then written to golden/ in the
// build folder and their paths printed.
//
// With ORB_GOLDEN_UPDATE=1 (tools/golden/update) each case instead replaces its reference and
// prints the share of changed pixels and the PSNR against the old one, for review before commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/golden/ImageCompare.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* CasesFile = "tests/golden/cases.txt";
constexpr const char* Size = "480x270";
constexpr const char* Seed = "1";

struct GoldenCase {
    std::string name;
    std::string scene;
    std::string frames;
    std::string dt;
    std::vector<std::string> extra; // further orb-capture arguments
};

void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

// One case a line: name, scene, frames, frame time, then any further orb-capture arguments.
// Blank lines and lines starting with '#' are skipped.
std::vector<GoldenCase> loadCases() {
    std::vector<GoldenCase> cases;
    std::ifstream file(CasesFile);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        GoldenCase c;
        if (!(words >> c.name) || c.name[0] == '#')
            continue;
        words >> c.scene >> c.frames >> c.dt;
        for (std::string word; words >> word;)
            c.extra.push_back(word);
        cases.push_back(c);
    }
    return cases;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesReference) {
    const GoldenCase& c = GetParam();
    const fs::path outDir = fs::path(OrbTest::binPath("")).parent_path().parent_path() / "golden";
    fs::create_directories(outDir);
    const std::string actualPath = (outDir / (c.name + ".actual.png")).string();
    const std::string referencePath = "tests/golden/" + c.name + ".png";
    fs::remove(actualPath);

    std::vector<std::string> args = {"--scene", c.scene, "--size", Size, "--frames", c.frames,
                                     "--dt",    c.dt,    "--seed", Seed, "--out",    actualPath};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const OrbTest::ProcessResult run = OrbTest::runProcess(OrbTest::binPath("orb-capture"), args, 240.0);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << "orb-capture failed for case " << c.name << ":\n"
                                                 << run.output;
    OrbTest::RgbImage actual;
    ASSERT_TRUE(readPng(actualPath, actual)) << "orb-capture wrote no readable frame to " << actualPath;

    OrbTest::RgbImage reference;
    const bool hadReference = readPng(referencePath, reference);
    if (std::getenv("ORB_GOLDEN_UPDATE")) {
        if (hadReference) {
            const OrbTest::ImageDifference d = OrbTest::compareImages(reference, actual);
            std::printf("golden %s: %.3f%% of pixels changed by more than %d, PSNR %.2f dB\n", c.name.c_str(),
                        100.0 * d.changedShare, OrbTest::PixelTolerance, d.psnr);
        } else {
            std::printf("golden %s: new reference\n", c.name.c_str());
        }
        fs::copy_file(actualPath, referencePath, fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(hadReference) << "no reference frame " << referencePath << " (tools/golden/update writes it)";

    const OrbTest::ImageDifference d = OrbTest::compareImages(reference, actual);
    std::printf("golden %s: %.3f%% of pixels differ by more than %d (largest %d), PSNR %.2f dB\n",
                c.name.c_str(), 100.0 * d.changedShare, OrbTest::PixelTolerance, d.largestDifference, d.psnr);
    if (!d.sameSize || d.changedShare > OrbTest::MaxChangedShare) {
        const std::string diffPath = (outDir / (c.name + ".diff.png")).string();
        if (d.sameSize)
            writePng(diffPath, OrbTest::differenceImage(reference, actual));
        ADD_FAILURE() << "case " << c.name << ": "
                      << (d.sameSize ? "" : "the frame's size differs from the reference; ")
                      << 100.0 * d.changedShare << "% of pixels differ by more than "
                      << OrbTest::PixelTolerance << " (allowed " << 100.0 * OrbTest::MaxChangedShare
                      << "%), PSNR " << d.psnr << " dB\n  reference " << referencePath << "\n  actual    "
                      << actualPath << "\n  diff      " << diffPath;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Golden, ::testing::ValuesIn(loadCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

} // namespace
