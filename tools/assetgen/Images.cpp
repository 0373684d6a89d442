/*
 * Computes pixels from formulas and hash noise and returns them as encoded files in memory, each
 * paired with its output path; nothing here writes to disk. The sky is stored as linear float
 * radiance, the BRDF table as raw 8-bit numbers, and the tile, brick and ramp textures as sRGB
 * bytes. Their noise is built in layers: an integer hash feeds lattice values, which are
 * interpolated and then summed over octaves. There is no shared mutable state and no random
 * source, so the generators can run in any order. The sky mapping and the sun direction share one
 * azimuth convention and must change together.
 */
#include "Images.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "Canvas.h"
#include "Characters.h"
#include "Outputs.h"

namespace AssetGen {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// Integer hash (a fixed mix of shifts and multiplications) for deterministic noise.
uint32_t hash(uint32_t x) {
    // Unsigned arithmetic wraps by definition, which the multiplications rely on. Zero maps to
    // zero, so callers mix in coordinates and a seed.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Maps a lattice point to [0, 1). Dropping the low 8 bits leaves 24, which a float holds exactly,
// so the largest result is 16777215 / 16777216 and never rounds up to 1. Negative coordinates are
// fine because the cast to unsigned wraps.
float hashUnit(int x, int y, uint32_t seed) {
    const uint32_t h = hash(static_cast<uint32_t>(x) * 0x9e3779b1U ^ hash(static_cast<uint32_t>(y) + seed));
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float valueNoise(const glm::vec2& p, uint32_t seed) {
    // Uses floor rather than truncation so that cells stay equally wide below zero: -0.25 falls in
    // cell -1 with fraction 0.75.
    const glm::vec2 cell = glm::floor(p);
    const glm::vec2 f = p - cell;
    // The cubic weight has zero slope at both ends of a cell, which hides the lattice lines that
    // plain linear blending would show.
    const glm::vec2 s = f * f * (3.0f - 2.0f * f);
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    const float a = hashUnit(x, y, seed);
    const float b = hashUnit(x + 1, y, seed);
    const float c = hashUnit(x, y + 1, seed);
    const float d = hashUnit(x + 1, y + 1, seed);
    return glm::mix(glm::mix(a, b, s.x), glm::mix(c, d, s.x), s.y);
}

// Each octave has half the amplitude of the one before, and dividing by the summed amplitudes
// (0.96875 for 5 octaves) keeps the result in the range of a single octave. At least one octave is
// needed, otherwise this divides zero by zero.
float fractalNoise(glm::vec2 p, uint32_t seed, int octaves) {
    float sum = 0.0f;
    float amplitude = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(p, seed + static_cast<uint32_t>(i) * 101U);
        total += amplitude;
        // The factor just off 2 and the offset keep the lattices of successive octaves from lining
        // up, at the origin in particular.
        p = p * 2.03f + glm::vec2(17.1f, 9.7f);
        amplitude *= 0.5f;
    }
    return sum / total;
}

// ------------------------------------------------------------------------------------------------ sky

constexpr float kSunElevationDegrees = 40.0f;
constexpr float kSunAzimuthDegrees = 35.0f; // from -z towards +x
constexpr float kSunRadius = 0.021f;        // radians, about 1.2 degrees (drawn larger than the real sun)

// Expects a unit vector, since d.y is read as the sine of the elevation and the dot product as the
// cosine of the angle to the sun. The result is linear and goes far above 1 near the sun.
glm::vec3 skyRadiance(const glm::vec3& d) {
    const glm::vec3 sun = sunDirection();
    const glm::vec3 zenith(0.03f, 0.10f, 0.45f);
    const glm::vec3 horizon(0.78f, 0.86f, 0.98f);
    const glm::vec3 sunColour(1.0f, 0.93f, 0.80f);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float angle = std::acos(std::clamp(glm::dot(d, sun), -1.0f, 1.0f));
    // A wide faint halo plus a narrow bright one: the factors add up to 2.85 at the sun's centre,
    // but only about 0.13 is left 0.35 radians away.
    const glm::vec3 glow = sunColour * (0.35f * std::exp(-angle / 0.35f) + 2.5f * std::exp(-angle / 0.05f));

    glm::vec3 colour;
    if (d.y >= 0.0f) {
        // An exponent below 1 concentrates the gradient near the horizon: at d.y = 0.1 the mix is
        // already about 35% zenith colour.
        colour = glm::mix(horizon, zenith, std::pow(d.y, 0.45f));
        // Soft clouds on a plane above the viewer, fading out towards the horizon.
        const float fade = smoothstep(0.03f, 0.25f, d.y);
        // Besides saving work, this keeps the division by d.y away from zero, because the fade
        // only starts above 0.03.
        if (fade > 0.0f) {
            const glm::vec2 onPlane = glm::vec2(d.x, d.z) / d.y;
            const float n = fractalNoise(onPlane * 1.3f + glm::vec2(3.2f, 7.9f), 7U, 5);
            const float cover = smoothstep(0.52f, 0.78f, n) * fade;
            const glm::vec3 cloud = glm::vec3(0.95f, 0.96f, 1.0f) * (0.75f + 0.35f * n) + glow * 0.6f;
            colour = glm::mix(colour, cloud, 0.85f * cover);
        }
        colour += glow;
    } else {
        const glm::vec3 groundFar(0.16f, 0.14f, 0.12f);
        const glm::vec3 groundNear(0.05f, 0.045f, 0.04f);
        // The exponential is 1 at the horizon, giving the far colour, and about 0.0025 straight
        // down, giving the near colour.
        const glm::vec3 ground = glm::mix(groundNear, groundFar, std::exp(d.y * 6.0f));
        colour = glm::mix(ground, horizon * 0.8f + glow * 0.3f, smoothstep(-0.04f, 0.0f, d.y));
    }
    // Sun disc with a softened, slightly darker limb.
    if (angle < kSunRadius * 1.3f) {
        // The disc fades out exactly at the radius tested by the enclosing condition, so the
        // cut-off leaves no visible edge. Change both 1.3 factors together.
        const float disc = 1.0f - smoothstep(kSunRadius * 0.8f, kSunRadius * 1.3f, angle);
        // Falls from 1 at the centre to 0.7 at the nominal radius; the floor of 0.5 below takes
        // over only at the outermost rim of the soft edge.
        const float limb = 1.0f - 0.3f * (angle / kSunRadius) * (angle / kSunRadius);
        colour += sunColour * 160.0f * disc * std::max(limb, 0.5f);
    }
    return colour;
}

// ------------------------------------------------------------------------------------------------ BRDF table

// Hammersley point i of n: (i / n, radical inverse of i in base 2).
glm::dvec2 hammersley(uint32_t i, uint32_t n) {
    // Reverses the 32 bits by swapping halves, then ever smaller or larger groups, and scales by
    // 2^-32. For i = 6, binary 110 becomes the fraction 0.011, which is 0.375. The second
    // coordinate stays below 1, which the half-vector formula in makeBrdfLut needs.
    uint32_t bits = i;
    bits = (bits << 16U) | (bits >> 16U);
    bits = ((bits & 0x55555555U) << 1U) | ((bits & 0xAAAAAAAAU) >> 1U);
    bits = ((bits & 0x33333333U) << 2U) | ((bits & 0xCCCCCCCCU) >> 2U);
    bits = ((bits & 0x0F0F0F0FU) << 4U) | ((bits & 0xF0F0F0F0U) >> 4U);
    bits = ((bits & 0x00FF00FFU) << 8U) | ((bits & 0xFF00FF00U) >> 8U);
    return {static_cast<double>(i) / n, static_cast<double>(bits) * 2.3283064365386963e-10};
}

// The shadowing term for one direction; the caller multiplies the view and light terms. It is 1 at
// normal incidence and falls towards grazing angles, faster for larger k.
double smithGgxSchlick(double nDotX, double k) {
    return nDotX / (nDotX * (1.0 - k) + k);
}

// ------------------------------------------------------------------------------------------------ textures

struct Image {
    int width;
    int height;
    std::vector<uint8_t> rgba;

    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 255) {}
    // Takes linear colour and stores it sRGB-encoded and opaque. Coordinates are not checked, so
    // they must lie inside the image.
    void set(int x, int y, const glm::vec3& linear) {
        uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
        p[0] = encodeSrgb(linear.r);
        p[1] = encodeSrgb(linear.g);
        p[2] = encodeSrgb(linear.b);
        p[3] = 255;
    }
    OutputFile png(const std::string& path) const { return {path, encodePng(width, height, 4, rgba)}; }
};

// Square tiles `tile` pixels wide separated by grout, with a bevel and per-tile tone changes.
Image tiledFloor(int size, int tile, const glm::vec3& light, const glm::vec3& dark, const glm::vec3& grout,
                 bool checker, uint32_t seed) {
    Image image(size, size);
    const float groutHalf = 2.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int tx = x / tile;
            const int ty = y / tile;
            const float fx = static_cast<float>(x % tile) + 0.5f;
            const float fy = static_cast<float>(y % tile) + 0.5f;
            // Distance from the pixel centre to the nearest tile border. Each tile draws only its
            // own half of the grout, so two neighbours together make a joint 5 pixels wide.
            const float edge = std::min(std::min(fx, tile - fx), std::min(fy, tile - fy));
            const float tone = hashUnit(tx, ty, seed);
            glm::vec3 colour = checker && ((tx + ty) % 2 == 1) ? dark : light;
            // Without the checker pattern each tile gets its own mix, from 35% to 100% of the
            // light colour, so no tile is fully dark.
            if (!checker) {
                colour = glm::mix(dark, light, 0.35f + 0.65f * tone);
            }
            const float grain = fractalNoise(glm::vec2(x, y) * 0.09f, seed + 11U, 4);
            colour *= 0.9f + 0.2f * grain;
            // Bevel: lit upper-left edges, shaded lower-right edges.
            const float bevel = 1.0f - smoothstep(groutHalf, groutHalf + 5.0f, edge);
            // This is +1 in the upper-left quarter of a tile, -1 in the lower-right and 0 in the
            // other two, so the bevel changes brightness by at most 12% either way.
            const float lightSide =
                (fx < tile - fx ? 1.0f : -1.0f) * 0.5f + (fy < tile - fy ? 1.0f : -1.0f) * 0.5f;
            colour *= 1.0f + 0.12f * bevel * lightSide;
            const float groutMix = 1.0f - smoothstep(groutHalf - 0.75f, groutHalf + 0.75f, edge);
            image.set(x, y, glm::mix(colour, grout * (0.85f + 0.3f * grain), groutMix));
        }
    }
    return image;
}

