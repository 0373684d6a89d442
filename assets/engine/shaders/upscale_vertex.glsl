#version 450 core
#include "fullscreen_vertex.glsl"
