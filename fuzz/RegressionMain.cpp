// orb-fuzz-regression <target> <file or folder>...: feeds every file to the fuzz target, in name
// order, in one process. Ends with a failure status when the target is unknown or a path is
// missing; a crash or a sanitizer report ends it on its own.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orb-fuzz-regression <target> <file or folder>...\n");
        return 2;
    }
    const OrbFuzz::Entry entry = OrbFuzz::findTarget(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "orb-fuzz-regression: no target \"%s\"\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& file : fs::directory_iterator(argv[i]))
                if (file.is_regular_file())
                    inputs.push_back(file.path());
        } else if (fs::is_regular_file(argv[i], ec)) {
            inputs.emplace_back(argv[i]);
        } else {
            std::fprintf(stderr, "orb-fuzz-regression: no file or folder %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());

    OrbFuzz::setUp();
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        entry(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    std::printf("%s: %zu inputs handled\n", argv[1], inputs.size());
    return 0;
}
