// The engine's 80-byte mesh vertex.
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec4 a_Bitangent;
layout(location = 4) in vec4 a_TexCoord;
