/*
 * Builds the ghosts and the player in code: skeleton, skinned mesh and looping clip, along with
 * the atlas images that colour them. Each character lists its bones first, then adds surfaces to
 * one mesh and gives the new vertices their weights, and finally samples a pose function into
 * keys. Colour comes from UVs that point into cells of an atlas, so the UV helpers and the atlas
 * painters share constants and must change together. Bone indices link the skeleton, the weights
 * and the clip tracks, which makes their order significant.
 */
#include "Characters.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <glm/gtc/constants.hpp>

#include "AssetGen.h"

namespace AssetGen {

namespace {

constexpr float kPi = glm::pi<float>();
constexpr float kTwoPi = glm::two_pi<float>();

// Authored UV (v = 0 at the bottom of the image) of the centre of pixel column x, row y (rows counted from
// the top), in an image of the given size.
glm::vec2 pixelUv(float x, float y, float width, float height) {
    // Pixel (0, 0) of a 128 pixel image becomes (0.0039, 0.9961): the half reaches the centre of
    // the texel and the subtraction turns rows counted from the top into v counted from the
    // bottom.
    return glm::vec2((x + 0.5f) / width, 1.0f - (y + 0.5f) / height);
}

// Stores the colour sRGB-encoded and opaque. The position is not checked, so callers stay within
// the image.
void putPixel(AtlasImage& image, int x, int y, const glm::vec3& linear) {
    uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
    p[0] = encodeSrgb(linear.r);
    p[1] = encodeSrgb(linear.g);
    p[2] = encodeSrgb(linear.b);
    p[3] = 255;
}

// Samples every bone's local pose at keys 0 .. seconds * keysPerSecond; the last key repeats the first so the
// clip loops without a seam.
template <typename PoseAt>
Clip sampleClip(const std::string& name, int seconds, int keysPerSecond, size_t boneCount, PoseAt poseAt) {
    Clip clip;
    clip.name = name;
    clip.seconds = seconds;
    clip.keysPerSecond = keysPerSecond;
    clip.tracks.resize(boneCount);
    // Both ends of the clip get a key: 2 seconds at 24 keys make 49.
    const int keyCount = seconds * keysPerSecond + 1;
    for (int key = 0; key < keyCount; ++key) {
        // The last key is sampled at phase 0 itself and not at 2 pi, where rounding in the sines
        // would leave a tiny difference.
        const int sampled = key == keyCount - 1 ? 0 : key;
        // Phase runs over one full turn per clip whatever its length, so a pose function loops if
        // it uses whole multiples of the phase.
        const float phase = kTwoPi * static_cast<float>(sampled) / static_cast<float>(keyCount - 1);
        for (size_t bone = 0; bone < boneCount; ++bone) {
            const auto [position, rotation] = poseAt(bone, phase);
            clip.tracks[bone].positions.push_back(position);
            // Poses are products of several rotations, so they are brought back to unit length
            // before being stored.
            clip.tracks[bone].rotations.push_back(glm::normalize(rotation));
        }
    }
    return clip;
}

glm::quat axisAngle(const glm::vec3& axis, float angle) {
    return glm::angleAxis(angle, glm::normalize(axis));
}

// ---------------------------------------------------------------------------------------------------------------
// Ghost: dome head, straight skirt with a wavy hem (open underneath, with an inside), two eyes on the -z
// side.

constexpr float kGhostRadius = 0.6f;
constexpr float kGhostDomeCentreY = -0.05f; // top of the dome at 0.55
constexpr float kGhostHemHighY = -0.80f;    // notches of the hem
constexpr float kGhostHemLowY = -1.05f;     // tips of the hem: 1.6 below the top of the dome
// How much wider the skirt is at the hem than at the dome.
constexpr float kGhostHemFlare = 0.025f;
constexpr int kGhostHemWaves = 6;
constexpr int kGhostHemBones = 6;
constexpr float kGhostSkinTopY = -0.30f; // above this the body follows the root bone only
// Height of the pivots the hem swings about, just below the line where the skin starts to follow
// them.
constexpr float kGhostHemBoneY = -0.35f;
constexpr int kGhostAtlasSize = 128;
// 32 pixels: three columns for the ghosts' bodies and a fourth for the eyes.
constexpr int kGhostAtlasColumn = kGhostAtlasSize / 4;

// The cosine makes six waves around the skirt. At angle 0 the wave is 1 and the hem is at its low
// tip, -1.05; at 30 degrees it is 0 and the hem is at a notch, -0.80. The tips fall on the same
// multiples of 60 degrees as the hem bones.
float ghostHemY(float angle) {
    const float wave = 0.5f + 0.5f * std::cos(kGhostHemWaves * angle);
    return kGhostHemHighY + (kGhostHemLowY - kGhostHemHighY) * wave;
}

// Body texels run down column n - 1 of the atlas: the top of the dome samples near the top of the column.
glm::vec2 ghostBodyUv(int ghostNumber, float y) {
    const float top = kGhostDomeCentreY + kGhostRadius;
    const float t = std::clamp((top - y) / (top - kGhostHemLowY), 0.0f, 1.0f);
    // Uses rows 4 to 123 of 128, which leaves a margin of four rows at either end. The top of the
    // dome (y = 0.55) gets row 4, the tips of the hem (y = -1.05) row 123.
    const float row = 4.0f + t * static_cast<float>(kGhostAtlasSize - 9);
    // The horizontal middle of the ghost's column. Ghost 2 gets x = 32 + 16 - 0.5 = 47.5, so u =
    // 48 / 128 = 0.375, well away from its neighbours' colours.
    return pixelUv(static_cast<float>(ghostNumber - 1) * kGhostAtlasColumn + 0.5f * kGhostAtlasColumn - 0.5f,
                   row, kGhostAtlasSize, kGhostAtlasSize);
}

// Points into the upper half of the eye column, and the pupil's UV below into the lower half. Both
// atlas painters split that column at the same middle row.
glm::vec2 ghostEyeWhiteUv() {
    return pixelUv(3.5f * kGhostAtlasColumn - 0.5f, 0.25f * kGhostAtlasSize, kGhostAtlasSize,
                   kGhostAtlasSize);
}
glm::vec2 ghostPupilUv() {
    return pixelUv(3.5f * kGhostAtlasColumn - 0.5f, 0.75f * kGhostAtlasSize, kGhostAtlasSize,
                   kGhostAtlasSize);
}

// Shares a body vertex between the root bone and the two hem bones on either side of it, with
// weights that sum to 1.
SkinWeights ghostBodyWeights(const glm::vec3& p) {
    const float radial = std::sqrt(p.x * p.x + p.z * p.z);
    // The edges are given in descending order, so the step rises downwards: 0 from y = -0.30 up, 1
    // from y = -0.75 down. The radial factor fades the hem's influence towards the axis, where the
    // angle loses its meaning; the middle of the ceiling follows the root alone.
    const float hem = smoothstep(kGhostSkinTopY, kGhostHemHighY + 0.05f, p.y) * std::min(1.0f, radial / 0.3f);
    // Measured from +z towards +x, the same way the hem bones are placed, so that sector k starts
    // at hem bone k.
    float angle = std::atan2(p.x, p.z);
    if (angle < 0.0f) {
        angle += kTwoPi;
    }
    // An angle of 90 degrees gives sector 1.5, so hem bones 1 and 2 take half each. The remainder
    // in the next line also catches a sector that rounds up to 6.
    const float sector = angle / (kTwoPi / kGhostHemBones);
    const int bone0 = static_cast<int>(std::floor(sector)) % kGhostHemBones;
    const int bone1 = (bone0 + 1) % kGhostHemBones;
    const float blend = sector - std::floor(sector);
    // Hem bone k has index 1 + k, since the root is bone 0.
    return makeSkinWeights({{0, 1.0f - hem}, {1 + bone0, hem * (1.0f - blend)}, {1 + bone1, hem * blend}});
}

} // namespace

// Linear RGB. The default covers ghost 3 and any other number; buildGhost() turns the others away
// itself.
glm::vec3 ghostColour(int ghostNumber) {
    switch (ghostNumber) {
    case 1:
        return {0.80f, 0.04f, 0.035f};
    case 2:
        return {0.06f, 0.60f, 0.08f};
    default:
        return {0.05f, 0.13f, 0.85f};
    }
}

// Assembles one ghost in a fixed order: bones, body surfaces, UVs and weights of the body, then
// the eyes with their own weights, and last the clip, which reads the bones' bind offsets.
Character buildGhost(int ghostNumber) {
    if (ghostNumber < 1 || ghostNumber > 3) {
        fail("ghost number out of range");
    }
    const std::string n = std::to_string(ghostNumber);
    Character ghost;
    ghost.nodeName = "Ghost" + n;
    ghost.armatureName = "ArmatureGhost" + n;
    ghost.materialName = ghostNumber == 1 ? "GhostRed" : ghostNumber == 2 ? "GhostGreen" : "GhostBlue";

    // Bones: the root at the ghost's centre, six hem bones around the top of the skirt.
    ghost.bones.push_back({"Ghost" + n + "Root", -1, glm::vec3(0.0f)});
    // Hem bone 0 is on the +z side at (0, -0.35, 0.6) and the others follow every 60 degrees. All
    // hang directly from the root.
    for (int k = 0; k < kGhostHemBones; ++k) {
        const float angle = kTwoPi * static_cast<float>(k) / kGhostHemBones;
        ghost.bones.push_back(
            {"Ghost" + n + "Hem" + std::to_string(k), 0,
             glm::vec3(kGhostRadius * std::sin(angle), kGhostHemBoneY, kGhostRadius * std::cos(angle))});
    }

    Mesh& mesh = ghost.mesh;
    constexpr int segments = 36;
    constexpr int domeRows = 7;
    constexpr int skirtRows = 6;
    // Outside: dome from the pole down to the widest ring, then the skirt down to the hem.
    {
        RevolvedSurface outside;
        outside.segments = segments;
        outside.rows = domeRows + skirtRows;
        outside.poleTop = true;
        outside.point = [](float angle, float s) {
            // Recovers the whole row number from the fraction s, so that the dome and the skirt
            // can have their own spacing within one surface.
            const int row = static_cast<int>(std::lround(s * (domeRows + skirtRows)));
            float radius = kGhostRadius;
            float y = kGhostDomeCentreY;
            if (row <= domeRows) {
                // A quarter turn over seven rows: the pole at row 0, then at row 7 the full radius
                // 0.6 at the height of the dome's centre, where the skirt takes over without a
                // gap.
                const float polar = 0.5f * kPi * static_cast<float>(row) / domeRows;
                radius = kGhostRadius * std::sin(polar);
                y = kGhostDomeCentreY + kGhostRadius * std::cos(polar);
            } else {
                const float t = static_cast<float>(row - domeRows) / skirtRows;
                radius = kGhostRadius + kGhostHemFlare * t;
                // Each column of vertices is stretched down to its own hem height, so the waves
                // grow gradually from nothing at the widest ring.
                y = kGhostDomeCentreY + (ghostHemY(angle) - kGhostDomeCentreY) * t;
            }
            return glm::vec3(radius * std::sin(angle), y, radius * std::cos(angle));
        };
        outside.uv = [](float, float) { return glm::vec2(0.0f); }; // set from the height below
        addRevolvedSurface(mesh, outside);
    }
    // Inside: the hem's rim, the inner wall of the skirt and the ceiling above it.
    {
        constexpr float wall = 0.05f;
        constexpr float ceilingY = -0.45f;
        RevolvedSurface inside;
        inside.segments = segments;
        inside.rows = 6;
        inside.poleBottom = true;
        // Rows run from the outer edge of the hem (0) across the rim to the inner edge (1), up the
        // wall (2 to 4), then inwards along the ceiling (5) to its middle (6).
        inside.point = [](float angle, float s) {
            const int row = static_cast<int>(std::lround(s * 6));
            // Equals the radius of the last ring of the outer surface, so the rim meets the skirt.
            const float outer = kGhostRadius + kGhostHemFlare;
            const float inner = outer - wall;
            const float hem = ghostHemY(angle);
            float radius = inner;
            float y = hem;
            switch (row) {
            case 0:
                radius = outer;
                break;
            case 1:
                break;
            case 2:
            case 3:
            case 4:
                // Thirds of the way from the hem to the ceiling: row 4 arrives exactly at
                // ceilingY, whatever the hem's height at this angle.
                y = hem + (ceilingY - hem) * static_cast<float>(row - 1) / 3.0f;
                break;
            case 5:
                radius = 0.5f * inner;
                y = ceilingY;
                break;
            default:
                radius = 0.0f;
                y = ceilingY;
                break;
            }
            return glm::vec3(radius * std::sin(angle), y, radius * std::cos(angle));
        };
        inside.uv = [](float, float) { return glm::vec2(0.0f); }; // set from the height below
        addRevolvedSurface(mesh, inside);
    }
    // Must run before the eyes are added: it covers all vertices so far and would give the eyes
    // body colours and hem weights. One weight entry is appended per vertex, to keep the skin
    // parallel to the positions.
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        mesh.uvs[v] = ghostBodyUv(ghostNumber, mesh.positions[v].y);
        mesh.skin.push_back(ghostBodyWeights(mesh.positions[v]));
    }

