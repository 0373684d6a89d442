/*
 * Creates OpenGL 2D and cube textures from image files, from RGBA bytes in memory or as empty
 * storage, and deletes them while the GL context is still alive. One format table supplies the
 * upload enums for file images, empty textures and cube faces. For file images, headers are probed
 * first, HDR data is scanned for truncated runs, and only then are pixels decoded and a GL texture
 * created, so a failed load makes no GL object. Each constructor leaves its new texture bound on
 * the active unit, replacing what was bound there.
 */
#include "engine/renderer/Texture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/platform/GLContext.h"

namespace OrbEngine {

namespace {
float anisotropyOfMaterials = 1.0f;
} // namespace

float materialAnisotropy() {
    return anisotropyOfMaterials;
}

// Only stores the level: no constructor here reads it, so textures that already exist keep the
// anisotropy they were created with.
void setMaterialAnisotropy(float level) {
    anisotropyOfMaterials = level;
}

// The three values go to glTexImage2D together: how GL stores the texels, then the channel layout
// and component type of the client data. The float formats take 32-bit client floats even when GL
// stores 16-bit ones.
TextureFormatInfo textureFormatInfo(TextureFormat format) {
    switch (format) {
    case TextureFormat::R8:
        return {GL_RED, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::RGB8:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA8:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA16F:
        return {GL_RGBA16F, GL_RGBA, GL_FLOAT};
    case TextureFormat::RGBA32F:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case TextureFormat::RGB16F:
        return {GL_RGB16F, GL_RGB, GL_FLOAT};
    case TextureFormat::RGB32F:
        return {GL_RGB32F, GL_RGB, GL_FLOAT};
    case TextureFormat::Depth32F:
        return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    }
    return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Acts on whichever texture is bound to `target`, so bind first. Trilinear applies to minification
// only, because magnification has no mipmap modes; any other value than Linear or Trilinear gives
// nearest sampling.
void applyTextureFilter(uint32_t target, TextureFilter filter) {
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
    if (filter == TextureFilter::Linear) {
        minFilter = magFilter = GL_LINEAR;
    } else if (filter == TextureFilter::Trilinear) {
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
        magFilter = GL_LINEAR;
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
}

// Walks the run-length data without decoding it. False means the data ends early or holds a zero
// count; true also covers files that the decoder rejects or reads flat by itself, so it doesn't
// promise a valid image.
bool radianceRunsComplete(std::string_view file) {
    // Header lines up to an empty line, then the resolution line "-Y <height> +X <width>".
    std::size_t at = 0;
    auto nextLine = [&](std::string_view& line) {
        const std::size_t end = file.find('\n', at);
        if (end == std::string_view::npos)
            return false;
        line = file.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view line;
    do {
        if (!nextLine(line))
            return true; // no pixel data: the decoder refuses the header itself
    } while (!line.empty());
    if (!nextLine(line))
        return true;
    // sscanf needs a terminated string, which a string_view doesn't guarantee, hence the copy.
    int height = 0, width = 0;
    if (std::sscanf(std::string(line).c_str(), "-Y %d +X %d", &height, &width) != 2)
        return true;
    // Outside 8 .. 32767 pixels wide the scanlines are flat, and the decoder reads past the end
    // as zeros without looping.
    if (width < 8 || width >= 32768)
        return true;

    auto byte = [&](int& value) {
        if (at >= file.size())
            return false;
        value = static_cast<unsigned char>(file[at++]);
        return true;
    };
    // Each encoded row starts with the bytes 2, 2 and the width in big-endian order: 2, 2, 4, 0
    // stands for (4 << 8) | 0 = 1024 pixels.
    for (int row = 0; row < height; ++row) {
        int c1 = 0, c2 = 0, hi = 0, lo = 0;
        if (!byte(c1) || !byte(c2) || !byte(hi))
            return false;
        if (c1 != 2 || c2 != 2 || (hi & 0x80))
            return true; // not run-length encoded: the rest decodes flat
        if (!byte(lo))
            return false;
        if (((hi << 8) | lo) != width)
            return true; // the decoder reports a corrupt scanline
        // The four channels of a row are stored one after another, each as runs and dumps that
        // must add up to exactly `width`.
        for (int channel = 0; channel < 4; ++channel) {
            for (int x = 0; x < width;) {
                int count = 0, value = 0;
                if (!byte(count))
                    return false;
                // A count above 128 repeats one value byte: 131 covers 3 pixels and takes one more
                // byte. A count of 5 is a dump, followed by 5 literal bytes.
                const bool run = count > 128;
                if (run)
                    count -= 128;
                if (count == 0)
                    return false; // an empty run or dump never advances
                if (count > width - x)
                    return true; // the decoder reports bad run-length data
                if (run ? !byte(value) : at + static_cast<std::size_t>(count) > file.size())
                    return false;
                if (!run)
                    at += static_cast<std::size_t>(count);
                x += count;
            }
        }
    }
    return true;
}

namespace {
GLint wrapMode(TextureWrap wrap) {
    switch (wrap) {
    case TextureWrap::Repeat:
        return GL_REPEAT;
    case TextureWrap::ClampToEdge:
        return GL_CLAMP_TO_EDGE;
    case TextureWrap::ClampToBorder:
        return GL_CLAMP_TO_BORDER;
    }
    return GL_REPEAT;
}
} // namespace

// Each early return comes before glGenTextures and leaves `loaded` unset, which is how callers can
// tell that the file gave no image.
Texture2D::Texture2D(const std::string& path, bool srgb, TextureWrap wrap, TextureFilter filter,
                     float anisotropy) {
    bool hdr = false;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        hdr = stbi_is_hdr_from_file(file) != 0;
        std::fclose(file);
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(path.c_str(), &w, &h, &channels))
        return;
    if (hdr) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!radianceRunsComplete(bytes.view()))
            return;
    }
    // Grey and grey-alpha files are expanded to three components, dropping any alpha; four-channel
    // files keep theirs. `channels` still reports the file's own count after decoding.
    const int components = channels > 3 ? 4 : 3;
    void* pixels = hdr ? static_cast<void*>(stbi_loadf(path.c_str(), &w, &h, &channels, components))
                       : static_cast<void*>(stbi_load(path.c_str(), &w, &h, &channels, components));
    if (!pixels)
        return;
    format = hdr ? (components == 4 ? TextureFormat::RGBA32F : TextureFormat::RGB32F)
                 : (components == 4 ? TextureFormat::RGBA8 : TextureFormat::RGB8);
    width = w;
    height = h;
    loaded = true;

    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    applyTextureFilter(GL_TEXTURE_2D, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(wrap));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);

    const TextureFormatInfo info = textureFormatInfo(format);
    GLint internalFormat = static_cast<GLint>(info.internalFormat);
    if (srgb)
        internalFormat = channels == 3 ? GL_SRGB : GL_SRGB_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, info.clientFormat, info.clientType, pixels);
    // Mip levels are derived from level 0, so this must follow the upload. GL has copied the
    // pixels by then, so they can be freed.
    glGenerateMipmap(GL_TEXTURE_2D);
    stbi_image_free(pixels);
}

