/*
 * Encodes pixels as PNG or HDR data in memory and writes finished byte buffers to disk. Both
 * encoders check the buffer's size, then let stb_image_write pass its output to appendBytes, which
 * collects it in a vector. writeOutputs stores such buffers under a root folder, and failures are
 * reported through fail.
 */
#include "Outputs.h"

#include <fstream>

#include <stb_image_write.h>

namespace AssetGen {

namespace {

// The context is the vector given to the stb call. Output may arrive in several pieces, so each is
// added at the end.
void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

} // namespace

std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    // Casting the width first makes the whole product size_t. An image of 256 x 256 with 4
    // channels needs 262144 bytes, 1024 per row.
    if (pixels.size() != static_cast<size_t>(width) * height * channels) {
        fail("PNG encoder: pixel buffer of the wrong size");
    }
    std::vector<uint8_t> bytes;
    if (stbi_write_png_to_func(appendBytes, &bytes, width, height, channels, pixels.data(),
                               width * channels) == 0) {
        fail("PNG encoder: stbi_write_png_to_func failed");
    }
    return bytes;
}

std::vector<uint8_t> encodeHdr(int width, int height, const std::vector<float>& rgb) {
    if (rgb.size() != static_cast<size_t>(width) * height * 3) {
        fail("HDR encoder: pixel buffer of the wrong size");
    }
    std::vector<uint8_t> bytes;
    if (stbi_write_hdr_to_func(appendBytes, &bytes, width, height, 3, rgb.data()) == 0) {
        fail("HDR encoder: stbi_write_hdr_to_func failed");
    }
    return bytes;
}

void writeOutputs(const std::filesystem::path& root, const std::vector<OutputFile>& files) {
    for (const OutputFile& file : files) {
        const std::filesystem::path path = root / file.path;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            fail(path.parent_path().string() + ": cannot create the folder: " + error.message());
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
        // Closing flushes buffered data, so the test below covers opening, writing and flushing
        // alike.
        out.close();
        if (!out) {
            fail(path.string() + ": cannot write the file");
        }
    }
}

} // namespace AssetGen