    // Eyes: white ovals set into the dome, blue pupils looking ahead (-z).
    const uint32_t eyesStart = mesh.vertexCount();
    for (float side : {-1.0f, 1.0f}) {
        // Pi is the -z direction, and side is the sign of x of the eye that results.
        const float angle = kPi - side * 0.38f;
        const float y = 0.12f;
        // Polar angle on the dome at the eye's height, from which the radius of the dome there
        // follows: about 0.575 at y = 0.12.
        const float polar = std::acos((y - kGhostDomeCentreY) / kGhostRadius);
        const float radius = kGhostRadius * std::sin(polar);
        const glm::vec3 surface(radius * std::sin(angle), y, radius * std::cos(angle));
        // Pulled 3 percent towards the axis so that the oval sits in the surface.
        const glm::vec3 white = glm::vec3(surface.x * 0.97f, y, surface.z * 0.97f);
        addEllipsoid(mesh, white, glm::vec3(0.14f, 0.18f, 0.10f), ghostEyeWhiteUv(), 14, 8);
        // Shifted forward by 0.085 with a depth of 0.05, the pupil reaches 0.135 in front of the
        // eye's centre and so stands out from the white, which ends at 0.10. It also moves
        // slightly towards the middle of the face and down.
        addEllipsoid(mesh, white + glm::vec3(side * -0.01f, -0.02f, -0.085f), glm::vec3(0.07f, 0.085f, 0.05f),
                     ghostPupilUv(), 10, 6);
    }
    // The eyes follow the root alone, so the waving hem does not distort them.
    mesh.setSkin(eyesStart, makeSkinWeights({{0, 1.0f}}));

