#version 450
#include "a.glsl"
#include   "b.glsl" // and "b"
#include
"empty.glsl"
#include "missing.glsl"
