// What the lighting program's variant macros imply (pbr_fragment.glsl lists them).
#if defined(ORB_ALBEDO_MAP) || defined(ORB_NORMAL_MAP) || defined(ORB_METALNESS_MAP) || \
    defined(ORB_ROUGHNESS_MAP) || defined(ORB_EMISSION_MAP)
#define ORB_TEXTURED 1
#endif
