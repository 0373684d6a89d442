// Model matrices of the instanced draw in progress, indexed by gl_InstanceID.
layout(std430, binding = ORB_INSTANCE_BUFFER) readonly buffer InstanceData {
    mat4 u_Models[];
};

// World position of a vertex of the instance being drawn. Programs whose depths are compared
// with each other (the depth pre-pass, the lighting pass, the debug overlays) all compute
// u_ViewProjection * instanceWorldPosition(...) and declare gl_Position invariant, so a surface
// gets bit-identical depths in each of them.
vec4 instanceWorldPosition(vec3 position) {
    return u_Models[gl_InstanceID] * vec4(position, 1.0);
}

// The inverse transpose of a model matrix up to a positive scale factor: its cofactor matrix,
// negated for a mirroring matrix (negative determinant), whose cofactors would turn normals
// inwards. Normals come out right for non-uniform scales once normalised.
mat3 normalMatrixOf(mat3 m) {
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    return dot(m[0], cofactor[0]) < 0.0 ? -cofactor : cofactor;
}
