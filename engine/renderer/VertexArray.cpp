/*
 * Turns a list of typed vertex elements into byte offsets and a stride, records these as
 * attributes of GL vertex arrays, and fills vertex, index and uniform buffers. A vertex buffer
 * needs its layout set before it is added to an array, because the offsets and stride are read at
 * that moment and later layout changes don't reach the array. Its contents may be replaced at any
 * time, since the GL name stays the same. The destructors make GL calls only while the context is
 * alive, so objects that outlive it skip the deletion.
 */
#include "engine/renderer/VertexArray.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"

namespace OrbEngine {

uint32_t shaderDataTypeSize(ShaderDataType type) {
    switch (type) {
    case ShaderDataType::Float:
        return 4;
    case ShaderDataType::Float2:
        return 8;
    case ShaderDataType::Float3:
        return 12;
    case ShaderDataType::Float4:
        return 16;
    // Nine floats packed tightly, without the padding std140 puts after each column.
    case ShaderDataType::Mat3:
        return 36;
    case ShaderDataType::Mat4:
        return 64;
    case ShaderDataType::Int:
        return 4;
    case ShaderDataType::Int2:
        return 8;
    case ShaderDataType::Int3:
        return 12;
    case ShaderDataType::Int4:
        return 16;
    case ShaderDataType::Bool:
        return 1;
    }
    return 0;
}

namespace {
// Components per attribute location. For a matrix this is the height of one column and, the
// matrices being square, also the number of columns, which addVertexBuffer relies on.
GLint componentCount(ShaderDataType type) {
    switch (type) {
    case ShaderDataType::Float:
    case ShaderDataType::Int:
    case ShaderDataType::Bool:
        return 1;
    case ShaderDataType::Float2:
    case ShaderDataType::Int2:
        return 2;
    case ShaderDataType::Float3:
    case ShaderDataType::Int3:
    case ShaderDataType::Mat3:
        return 3;
    case ShaderDataType::Float4:
    case ShaderDataType::Int4:
    case ShaderDataType::Mat4:
        return 4;
    }
    return 0;
}
} // namespace

VertexBuffer::VertexBuffer(uint64_t size, Usage usage) : capacity(size) {
    glCreateBuffers(1, &id);
    glNamedBufferData(id, static_cast<GLsizeiptr>(size), nullptr,
                      usage == Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

VertexBuffer::VertexBuffer(const void* data, uint64_t size) : capacity(size) {
    glCreateBuffers(1, &id);
    glNamedBufferData(id, static_cast<GLsizeiptr>(size), data, GL_STATIC_DRAW);
}

VertexBuffer::~VertexBuffer() {
    if (id && GLContext::alive())
        glDeleteBuffers(1, &id);
}

void VertexBuffer::setLayout(std::initializer_list<BufferElement> elements) {
    setLayout(std::vector<BufferElement>(elements));
}

// Elements are packed in list order without padding: Float3, Float3, Float2 get offsets 0, 12 and
// 24 and a stride of 32. The vertex struct in memory must match that exactly.
void VertexBuffer::setLayout(const std::vector<BufferElement>& elements) {
    layout = elements;
    uint64_t offset = 0;
    for (BufferElement& element : layout) {
        element.offset = offset;
        offset += element.size;
    }
    stride = static_cast<uint32_t>(offset);
}

void VertexBuffer::setData(const void* data, uint64_t size) {
    glNamedBufferData(id, static_cast<GLsizeiptr>(size), data, GL_DYNAMIC_DRAW);
    capacity = size;
}

VertexArray::VertexArray() {
    glCreateVertexArrays(1, &id);
}

VertexArray::~VertexArray() {
    if (!GLContext::alive())
        return;
    glDeleteVertexArrays(1, &id);
    if (indexBuffer && !sharesIndexBuffer)
        glDeleteBuffers(1, &indexBuffer);
}

void VertexArray::bind() const {
    glBindVertexArray(id);
}

// Keeps a reference to the buffer, so it lives at least as long as this array. Locations continue
// from nextAttribute across calls, so the order of buffers and of their elements must match the
// shader's attribute locations.
void VertexArray::addVertexBuffer(const std::shared_ptr<VertexBuffer>& buffer) {
    glBindVertexArray(id);
    // glVertexAttribPointer records whichever buffer is bound here, so this must come before the
    // loop.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    vertexBuffers.push_back(buffer);
    const auto stride = static_cast<GLsizei>(buffer->stride);
    for (const BufferElement& element : buffer->layout) {
        const GLint count = componentCount(element.type);
        const GLboolean normalized = element.normalized ? GL_TRUE : GL_FALSE;
        switch (element.type) {
        case ShaderDataType::Float:
        case ShaderDataType::Float2:
        case ShaderDataType::Float3:
        case ShaderDataType::Float4:
            glEnableVertexAttribArray(nextAttribute);
            glVertexAttribPointer(nextAttribute, count, GL_FLOAT, normalized, stride,
                                  reinterpret_cast<const void*>(element.offset));
            ++nextAttribute;
            break;
        case ShaderDataType::Mat3:
        case ShaderDataType::Mat4:
            // One location per column: a Mat4 at offset 0 takes four, with columns at bytes 0, 16,
            // 32 and 48.
            for (GLint column = 0; column < count; ++column) {
                glEnableVertexAttribArray(nextAttribute);
                glVertexAttribPointer(nextAttribute, count, GL_FLOAT, normalized, stride,
                                      reinterpret_cast<const void*>(element.offset + column * count * 4));
                glVertexAttribDivisor(nextAttribute, 1);
                ++nextAttribute;
            }
            break;
        case ShaderDataType::Int:
        case ShaderDataType::Int2:
        case ShaderDataType::Int3:
        case ShaderDataType::Int4:
            glEnableVertexAttribArray(nextAttribute);
            glVertexAttribIPointer(nextAttribute, count, GL_INT, stride,
                                   reinterpret_cast<const void*>(element.offset));
            ++nextAttribute;
            break;
        case ShaderDataType::Bool:
            glEnableVertexAttribArray(nextAttribute);
            glVertexAttribIPointer(nextAttribute, 1, GL_BOOL, stride,
                                   reinterpret_cast<const void*>(element.offset));
            ++nextAttribute;
            break;
        }
    }
    // Unbound, so that no later buffer binding can change this array by accident.
    glBindVertexArray(0);
}

void VertexArray::setIndexBuffer(const uint32_t* indices, uint64_t count) {
    // A second call replaces the indices in the array's own buffer rather than making another.
    if (!indexBuffer || sharesIndexBuffer)
        glCreateBuffers(1, &indexBuffer);
    sharesIndexBuffer = false;
    glNamedBufferData(indexBuffer, static_cast<GLsizeiptr>(count * sizeof(uint32_t)), indices,
                      GL_STATIC_DRAW);
    glVertexArrayElementBuffer(id, indexBuffer);
    indexCount = count;
}

void VertexArray::shareIndexBuffer(uint32_t buffer, uint64_t count) {
    // Only a buffer this array owns is deleted; a shared one is merely let go.
    if (indexBuffer && !sharesIndexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    glVertexArrayElementBuffer(id, buffer);
    indexBuffer = buffer;
    indexCount = count;
    sharesIndexBuffer = true;
}

UniformBuffer::UniformBuffer(uint32_t program, const char* blockName, uint32_t binding) {
    const GLuint index = glGetUniformBlockIndex(program, blockName);
    GLint bytes = 0;
    // A name that is no active block of the program leaves the size at 0, and upload then rejects
    // any other byte count.
    if (index != GL_INVALID_INDEX)
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &bytes);
    size = bytes;
    glGenBuffers(1, &id);
    // glGenBuffers only reserves a name. This bind creates the buffer object, and also sets the
    // general GL_UNIFORM_BUFFER target that the allocation below writes through.
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, id);
    glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
}

UniformBuffer::~UniformBuffer() {
    if (id && GLContext::alive())
        glDeleteBuffers(1, &id);
}

// The byte count must equal the block's size exactly, so any trailing padding GL reports belongs
// in the engine's struct too. The binding point refers to the buffer object, so it survives the
// new store.
void UniformBuffer::upload(const void* data, int32_t bytes) {
    if (bytes != size) {
        ORB_ERROR("Uniform block is {0} bytes, the engine writes {1}", size, bytes);
        FatalError("Buffer size mismatch!");
    }
    // A new store each frame (the driver orphans the one the previous frame may still read).
    glNamedBufferData(id, size, data, GL_DYNAMIC_DRAW);
}

} // namespace OrbEngine