    // Clip: the ghost bobs and leans gently while a wave runs around its hem. The three ghosts are out of
    // step.
    const float offset = kTwoPi * static_cast<float>(ghostNumber - 1) / 3.0f;
    ghost.clip =
        sampleClip(ghost.armatureName + "|Ghost" + n + "Anim", 2, 24, ghost.bones.size(),
                   [&](size_t bone, float phase) -> std::pair<glm::vec3, glm::quat> {
                       const float p = phase + offset;
                       if (bone == 0) {
                           // Replaces the root's bind offset without adding to it, which works
                           // because that offset is zero.
                           const glm::vec3 position(0.0f, 0.08f * std::sin(p), 0.0f);
                           const glm::quat lean = axisAngle({0, 0, 1}, 0.05f * std::sin(p + 0.5f * kPi)) *
                                                  axisAngle({1, 0, 0}, 0.03f * std::sin(2.0f * p));
                           return {position, lean};
                       }
                       const int k = static_cast<int>(bone) - 1;
                       const float angle = kTwoPi * static_cast<float>(k) / kGhostHemBones;
                       // Horizontal and at right angles to the bone's outward direction, so
                       // turning about it swings the hem in and out.
                       const glm::vec3 tangent(std::cos(angle), 0.0f, -std::sin(angle));
                       // Subtracting the bone's angle delays each bone by 60 degrees against the
                       // one before, which makes the swing travel around the skirt. The second
                       // term runs at twice the speed to make it less regular.
                       const float swing = 0.12f * std::sin(p - angle) + 0.04f * std::sin(2.0f * p + angle);
                       return {ghost.bones[bone].bindOffset, axisAngle(tangent, swing)};
                   });
    return ghost;
}