// Allocates level 0 with undefined contents and leaves `loaded` alone. The filter is Linear
// because a mipmap filter would make a texture with no further levels incomplete.
Texture2D::Texture2D(TextureFormat textureFormat, int32_t w, int32_t h, float anisotropy)
    : width(w), height(h), format(textureFormat) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    applyTextureFilter(GL_TEXTURE_2D, TextureFilter::Linear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
    const TextureFormatInfo info = textureFormatInfo(format);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), w, h, 0, info.clientFormat,
                 info.clientType, nullptr);
}

// `rgba` must hold w * h * 4 bytes; they are copied during the call, so the caller keeps
// ownership.
Texture2D::Texture2D(const uint8_t* rgba, int32_t w, int32_t h, TextureFilter filter, TextureWrap wrap)
    : width(w), height(h), format(TextureFormat::RGBA8), loaded(true) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    applyTextureFilter(GL_TEXTURE_2D, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(wrap));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, 1.0f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
}

// A texture can outlive the GL context, and GL calls are invalid without one, hence the check.
Texture2D::~Texture2D() {
    if (id && GLContext::alive())
        glDeleteTextures(1, &id);
}

TextureCube::TextureCube(TextureFormat textureFormat, int32_t w, int32_t h, TextureFilter filter)
    : width(w), height(h), format(textureFormat) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    const TextureFormatInfo info = textureFormatInfo(format);
    // The six face targets are consecutive enum values, in the order +X, -X, +Y, -Y, +Z, -Z. Only
    // level 0 is allocated, so with a Trilinear filter the mip levels must be filled before
    // sampling.
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(info.internalFormat), w, h,
                     0, info.clientFormat, info.clientType, nullptr);
    applyTextureFilter(GL_TEXTURE_CUBE_MAP, filter);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

TextureCube::~TextureCube() {
    if (id && GLContext::alive())
        glDeleteTextures(1, &id);
}

// The key is used as the file path, and the image is stored as sRGB. A failed load still returns
// an object, not null, so check `loaded`.
template <>
std::unique_ptr<Texture2D> loadResource<Texture2D>(const std::string& key) {
    return std::make_unique<Texture2D>(key, true, TextureWrap::Repeat, TextureFilter::Trilinear, 1.0f);
}

// The key is ignored: every call gives a new 1x1 cube whose texels are undefined until something
// writes them.
template <>
std::unique_ptr<TextureCube> loadResource<TextureCube>(const std::string&) {
    auto cube = std::make_unique<TextureCube>(TextureFormat::RGBA8, 1, 1, TextureFilter::Linear);
    return cube;
}

} // namespace OrbEngine
