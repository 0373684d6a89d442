// A GL vertex array with its vertex buffers and 32-bit index buffer.
#pragma once

namespace OrbEngine {

class VertexArray {
public:
    virtual ~VertexArray() = default;
};

} // namespace OrbEngine
