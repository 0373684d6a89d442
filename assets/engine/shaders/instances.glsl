// Model matrices of the instanced draw in progress, indexed by gl_InstanceID.
layout(std430, binding = 0) readonly buffer InstanceData {
    mat4 u_Models[];
};