// Courses of bricks, each `course` pixels high and twice as long, every other course shifted by half a brick.
Image brickWall(int size, int course, const glm::vec3& brick, const glm::vec3& mortar, uint32_t seed) {
    Image image(size, size);
    const int length = 2 * course;
    const float mortarHalf = 3.0f;
    for (int y = 0; y < size; ++y) {
        const int row = y / course;
        const int shift = (row % 2) * (length / 2);
        for (int x = 0; x < size; ++x) {
            // Wrapping by the image size gives a brick cut by the right edge the same tone as its
            // other half on the left. With size 256 and course 64, x = 250 in row 1 becomes 58 and
            // x = 0 becomes 64, both column 0. This needs a size that is a multiple of the brick
            // length.
            const int column = ((x + shift) % size) / length;
            const float fx = static_cast<float>((x + shift) % length) + 0.5f;
            const float fy = static_cast<float>(y % course) + 0.5f;
            const float edge = std::min(std::min(fx, length - fx), std::min(fy, course - fy));
            const float tone = hashUnit(column, row, seed);
            const float grain = fractalNoise(glm::vec2(x, y) * 0.12f, seed + 5U, 4);
            glm::vec3 colour = brick * (0.8f + 0.35f * tone) * (0.88f + 0.24f * grain);
            const float bevel = 1.0f - smoothstep(mortarHalf, mortarHalf + 4.0f, edge);
            colour *= 1.0f + 0.18f * bevel * (fy < course - fy ? 1.0f : -1.0f);
            const float mortarMix = 1.0f - smoothstep(mortarHalf - 0.75f, mortarHalf + 0.75f, edge);
            image.set(x, y, glm::mix(colour, mortar * (0.9f + 0.2f * grain), mortarMix));
        }
    }
    return image;
}

