#include "b.glsl"
#include "b.glsl"
void main() {}
