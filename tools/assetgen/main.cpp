// orb-assetgen: see AssetGen.h for what it writes and the conventions of its outputs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetGen.h"
#include "Characters.h"
#include "Check.h"
#include "Images.h"
#include "Level.h"
#include "ModelFile.h"
#include "Outputs.h"
#include "Sounds.h"

namespace AssetGen {

// Does not return, so callers need no error path after it. Exit status 1 is shared with a failed
// check, while wrong usage gives 2.
void fail(const std::string& message) {
    std::fprintf(stderr, "orb-assetgen: error: %s\n", message.c_str());
    std::exit(1);
}

namespace {

std::vector<OutputFile> generate(const std::filesystem::path& fontPath) {
    std::vector<OutputFile> files;
    std::vector<Character> characters;
    for (int ghost = 1; ghost <= 3; ++ghost) {
        characters.push_back(buildGhost(ghost));
    }
    characters.push_back(buildPlayer());
    files.push_back({kModelPath, writeModelFile(modelMaterials(), buildLevel(), characters)});
    for (OutputFile& texture : makeModelTextures()) {
        files.push_back(std::move(texture));
    }
    files.push_back(makeSky());
    files.push_back(makeIcon());
    files.push_back(makeControlsImage(fontPath));
    files.push_back(makeBrdfLut());
    // The loop keeps the returned vector alive, so its entries can be moved out instead of copying
    // their byte buffers.
    for (OutputFile& sound : makeSounds()) {
        files.push_back(std::move(sound));
    }
    return files;
}

void usage() {
    std::fprintf(stderr, "usage: orb-assetgen --out <asset-root> [--font <ttf>]\n"
                         "       orb-assetgen --check <asset-root>\n"
                         "<asset-root> plays the role of the repository's assets/ folder.\n");
    std::exit(2);
}

} // namespace

} // namespace AssetGen

int main(int argc, char** argv) {
    using namespace AssetGen;
    std::string out;
    std::string check;
    std::string font = "assets/game/SpaceMono-Bold.ttf";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value and ends in usage. If an option is repeated, the
        // later value wins.
        if ((arg == "--out" || arg == "--check" || arg == "--font") && i + 1 < argc) {
            (arg == "--out" ? out : arg == "--check" ? check : font) = argv[++i];
        } else {
            usage();
        }
    }
    // Equal means that both or neither were given; exactly one mode must be chosen.
    if (out.empty() == check.empty()) {
        usage();
    }
    // Check mode returns here, before anything is generated or written, and does not use the font.
    if (!check.empty()) {
        return checkOutputs(check) == 0 ? 0 : 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // The whole set is built in memory before the first write, so a run that stops inside generate
    // does not reach writeOutputs.
    const std::vector<OutputFile> files = generate(font);
    writeOutputs(out, files);
    // Taken before the listing is printed, so the time covers generating and writing.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const OutputFile& file : files) {
        std::printf("%-34s %9zu bytes\n", file.path.c_str(), file.bytes.size());
    }
    std::printf("wrote %zu files below %s in %.1f s\n", files.size(), out.c_str(), seconds);
    return 0;
}