// Ramp surface: treads across the slope every quarter of the image, with a darker nosing strip at each edge.
Image rampTreads(int size, const glm::vec3& base, const glm::vec3& nosing, uint32_t seed) {
    Image image(size, size);
    const int tread = size / 4;
    for (int y = 0; y < size; ++y) {
        const float fy = static_cast<float>(y % tread) + 0.5f;
        for (int x = 0; x < size; ++x) {
            // The noise changes eight times faster down the image than across it, which stretches
            // the grain into streaks along the treads.
            const float grain = fractalNoise(glm::vec2(x, y) * glm::vec2(0.05f, 0.4f), seed, 4);
            glm::vec3 colour = base * (0.85f + 0.3f * grain);
            const float strip = 1.0f - smoothstep(4.0f, 6.0f, fy);
            const float ridges = (x / 6) % 2 == 0 ? 1.0f : 0.8f;
            colour = glm::mix(colour, nosing * ridges, strip);
            // Darkens the last 5 pixels of a tread by up to 25%, just before the next nosing strip
            // begins.
            colour *=
                1.0f - 0.25f * smoothstep(static_cast<float>(tread) - 5.0f, static_cast<float>(tread), fy);
            image.set(x, y, colour);
        }
    }
    return image;
}

// Copies the atlas bytes as they are, bypassing set(), so no second sRGB encoding is applied.
Image fromAtlas(const AtlasImage& atlas) {
    Image image(atlas.width, atlas.height);
    image.rgba = atlas.rgba;
    return image;
}

} // namespace