// ---------------------------------------------------------------------------------------------------------------
// Player: a stylised runner, 1.8 tall, feet at y = 0, facing -z; its right hand is on +x.

namespace {

constexpr int kPlayerAtlasSize = 64;
constexpr int kPlayerAtlasCell = 16;

// The value of an entry is its cell in the atlas, four to a row, and playerAtlas() casts cells
// back to this type. Belt has to stay the last entry because it is the upper bound there.
enum class PlayerColour { Skin, Shirt, Pants, Shoes, Hair, Eye, Belt };

// Aims at the middle of the cell. Eye is 5, so column 1 and row 1: pixel 23.5 both ways, which is
// u = 0.375 and v = 0.625.
glm::vec2 playerUv(PlayerColour colour) {
    const int index = static_cast<int>(colour);
    const int cx = index % 4;
    const int cy = index / 4;
    return pixelUv((cx + 0.5f) * kPlayerAtlasCell - 0.5f, (cy + 0.5f) * kPlayerAtlasCell - 0.5f,
                   kPlayerAtlasSize, kPlayerAtlasSize);
}

glm::vec3 playerColourValue(PlayerColour colour) { // linear RGB
    switch (colour) {
    case PlayerColour::Skin:
        return {0.87f, 0.52f, 0.36f};
    case PlayerColour::Shirt:
        return {0.95f, 0.58f, 0.03f};
    case PlayerColour::Pants:
        return {0.04f, 0.08f, 0.33f};
    case PlayerColour::Shoes:
        return {0.45f, 0.03f, 0.03f};
    case PlayerColour::Hair:
        return {0.10f, 0.04f, 0.015f};
    case PlayerColour::Eye:
        return {0.01f, 0.01f, 0.015f};
    case PlayerColour::Belt:
        return {0.03f, 0.02f, 0.015f};
    }
    return glm::vec3(1.0f);
}

// Indices into the bone list and the clip's tracks. Each parent comes before its children, and the
// last entry is the number of bones, 11.
enum PlayerBone {
    Hips,
    Spine,
    Head,
    UpperArmL,
    ForearmL,
    UpperArmR,
    ForearmR,
    ThighL,
    ShinL,
    ThighR,
    ShinR,
    PlayerBoneCount
};

// Adds up the offsets along the parents until it reaches -1. Sums are enough because the bind pose
// has no rotations. The left elbow is at y = -0.28 + 0.30 + 0.15 + 0.95 = 1.12.
glm::vec3 boneGlobalBind(const std::vector<Bone>& bones, int bone) {
    glm::vec3 position(0.0f);
    for (int b = bone; b >= 0; b = bones[static_cast<size_t>(b)].parent) {
        position += bones[static_cast<size_t>(b)].bindOffset;
    }
    return position;
}

// Skins the vertices from `first` on to `bone`; those within `blend` of the joint `joint` (measured along
// `axis`, pointing away from the joint into the limb) share their weight with the parent bone.
void skinLimb(Mesh& mesh, uint32_t first, int bone, int parent, const glm::vec3& joint, const glm::vec3& axis,
              float blend) {
    // Makes room for the new vertices and leaves the weights of earlier ones as they are.
    mesh.skin.resize(mesh.vertexCount());
    for (uint32_t v = first; v < mesh.vertexCount(); ++v) {
        const float along = glm::dot(mesh.positions[v] - joint, glm::normalize(axis));
        // At the joint or behind it the parent gets half, and from `blend` onwards nothing. With a
        // blend of 0.08, a vertex 0.02 along the limb gives the parent 0.5 * 0.75 = 0.375.
        const float share = parent < 0 ? 0.0f : 0.5f * (1.0f - std::clamp(along / blend, 0.0f, 1.0f));
        mesh.skin[v] = makeSkinWeights({{bone, 1.0f - share}, {parent, share}});
    }
}

} // namespace

