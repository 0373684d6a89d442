/*
 * Builds OpenGL framebuffer objects from a specification and rebuilds them when the size changes.
 * The constructor, and later size changes, go through resize, which releases the old objects,
 * attaches new or borrowed colour and depth textures, and checks completeness. The specification
 * is live state rather than just input: its flags tell releaseOwned which textures may be deleted,
 * so they must describe the current attachments at that moment. setColorAttachment swaps in a
 * borrowed colour texture and updates those flags to match. Both resize, when it rebuilds, and
 * setColorAttachment leave framebuffer 0 bound, so a caller must bind its target again.
 */
#include "engine/renderer/Framebuffer.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"

namespace OrbEngine {

// The size is already in the copied specification, so without force resize would see no change and
// create nothing.
Framebuffer::Framebuffer(const FramebufferSpecification& spec) : specification(spec) {
    resize(spec.width, spec.height, true);
}

Framebuffer::~Framebuffer() {
    // GL calls need a context; once it is gone, its objects have gone with it and only the CPU
    // side is left to destroy.
    if (GLContext::alive())
        releaseOwned();
}

// Any use-existing depth flag makes this false, which keeps releaseOwned from deleting a borrowed
// texture.
bool Framebuffer::ownsDepthTexture() const {
    return (specification.depthAttachment || specification.depthStencilAttachment) &&
           !specification.useExistingDepth && !specification.useExistingDepthStencil;
}

// Deletes only what this object created but forgets every name, borrowed ones included, so calling
// it twice is harmless and resize can refill the lists from empty.
void Framebuffer::releaseOwned() {
    if (id)
        glDeleteFramebuffers(1, &id);
    id = 0;
    if (!specification.useExistingColor && !colorTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(colorTextures.size()), colorTextures.data());
    colorTextures.clear();
    if (ownsDepthTexture() && depthTexture)
        glDeleteTextures(1, &depthTexture);
    depthTexture = 0;
}

void Framebuffer::resize(uint32_t width, uint32_t height, bool force) {
    FramebufferSpecification& spec = specification;
    if (!force && width == spec.width && height == spec.height)
        return;
    // The size is recorded before the early returns below, so targets that need no new GL objects
    // still report their current size.
    spec.width = width;
    spec.height = height;
    if (spec.isDefaultTarget)
        return;
    // With nothing owned there is nothing to reallocate: the borrowed textures stay attached and
    // only the recorded size changes. A forced call goes on regardless, which is how the first
    // build happens.
    const bool ownsColor = !spec.useExistingColor && !spec.colorAttachments.empty();
    if (!force && !ownsColor && !ownsDepthTexture())
        return;

    if (id)
        releaseOwned();
    glGenFramebuffers(1, &id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);

    if (spec.useExistingColor && !spec.colorAttachments.empty())
        FatalError("Already using existing Color Attachment");
    if (spec.depthStencilAttachment && spec.depthAttachment)
        FatalError("Framebuffer can't have 2 Depth Attachments");
    // Own and borrowed depth exclude each other. With both set, ownsDepthTexture would be false
    // and a newly created texture would never be deleted.
    if ((spec.depthStencilAttachment || spec.depthAttachment) &&
        (spec.useExistingDepth || spec.useExistingDepthStencil))
        FatalError("Already using existing Depth Attachment");

    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    const auto samples = static_cast<GLsizei>(spec.samples);
    // 0 and 1 samples both mean an ordinary texture.
    const bool multisampled = spec.samples >= 2;

    // A borrowed texture goes to attachment 0, which a new framebuffer object already draws to, so
    // no draw buffer call is needed.
    if (spec.useExistingColor) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spec.existingColorTexture,
                               spec.existingColorLevel);
        colorTextures.push_back(spec.existingColorTexture);
    } else {
        for (std::size_t i = 0; i < spec.colorAttachments.size(); ++i) {
            const bool half = spec.colorAttachments[i] == 1;
            const GLenum internalFormat = half ? GL_RGBA16F : GL_RGBA8;
            GLuint texture = 0;
            glGenTextures(1, &texture);
            const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
            // Multisample textures take no filter or wrap parameters, so those are set in the
            // other branch only.
            if (multisampled) {
                glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
                glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, internalFormat, w, h, GL_FALSE);
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
            } else {
                glBindTexture(GL_TEXTURE_2D, texture);
                glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, GL_RGBA,
                             half ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glFramebufferTexture(GL_FRAMEBUFFER, attachment, texture, 0);
            }
            colorTextures.push_back(texture);
        }
        // A depth-only target has no colour attachment to write or read, and some GL versions call
        // a framebuffer incomplete if its draw buffer names a missing one.
        if (spec.colorAttachments.empty()) {
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        } else if (spec.colorAttachments.size() > 1) {
            // By default only attachment 0 receives output; with several, each must be listed.
            // Three attachments list GL_COLOR_ATTACHMENT0 to 2, in specification order.
            std::vector<GLenum> buffers;
            for (std::size_t i = 0; i < spec.colorAttachments.size(); ++i)
                buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
            glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        }
    }

    // Creates and attaches the owned depth texture. No pixels are uploaded, yet glTexImage2D still
    // requires a client format and type that fit the internal format, so callers pass matching
    // sets; the multisampled branch does not need them.
    auto createDepth = [&](GLenum internalFormat, GLenum clientFormat, GLenum type, GLenum attachment) {
        glGenTextures(1, &depthTexture);
        if (multisampled) {
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, depthTexture);
            glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, internalFormat, w, h, GL_FALSE);
        } else {
            glBindTexture(GL_TEXTURE_2D, depthTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, clientFormat, type,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glFramebufferTexture(GL_FRAMEBUFFER, attachment, depthTexture, 0);
    };
    if (spec.depthStencilAttachment) {
        createDepth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL_ATTACHMENT);
    } else if (spec.depthAttachment) {
        // Sized: with an unsized format a driver may choose 16 bits.
        createDepth(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT);
    } else if (spec.useExistingDepthStencil) {
        // Borrowed depth is stored in depthTexture as well, so readers find the name in one place
        // whoever owns it.
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, spec.existingDepthTexture,
                             static_cast<GLint>(spec.existingDepthLevel));
        depthTexture = spec.existingDepthTexture;
    } else if (spec.useExistingDepth && spec.existingDepthLayer >= 0) {
        // A layer of 0 or more attaches just that slice of an array texture, such as layer 2 for
        // the third. A negative layer falls through to the next branch, which attaches the whole
        // level.
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, spec.existingDepthTexture,
                                  static_cast<GLint>(spec.existingDepthLevel), spec.existingDepthLayer);
        depthTexture = spec.existingDepthTexture;
    } else if (spec.useExistingDepth) {
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, spec.existingDepthTexture,
                             static_cast<GLint>(spec.existingDepthLevel));
        depthTexture = spec.existingDepthTexture;
    }

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ORB_ERROR("Framebuffer status 0x{0:X} at {1}x{2}", status, width, height);
        FatalError("Framebuffer is incomplete!");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Framebuffer::setColorAttachment(uint32_t texture, uint32_t width, uint32_t height) {
    // Binding comes before the deletion because GL detaches a deleted texture only from the
    // framebuffer that is bound at the time.
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    if (!specification.useExistingColor) {
        if (!colorTextures.empty())
            glDeleteTextures(static_cast<GLsizei>(colorTextures.size()), colorTextures.data());
        // Left filled, this list would make the next rebuild fail its check against mixing own and
        // existing colour.
        specification.colorAttachments.clear();
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The earlier build may have set the draw buffer to GL_NONE or to several attachments; from
    // here on there is exactly one.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    specification.width = width;
    specification.height = height;
    // From now on the colour texture counts as borrowed: releaseOwned will not delete it, and a
    // rebuild attaches it again.
    specification.useExistingColor = true;
    specification.existingColorTexture = texture;
    specification.existingColorLevel = 0;
    colorTextures = {texture};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace OrbEngine