// Equirectangular mapping with v = 0 straight up and u = 0.5 facing -z; u = 0.75 at v = 0.5 gives
// +x. The result has unit length, as skyRadiance requires.
glm::vec3 skyDirection(float u, float v) {
    const float azimuth = (u - 0.5f) * glm::two_pi<float>();
    const float polar = v * glm::pi<float>();
    return {std::sin(polar) * std::sin(azimuth), std::cos(polar), -std::sin(polar) * std::cos(azimuth)};
}

// Gives roughly (0.44, 0.64, -0.63), which skyDirection reaches at about u = 0.597, v = 0.278.
glm::vec3 sunDirection() {
    const float elevation = glm::radians(kSunElevationDegrees);
    const float azimuth = glm::radians(kSunAzimuthDegrees);
    return {std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
            -std::cos(elevation) * std::cos(azimuth)};
}

OutputFile makeSky() {
    std::vector<float> rgb(static_cast<size_t>(kSkyWidth) * kSkyHeight * 3);
    // 2 x 2 samples per pixel so the sun disc and the cloud edges are smooth.
    for (int y = 0; y < kSkyHeight; ++y) {
        for (int x = 0; x < kSkyWidth; ++x) {
            glm::vec3 sum(0.0f);
            for (int sy = 0; sy < 2; ++sy) {
                for (int sx = 0; sx < 2; ++sx) {
                    const float u = (static_cast<float>(x) + 0.25f + 0.5f * sx) / kSkyWidth;
                    const float v = (static_cast<float>(y) + 0.25f + 0.5f * sy) / kSkyHeight;
                    sum += skyRadiance(skyDirection(u, v));
                }
            }
            // Averages linear radiance without clamping, so the sun keeps its full intensity in
            // the HDR file.
            const glm::vec3 value = sum * 0.25f;
            float* p = &rgb[(static_cast<size_t>(y) * kSkyWidth + x) * 3];
            p[0] = value.r;
            p[1] = value.g;
            p[2] = value.b;
        }
    }
    return {kSkyPath, encodeHdr(kSkyWidth, kSkyHeight, rgb)};
}