// Works part by part: note the vertex count in `first`, add the shapes, then weight everything
// from `first` on. A shape added without a new `first` joins the part before it. The bones are
// complete before any geometry, because the limbs are placed at their joints.
Character buildPlayer() {
    Character player;
    player.nodeName = "Player";
    player.armatureName = "ArmaturePlayer";
    player.materialName = "PlayerBody";
    std::vector<Bone>& bones = player.bones;
    bones.resize(PlayerBoneCount);
    // Offsets are relative to the parent. They put the spine at y = 1.10, the head at 1.47, the
    // shoulders at 1.40, the hip joints at 0.90 and the knees at 0.50.
    bones[Hips] = {"PlayerHips", -1, {0.0f, 0.95f, 0.0f}};
    bones[Spine] = {"PlayerSpine", Hips, {0.0f, 0.15f, 0.0f}};
    bones[Head] = {"PlayerHead", Spine, {0.0f, 0.37f, 0.0f}};
    bones[UpperArmL] = {"PlayerUpperArmL", Spine, {-0.25f, 0.30f, 0.0f}};
    bones[ForearmL] = {"PlayerForearmL", UpperArmL, {-0.03f, -0.28f, 0.0f}};
    bones[UpperArmR] = {"PlayerUpperArmR", Spine, {0.25f, 0.30f, 0.0f}};
    bones[ForearmR] = {"PlayerForearmR", UpperArmR, {0.03f, -0.28f, 0.0f}};
    bones[ThighL] = {"PlayerThighL", Hips, {-0.11f, -0.05f, 0.0f}};
    bones[ShinL] = {"PlayerShinL", ThighL, {0.0f, -0.40f, 0.0f}};
    bones[ThighR] = {"PlayerThighR", Hips, {0.11f, -0.05f, 0.0f}};
    bones[ShinR] = {"PlayerShinR", ThighR, {0.0f, -0.40f, 0.0f}};
    auto joint = [&](int bone) { return boneGlobalBind(bones, bone); };

    Mesh& mesh = player.mesh;
    uint32_t first = 0;
    // Head, hair, eyes, neck.
    addEllipsoid(mesh, {0.0f, 1.625f, 0.0f}, {0.155f, 0.165f, 0.16f}, playerUv(PlayerColour::Skin), 16, 10);
    // The top of the hair, 1.66 + 0.14, is what makes the figure 1.8 tall.
    addEllipsoid(mesh, {0.0f, 1.66f, 0.03f}, {0.165f, 0.14f, 0.165f}, playerUv(PlayerColour::Hair), 16, 8);
    for (float side : {-1.0f, 1.0f}) {
        addEllipsoid(mesh, {side * 0.055f, 1.635f, -0.145f}, {0.024f, 0.034f, 0.02f},
                     playerUv(PlayerColour::Eye), 8, 5);
    }
    addCapsule(mesh, {0.0f, 1.52f, 0.0f}, {0.0f, 1.42f, 0.0f}, 0.06f, playerUv(PlayerColour::Skin), 10);
    mesh.setSkin(first, makeSkinWeights({{Head, 1.0f}}));

    // Torso (shirt) bending between hips and spine, belt on the hips.
    first = mesh.vertexCount();
    addBox(mesh, {-0.21f, 1.0f, -0.12f}, {0.21f, 1.47f, 0.12f}, playerUv(PlayerColour::Shirt));
    // The spine joint is at y = 1.10, so vertices at the bottom of the shirt (1.0) are shared
    // equally with the hips and those at the top (1.47) follow the spine alone.
    skinLimb(mesh, first, Spine, Hips, joint(Spine), {0, 1, 0}, 0.2f);
    first = mesh.vertexCount();
    // Its top meets the bottom of the shirt at y = 1.0.
    addBox(mesh, {-0.20f, 0.86f, -0.115f}, {0.20f, 1.0f, 0.115f}, playerUv(PlayerColour::Belt));
    mesh.setSkin(first, makeSkinWeights({{Hips, 1.0f}}));

    // Arms: sleeves on the upper arms, bare forearms and hands.
    for (const auto& [upper, fore, side] :
         {std::tuple{UpperArmL, ForearmL, -1.0f}, std::tuple{UpperArmR, ForearmR, 1.0f}}) {
        const glm::vec3 shoulder = joint(upper);
        const glm::vec3 elbow = joint(fore);
        const glm::vec3 wrist = elbow + glm::vec3(side * 0.01f, -0.22f, 0.0f);
        first = mesh.vertexCount();
        addCapsule(mesh, shoulder, elbow, 0.068f, playerUv(PlayerColour::Shirt), 10);
        skinLimb(mesh, first, upper, Spine, shoulder, elbow - shoulder, 0.08f);
        first = mesh.vertexCount();
        addCapsule(mesh, elbow, wrist, 0.056f, playerUv(PlayerColour::Skin), 10);
        // The hand has no bone of its own. It is added before the call below and so moves with the
        // forearm.
        addEllipsoid(mesh, wrist + glm::vec3(0.0f, -0.05f, 0.0f), {0.05f, 0.065f, 0.055f},
                     playerUv(PlayerColour::Skin), 10, 6);
        skinLimb(mesh, first, fore, upper, elbow, wrist - elbow, 0.06f);
    }

    // Legs: trousers down to the ankles, shoes pointing forward (-z).
    for (const auto& [thigh, shin] : {std::pair{ThighL, ShinL}, std::pair{ThighR, ShinR}}) {
        const glm::vec3 hip = joint(thigh);
        const glm::vec3 knee = joint(shin);
        // The trousers end just above the shoe, whose box spans y = 0 to 0.11 and puts the soles
        // on the ground. The box reaches further towards -z than +z, for the toes.
        const glm::vec3 ankle(knee.x, 0.13f, knee.z);
        first = mesh.vertexCount();
        addCapsule(mesh, hip, knee, 0.088f, playerUv(PlayerColour::Pants), 10);
        // The blend is measured from 0.05 above the hip joint. Vertices level with the joint are
        // then already 0.05 into the blend of 0.12, and the hips get 0.29 of them instead of a
        // half.
        skinLimb(mesh, first, thigh, Hips, hip + glm::vec3(0, 0.05f, 0), knee - hip, 0.12f);
        first = mesh.vertexCount();
        addCapsule(mesh, knee, ankle, 0.072f, playerUv(PlayerColour::Pants), 10);
        addBox(mesh, {ankle.x - 0.075f, 0.0f, -0.17f}, {ankle.x + 0.075f, 0.11f, 0.07f},
               playerUv(PlayerColour::Shoes));
        skinLimb(mesh, first, shin, thigh, knee, ankle - knee, 0.07f);
    }

    // Walk clip, one second per stride pair: legs and arms swing in opposition, knees bend on the forward
    // swing, the hips bob twice per cycle and twist against the shoulders.
    player.clip =
        sampleClip("ArmaturePlayer|PlayerWalk", 1, 24, bones.size(),
                   [&](size_t bone, float p) -> std::pair<glm::vec3, glm::quat> {
                       const glm::vec3 bind = bones[bone].bindOffset;
                       const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
                       switch (bone) {
                       // The bob goes from 0.015 above the bind height to 0.045 below it, twice
                       // per cycle because of the doubled phase.
                       case Hips:
                           return {bind + glm::vec3(0.0f, 0.03f * std::cos(2.0f * p) - 0.015f, 0.0f),
                                   axisAngle(y, 0.08f * std::sin(p)) * axisAngle(x, 0.06f)};
                       // Twists against the hips and further than they do: 0.08 - 0.14 leaves the
                       // shoulders at -0.06, and the head's 0.06 cancels that so that the face
                       // keeps looking ahead.
                       case Spine:
                           return {bind, axisAngle(y, -0.14f * std::sin(p)) * axisAngle(x, 0.05f)};
                       case Head:
                           return {bind, axisAngle(y, 0.06f * std::sin(p)) * axisAngle(x, -0.1f)};
                       // A positive turn about x brings a hanging limb forward, to -z. Each arm
                       // has the opposite sign to the thigh on its own side, so it swings back
                       // while that leg goes forward.
                       case UpperArmL:
                           return {bind, axisAngle(z, -0.12f) * axisAngle(x, -0.5f * std::sin(p))};
                       case UpperArmR:
                           return {bind, axisAngle(z, 0.12f) * axisAngle(x, 0.5f * std::sin(p))};
                       case ForearmL:
                           return {bind, axisAngle(x, 0.45f - 0.2f * std::sin(p))};
                       case ForearmR:
                           return {bind, axisAngle(x, 0.45f + 0.2f * std::sin(p))};
                       case ThighL:
                           return {bind, axisAngle(x, 0.55f * std::sin(p) - 0.05f)};
                       case ThighR:
                           return {bind, axisAngle(x, -0.55f * std::sin(p) - 0.05f)};
                       // Negative angles bend the knee backwards. The cosine is positive while the
                       // left thigh's sine rises, that is during its swing forward; for the rest
                       // of the cycle the knee keeps a slight bend of 0.1. The right shin does the
                       // same half a cycle later.
                       case ShinL:
                           return {bind, axisAngle(x, -0.1f - 0.75f * std::max(0.0f, std::cos(p)))};
                       case ShinR:
                           return {bind, axisAngle(x, -0.1f - 0.75f * std::max(0.0f, -std::cos(p)))};
                       default:
                           return {bind, glm::quat(1, 0, 0, 0)};
                       }
                   });
    return player;
}

