// Binding points shared by the engine's C++ code and its GLSL programs: uniform blocks, storage
// buffers, texture and image units, light limits and the light-tile size. The renderer includes
// this file as a header and every stage file that binds something includes it first
// (#include "bindings.h"), so the two sides cannot disagree. Only #define lines and line comments:
// both languages read them. Changing a number needs the engine rebuilt.
#pragma once

// Uniform blocks (std140; layouts in the renderer's RenderBlocks.h and common.glsl).
#define ORB_CAMERA_BLOCK 0
#define ORB_LIGHT_BLOCK 1
#define ORB_SHADOW_BLOCK 2
#define ORB_SHADOW_TEXEL_BLOCK 3 // world units a shadow-map texel spans, per cascade
#define ORB_AREA_BLOCK 4         // the part of its source a full-screen pass reads

// Storage buffers.
#define ORB_INSTANCE_BUFFER 0           // model matrices of the instanced draw in progress
#define ORB_INFLUENCE_BUFFER 1          // skinning: bone influences per vertex
#define ORB_BONE_BUFFER 2               // skinning: bone matrices, one slot per animated mesh
#define ORB_SOURCE_VERTEX_BUFFER 3      // skinning: the mesh's vertices
#define ORB_DESTINATION_VERTEX_BUFFER 4 // skinning: the skinned vertices
#define ORB_LIGHT_LIST_BUFFER 5         // lighting: the frame's lights packed for the loop
#define ORB_LIGHT_INDEX_BUFFER 6        // lighting: each tile's light indices
#define ORB_SCREEN_LIGHT_INDEX_BUFFER 7 // light culling: each tile's lights found on the CPU

// Texture units of the lighting program.
#define ORB_ALBEDO_UNIT 0
#define ORB_NORMAL_UNIT 1
#define ORB_METALNESS_UNIT 2
#define ORB_ROUGHNESS_UNIT 3
#define ORB_EMISSION_UNIT 4
#define ORB_IRRADIANCE_UNIT 5
#define ORB_PREFILTER_UNIT 6
#define ORB_BRDF_UNIT 7
#define ORB_SHADOW_MAP_UNIT 8
#define ORB_LIGHT_TILE_UNIT 9
#define ORB_MATERIAL_UNITS 5 // units 0 to 4 hold the material's textures

// Texture units of the full-screen, sky and compute programs: what they read from.
#define ORB_SOURCE_UNIT 0
#define ORB_BLOOM_UNIT 1       // the screen program's bloom result
#define ORB_SCREEN_TILE_UNIT 1 // light culling: the tiles' light ranges found on the CPU

// Image units of the compute programs.
#define ORB_SOURCE_IMAGE 0
#define ORB_DESTINATION_IMAGE 1

// Texture units of the UI programs: 0 to 14 for rectangles and circles, 0 to 2 for font atlases.
#define ORB_UI_TEXTURE_UNITS 15
#define ORB_UI_FONT_UNITS 3

// Limits of the blocks and buffers above.
#define ORB_MAX_POINT_LIGHTS 100
#define ORB_MAX_SPOT_LIGHTS 100
#define ORB_MAX_LIGHTS 200 // of both kinds: the lighting loop's list numbers spot lights from 100 on
#define ORB_MAX_BONES 100

// The lighting pass shades a pixel with the lights of its square tile of this many pixels.
#define ORB_LIGHT_TILE_SIZE 32