OutputFile makeBrdfLut() {
    // Split-sum integration of the GGX specular lobe (Karis 2013): for each (NdotV, roughness) the scale A
    // and bias B with F0 * A + B = the directional albedo. GGX alpha = roughness^2 for the importance
    // sampling; the Smith-Schlick geometry term uses the image-based-lighting k = alpha / 2 = roughness^2
    // / 2.
    const int size = kBrdfLutSize;
    const uint32_t samples = kBrdfSamples;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    std::vector<glm::dvec3> halfVectors(samples);
    for (int row = 0; row < size; ++row) {
        // Sampling at texel centres keeps roughness, and nDotV below, above zero; nDotV is a
        // divisor further down.
        const double roughness = (row + 0.5) / size; // rows top first: t = roughness
        const double alpha = roughness * roughness;
        const double k = alpha / 2.0;
        for (uint32_t i = 0; i < samples; ++i) {
            // The half vectors depend on roughness alone, so one set per row serves all its
            // columns.
            const glm::dvec2 xi = hammersley(i, samples);
            const double phi = 2.0 * kPiD * xi.x;
            // Inverts the GGX distribution: xi.y = 0 gives the normal itself, and larger values
            // tilt away from it, more widely for a larger alpha.
            const double cosTheta = std::sqrt((1.0 - xi.y) / (1.0 + (alpha * alpha - 1.0) * xi.y));
            const double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
            halfVectors[i] = glm::dvec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        }
        for (int column = 0; column < size; ++column) {
            const double nDotV = (column + 0.5) / size;
            const glm::dvec3 view(std::sqrt(1.0 - nDotV * nDotV), 0.0, nDotV);
            double a = 0.0;
            double b = 0.0;
            for (const glm::dvec3& h : halfVectors) {
                const double vDotH = glm::dot(view, h);
                const glm::dvec3 light = 2.0 * vDotH * h - view;
                const double nDotL = light.z;
                // Directions below the surface add nothing but still count in the division by the
                // sample count, so their energy is lost rather than redistributed.
                if (nDotL <= 0.0) {
                    continue;
                }
                const double g = smithGgxSchlick(nDotV, k) * smithGgxSchlick(nDotL, k);
                // The GGX density in the BRDF cancels against the sampling density, which is why
                // no distribution term appears here.
                const double visibility = g * std::max(vDotH, 0.0) / (h.z * nDotV);
                const double fresnel = std::pow(1.0 - std::max(vDotH, 0.0), 5.0);
                // Schlick's F0 + (1 - F0) * fresnel is regrouped as F0 * (1 - fresnel) + fresnel,
                // so F0 factors out and the table works for any material.
                a += (1.0 - fresnel) * visibility;
                b += fresnel * visibility;
            }
            uint8_t* p = &pixels[(static_cast<size_t>(row) * size + column) * 4];
            // Stored as plain linear values, A in red and B in green, without sRGB encoding; a
            // reader must not decode them as colour.
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(a / samples, 0.0, 1.0) * 255.0));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(b / samples, 0.0, 1.0) * 255.0));
            p[2] = 0;
            p[3] = 255;
        }
    }
    return {kBrdfLutPath, encodePng(size, size, 4, pixels)};
}