// ---------------------------------------------------------------------------------------------------------------
// Atlases.

AtlasImage ghostAlbedoAtlas() {
    AtlasImage image{kGhostAtlasSize, kGhostAtlasSize,
                     std::vector<uint8_t>(static_cast<size_t>(kGhostAtlasSize * kGhostAtlasSize * 4), 0)};
    for (int y = 0; y < kGhostAtlasSize; ++y) {
        // Row 0 is the crown: the factor falls from 1.15 there to 0.70 at the bottom. The red
        // channel of ghost 1 goes from 0.96 to 0.56. Sums above 1, as in the crown of ghost 3, are
        // clamped by encodeSrgb().
        const float t = static_cast<float>(y) / (kGhostAtlasSize - 1); // 0 at the top of the dome
        for (int x = 0; x < kGhostAtlasSize; ++x) {
            const int column = x / kGhostAtlasColumn;
            glm::vec3 colour;
            if (column < 3) {
                // Lighter crown, deeper hem.
                colour = ghostColour(column + 1) * (1.15f - 0.45f * t) + glm::vec3(0.04f) * (1.0f - t);
            } else {
                // White above and blue below, the halves that ghostEyeWhiteUv() and ghostPupilUv()
                // sample.
                colour =
                    y < kGhostAtlasSize / 2 ? glm::vec3(0.92f, 0.92f, 0.95f) : glm::vec3(0.02f, 0.05f, 0.45f);
            }
            putPixel(image, x, y, colour);
        }
    }
    return image;
}

