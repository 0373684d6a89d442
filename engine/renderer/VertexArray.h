// Vertex buffers with an attribute layout, vertex arrays with a 32-bit index buffer, and
// uniform buffers sized from a program's block. A vertex buffer is shared by reference counting
// between the vertex arrays that use it; the last owner deletes the GL buffer. A vertex array
// deletes its index buffer unless it shares another array's (sharesIndexBuffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace OrbEngine {

enum class ShaderDataType : int32_t {
    Float = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Mat3 = 4,
    Mat4 = 5,
    Int = 6,
    Int2 = 7,
    Int3 = 8,
    Int4 = 9,
    Bool = 10,
};

// Bytes of one attribute of that type.
uint32_t shaderDataTypeSize(ShaderDataType type);

struct BufferElement {
    ShaderDataType type = ShaderDataType::Float;
    uint32_t size = 0;   // bytes
    uint64_t offset = 0; // bytes from the start of a vertex, computed by setLayout
    bool normalized = false;

    BufferElement() = default;
    BufferElement(ShaderDataType t, bool norm = false)
        : type(t), size(shaderDataTypeSize(t)), normalized(norm) {}
};

class VertexBuffer {
public:
    enum class Usage : int32_t { Static = 0, Dynamic = 1 };

    // `size` bytes with no data.
    VertexBuffer(uint64_t size, Usage usage);
    // Static-draw buffer filled with `size` bytes of `data`.
    VertexBuffer(const void* data, uint64_t size);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // Copies the elements and computes their offsets and the stride.
    void setLayout(std::initializer_list<BufferElement> elements);
    void setLayout(const std::vector<BufferElement>& elements);
    // Re-specifies the whole content with dynamic usage (per-frame streams).
    void setData(const void* data, uint64_t size);

    uint32_t id = 0;
    std::vector<BufferElement> layout;
    uint32_t stride = 0;
    uint64_t capacity = 0; // bytes currently allocated
};

class VertexArray {
public:
    VertexArray();
    ~VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // Describes the buffer's attributes at the next free locations (matrices take one location
    // per column and advance once per instance).
    void addVertexBuffer(const std::shared_ptr<VertexBuffer>& buffer);
    // Creates a static index buffer.
    void setIndexBuffer(const uint32_t* indices, uint64_t count);
    // Uses another array's index buffer; it is never deleted through this array.
    void shareIndexBuffer(uint32_t buffer, uint64_t count);
    void bind() const;

    uint32_t id = 0;
    uint32_t indexBuffer = 0;
    uint64_t indexCount = 0;
    uint32_t nextAttribute = 0;
    std::vector<std::shared_ptr<VertexBuffer>> vertexBuffers;
    bool sharesIndexBuffer = false;
};

class UniformBuffer {
public:
    // Sized from the block `blockName` of `program` and bound to `binding`.
    UniformBuffer(uint32_t program, const char* blockName, uint32_t binding);
    ~UniformBuffer();
    UniformBuffer(const UniformBuffer&) = delete;
    UniformBuffer& operator=(const UniformBuffer&) = delete;

    // Replaces the whole content; a size other than the block's is fatal ("Buffer size mismatch!").
    void upload(const void* data, int32_t bytes);

    uint32_t id = 0;
    int32_t size = 0;
};

} // namespace OrbEngine
