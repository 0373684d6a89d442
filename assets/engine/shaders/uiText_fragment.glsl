#version 450 core
#include "bindings.h"

// Glyph coverage from a font atlas (single channel, glyphs rasterised at 256 px, four mip
// levels). Small text shrinks many atlas texels into one pixel, so the coverage is averaged over
// the pixel's footprint: four bilinear taps spread across it, from the level whose texels bring
// it down to at most four. The tap count is fixed (a loop whose count varies from pixel to pixel
// runs several times slower under a software rasteriser). Taps are kept inside the glyph's own
// atlas rectangle, and the atlas's layout keeps every level's texels to one glyph, so a
// neighbour never bleeds in.
in vec2 v_Uv;
in vec2 v_Corner; // (0, 0) at the quad's bottom-left corner, (1, 1) at its top-right
flat in vec4 v_Color;
flat in int v_FontSlot;

layout(location = 0) out vec4 o_Color;

layout(binding = 0) uniform sampler2D u_Fonts[ORB_UI_FONT_UNITS];

const float COARSEST_LEVEL = 3.0;

float coverage(sampler2D atlas, vec2 dx, vec2 dy, vec2 uvMin, vec2 uvMax) {
    vec2 texels = vec2(textureSize(atlas, 0));
    float footprint = max(length(dx * texels), length(dy * texels));
    float level = clamp(ceil(log2(max(footprint, 1.0) * 0.25)), 0.0, COARSEST_LEVEL);
    float sum = 0.0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            vec2 offset = vec2(i, j) * 0.5 - 0.25;
            sum += textureLod(atlas, clamp(v_Uv + offset.x * dx + offset.y * dy, uvMin, uvMax), level).r;
        }
    }
    return sum * 0.25;
}

void main() {
    // Derivatives before any branching: quads are axis-aligned, so u follows the corner's x and
    // v its y, and the glyph's atlas rectangle follows from the two planes.
    vec2 dx = dFdx(v_Uv);
    vec2 dy = dFdy(v_Uv);
    vec2 cornerStep = vec2(dFdx(v_Corner.x), dFdy(v_Corner.y));
    vec2 uvMin = vec2(0.0);
    vec2 uvMax = vec2(1.0);
    if (abs(cornerStep.x) > 1e-8 && abs(cornerStep.y) > 1e-8) {
        vec2 uvPerCorner = vec2(dx.x, dy.y) / cornerStep;
        vec2 atOrigin = v_Uv - v_Corner * uvPerCorner;
        vec2 atFar = atOrigin + uvPerCorner;
        uvMin = min(atOrigin, atFar);
        uvMax = max(atOrigin, atFar);
    }

    float alpha;
    switch (v_FontSlot) {
    case 1: alpha = coverage(u_Fonts[1], dx, dy, uvMin, uvMax); break;
    case 2: alpha = coverage(u_Fonts[2], dx, dy, uvMin, uvMax); break;
    default: alpha = coverage(u_Fonts[0], dx, dy, uvMin, uvMax); break;
    }
    if (alpha <= 0.0)
        discard;
    o_Color = vec4(v_Color.rgb, v_Color.a * alpha);
}