AtlasImage ghostEmissionAtlas() {
    AtlasImage image{kGhostAtlasSize, kGhostAtlasSize,
                     std::vector<uint8_t>(static_cast<size_t>(kGhostAtlasSize * kGhostAtlasSize * 4), 0)};
    for (int y = 0; y < kGhostAtlasSize; ++y) {
        for (int x = 0; x < kGhostAtlasSize; ++x) {
            const int column = x / kGhostAtlasColumn;
            glm::vec3 colour;
            if (column < 3) {
                colour = ghostColour(column + 1) * 0.12f; // a faint glow of the body
            } else {
                // Same split as in the albedo atlas but much brighter than the bodies, so that the
                // eyes glow most.
                colour = y < kGhostAtlasSize / 2 ? glm::vec3(1.0f) : glm::vec3(0.05f, 0.12f, 0.9f);
            }
            putPixel(image, x, y, colour);
        }
    }
    return image;
}

AtlasImage playerAtlas() {
    AtlasImage image{kPlayerAtlasSize, kPlayerAtlasSize,
                     std::vector<uint8_t>(static_cast<size_t>(kPlayerAtlasSize * kPlayerAtlasSize * 4), 0)};
    for (int y = 0; y < kPlayerAtlasSize; ++y) {
        for (int x = 0; x < kPlayerAtlasSize; ++x) {
            // The inverse of playerUv(): pixel (20, 20) is in cell 1 * 4 + 1 = 5, the eye colour.
            const int index = (y / kPlayerAtlasCell) * 4 + x / kPlayerAtlasCell;
            // Seven of the sixteen cells have a colour. The others are filled with light grey, and
            // no UV from playerUv() points there.
            const glm::vec3 colour = index <= static_cast<int>(PlayerColour::Belt)
                                         ? playerColourValue(static_cast<PlayerColour>(index))
                                         : glm::vec3(0.8f);
            putPixel(image, x, y, colour);
        }
    }
    return image;
}

} // namespace AssetGen
