// Direction through texel (x, y) of a cube face, faces ordered +X, -X, +Y, -Y, +Z, -Z.
vec3 cubeDirection(uint face, uvec2 texel, float size) {
    vec2 uv = (vec2(texel) + 0.5) / size * 2.0 - 1.0;
    switch (face) {
    case 0u: return normalize(vec3(1.0, -uv.y, -uv.x));
    case 1u: return normalize(vec3(-1.0, -uv.y, uv.x));
    case 2u: return normalize(vec3(uv.x, 1.0, uv.y));
    case 3u: return normalize(vec3(uv.x, -1.0, -uv.y));
    case 4u: return normalize(vec3(uv.x, -uv.y, 1.0));
    default: return normalize(vec3(-uv.x, -uv.y, -1.0));
    }
}
