// Render targets described by a plain specification. A framebuffer owns the colour and depth
// textures it creates and rebuilds them on resize; textures given as "existing" belong to
// someone else and are only attached. Resizing invalidates the GL names of owned textures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace OrbEngine {

struct FramebufferSpecification {
    uint32_t width = 0; // pixels; always the current size
    uint32_t height = 0;
    std::array<float, 4> clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool depthStencilAttachment = false; // own GL_DEPTH24_STENCIL8 texture
    bool depthAttachment = false;        // own GL_DEPTH_COMPONENT32F texture
    bool useExistingDepthStencil = false;
    bool useExistingDepth = false;
    uint32_t existingDepthTexture = 0; // GL name owned elsewhere
    uint32_t existingDepthLevel = 0;
    int32_t existingDepthLayer = -1;       // an array texture's one layer to attach (-1: all of them)
    std::vector<int32_t> colorAttachments; // one own texture each: 1 = RGBA16F, other = RGBA8
    bool useExistingColor = false;
    uint32_t existingColorTexture = 0;
    int32_t existingColorLevel = 0;
    uint32_t samples = 1;
    bool isDefaultTarget = false; // the window's framebuffer (name 0); nothing is created
};

class Framebuffer {
public:
    // Builds the GL objects as a forced resize to the specification's size. Conflicting
    // attachments are fatal, as is an incomplete framebuffer.
    explicit Framebuffer(const FramebufferSpecification& specification);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    void resize(uint32_t width, uint32_t height, bool force = false);
    // Re-targets the framebuffer at a colour texture owned elsewhere (level 0).
    void setColorAttachment(uint32_t texture, uint32_t width, uint32_t height);

    bool ownsDepthTexture() const;

    FramebufferSpecification specification;
    uint32_t id = 0;
    std::vector<uint32_t> colorTextures;
    uint32_t depthTexture = 0;

private:
    void releaseOwned();
};

} // namespace OrbEngine
