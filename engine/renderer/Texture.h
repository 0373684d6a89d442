// 2D and cube-map textures. Textures loaded by path are resources of the Texture2D cache (keyed
// by path) and live until process exit; the renderer's own textures live as long as the
// renderer. Destroying a texture deletes its GL object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ResourceManager.h"

namespace OrbEngine {

enum class TextureFormat : int32_t {
    R8 = 0,
    RGB8 = 1,
    RGBA8 = 2,
    RGBA16F = 3,
    RGBA32F = 4,
    RGB16F = 5,
    RGB32F = 6,
    Depth32F = 7,
};

enum class TextureFilter : int32_t { Nearest = 0, Linear = 1, Trilinear = 2 };
enum class TextureWrap : int32_t { Repeat = 0, ClampToEdge = 1, ClampToBorder = 2 };

// The GL enumerations of a TextureFormat.
struct TextureFormatInfo {
    uint32_t internalFormat;
    uint32_t clientFormat;
    uint32_t clientType;
};
// The GL enumerations of `format`.
TextureFormatInfo textureFormatInfo(TextureFormat format);

// A 2D texture with its GL object; an image file's is cached under its path.
class Texture2D {
public:
    // Loads an image file (path already resolved). 8-bit images become RGB8/RGBA8 (GL_SRGB or
    // GL_SRGB_ALPHA when srgb is set), HDR images RGB32F/RGBA32F; the full mipmap chain is
    // generated. A file that is missing or does not decode (radianceRunsComplete below included)
    // leaves the texture without a GL object and `loaded` false, silently: callers that need the
    // image check `loaded`.
    Texture2D(const std::string& path, bool srgb, TextureWrap wrap, TextureFilter filter, float anisotropy);
    // An empty texture of that size (linear filtering, clamp to edge, no mipmaps).
    Texture2D(TextureFormat format, int32_t width, int32_t height, float anisotropy);
    // Wraps pixel data already in memory (RGBA8 rows top first), for generated images.
    Texture2D(const uint8_t* rgba, int32_t width, int32_t height, TextureFilter filter, TextureWrap wrap);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    bool loaded = false;
};

// The anisotropic filtering that textures named by materials and models are made with: the
// settings' anisotropic_filtering, which the application sets at start-up (1, none, until then).
float materialAnisotropy();
// Sets the anisotropy for textures made from now on.
void setMaterialAnisotropy(float level);

// A cube-map texture (sky and environment lighting maps) with its GL object.
class TextureCube {
public:
    // An empty cube map with six faces of level 0 allocated; clamp to edge on S, T and R.
    TextureCube(TextureFormat format, int32_t width, int32_t height, TextureFilter filter);
    ~TextureCube();
    TextureCube(const TextureCube&) = delete;
    TextureCube& operator=(const TextureCube&) = delete;

    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    TextureFormat format = TextureFormat::RGBA8;
};

// Whether the run-length encoded scanlines of a Radiance (.hdr) file are complete and every run
// advances. stb_image loops forever on a zero-length run, which a file cut short is enough to
// produce (reads past the end give zeros); such files count as not decodable.
bool radianceRunsComplete(std::string_view file);

// Applies a filter mode to the texture bound at `target`.
void applyTextureFilter(uint32_t target, TextureFilter filter);

// The texture cache's loader: the image at the key's path with the default options.
template <>
std::unique_ptr<Texture2D> loadResource<Texture2D>(const std::string& key);
// The cube-map cache's loader: a 1x1 cube map (callers make their own and add them).
template <>
std::unique_ptr<TextureCube> loadResource<TextureCube>(const std::string& key);

} // namespace OrbEngine