OutputFile makeIcon() {
    constexpr int size = 64;
    Canvas canvas(size, size, glm::vec4(0.0f));
    // Ghost silhouette: dome, straight sides, four feet along the bottom.
    const float left = 9.0f;
    const float right = 55.0f;
    const float domeY = 28.0f;
    const float footTip = 57.0f;
    const float footNotch = 49.0f;
    // The radius is half the body width, so the dome meets the straight sides at x = 9 and x = 55
    // without a step.
    const Sdf dome = circle({32.0f, domeY}, 23.0f);
    const Sdf sides = roundedRect({left, domeY}, {right, footTip}, 0.0f);
    // Negative above a wavy bottom edge. The cosine runs through three periods, with tips at y =
    // 57 for t = 0, 1, 2 and 3 and notches at y = 49 between them; the two outer feet are cut in
    // half by the sides.
    const Sdf hem = [=](const glm::vec2& p) {
        const float t = (p.x - left) / ((right - left) / 3.0f);
        const float bottom =
            footNotch + (footTip - footNotch) * (0.5f + 0.5f * std::cos(glm::two_pi<float>() * t));
        return p.y - bottom;
    };
    const Sdf ghost = unite(dome, intersect(sides, hem));
    // Subtracting 2 from the signed distance grows the shape by about 2 pixels. It is painted
    // first, so the ghost on top leaves only a dark rim.
    const Sdf outline = [ghost](const glm::vec2& p) { return ghost(p) - 2.0f; };
    canvas.fill(outline, {0, 0}, {size, size}, {0.10f, 0.02f, 0.04f, 1.0f});
    canvas.fill(ghost, {0, 0}, {size, size}, {0.93f, 0.16f, 0.14f, 1.0f});
    // A highlight on the crown.
    canvas.fill(intersect(ghost, circle({25.0f, 17.0f}, 9.0f)), {0, 0}, {size, size},
                {1.0f, 0.55f, 0.5f, 0.35f});
    // Both pupils are shifted by the same offset rather than mirrored, so the eyes look the same
    // way, down and to the left.
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec2 eye(32.0f + side * 9.5f, 29.0f);
        canvas.fill(ellipse(eye, {6.5f, 8.0f}), {0, 0}, {size, size}, {0.98f, 0.98f, 1.0f, 1.0f});
        canvas.fill(circle(eye + glm::vec2(-2.0f, 2.5f), 3.6f), {0, 0}, {size, size},
                    {0.08f, 0.18f, 0.75f, 1.0f});
    }
    return {kIconPath, encodePng(size, size, 4, canvas.rgba8())};
}

std::vector<OutputFile> makeModelTextures() {
    // The sizes are chosen so that patterns repeat whole: the upper floor has 4 tiles per side, an
    // even number, so its checkerboard continues across the image edge, and the ramp has 4 treads
    // of 32 pixels.
    std::vector<OutputFile> files;
    // The floor repeats every 4 units (2 x 2 tiles), the walls every 1.5 units (4 courses).
    files.push_back(
        tiledFloor(256, 128, {0.58f, 0.53f, 0.45f}, {0.40f, 0.36f, 0.31f}, {0.12f, 0.11f, 0.10f}, false, 3U)
            .png("game/textures/maze_floor.png"));
    files.push_back(brickWall(256, 64, {0.13f, 0.16f, 0.38f}, {0.05f, 0.05f, 0.07f}, 5U)
                        .png("game/textures/maze_wall.png"));
    files.push_back(
        tiledFloor(256, 64, {0.46f, 0.50f, 0.56f}, {0.28f, 0.31f, 0.37f}, {0.08f, 0.09f, 0.11f}, true, 9U)
            .png("game/textures/maze_upper_floor.png"));
    files.push_back(rampTreads(128, {0.80f, 0.40f, 0.06f}, {0.10f, 0.09f, 0.08f}, 13U)
                        .png("game/textures/maze_ramp.png"));
    files.push_back(fromAtlas(ghostAlbedoAtlas()).png("game/textures/ghost_albedo.png"));
    files.push_back(fromAtlas(ghostEmissionAtlas()).png("game/textures/ghost_emission.png"));
    files.push_back(fromAtlas(playerAtlas()).png("game/textures/player.png"));
    return files;
}

} // namespace AssetGen
