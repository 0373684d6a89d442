// Every program of assets/engine/shaders/ declares its blocks, storage buffers, samplers and images
// at the binding points of bindings.h, the numbers the renderer binds to.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/app/EngineContext.h"
#include "engine/renderer/Shader.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"

using namespace OrbEngine;

namespace {

// What each name the programs declare must be bound to, by kind.
const std::map<std::string, int> blockBindings = {
    {"CameraData", ORB_CAMERA_BLOCK},
    {"LightData", ORB_LIGHT_BLOCK},
    {"DirShadowData", ORB_SHADOW_BLOCK},
    {"ShadowTexelData", ORB_SHADOW_TEXEL_BLOCK},
    {"AreaData", ORB_AREA_BLOCK},
};
// The keys are block names as the program reports them, not the names of instances or members.
const std::map<std::string, int> storageBindings = {
    {"InstanceData", ORB_INSTANCE_BUFFER},
    {"Influences", ORB_INFLUENCE_BUFFER},
    {"Bones", ORB_BONE_BUFFER},
    {"Source", ORB_SOURCE_VERTEX_BUFFER},
    {"Destination", ORB_DESTINATION_VERTEX_BUFFER},
    {"LightList", ORB_LIGHT_LIST_BUFFER},
    {"LightIndices", ORB_LIGHT_INDEX_BUFFER},
    {"ScreenLightIndices", ORB_SCREEN_LIGHT_INDEX_BUFFER},
};
// Names may share a unit: seven entries here expect ORB_SOURCE_UNIT. An array is reported as one
// uniform under the name of its first element, so its key ends in "[0]" and its number is the unit
// of element 0.
const std::map<std::string, int> samplerUnits = {
    {"u_Mat_AlbedoTexture", ORB_ALBEDO_UNIT},
    {"u_Mat_NormalTexture", ORB_NORMAL_UNIT},
    {"u_Mat_MetalnessTexture", ORB_METALNESS_UNIT},
    {"u_Mat_RoughnessTexture", ORB_ROUGHNESS_UNIT},
    {"u_Mat_EmissionTexture", ORB_EMISSION_UNIT},
    {"u_IrradianceMap", ORB_IRRADIANCE_UNIT},
    {"u_PrefilterMap", ORB_PREFILTER_UNIT},
    {"u_BrdfLut", ORB_BRDF_UNIT},
    {"u_ShadowMap", ORB_SHADOW_MAP_UNIT},
    {"u_LightTiles", ORB_LIGHT_TILE_UNIT},
    {"u_Source", ORB_SOURCE_UNIT},
    {"u_FinalImage", ORB_SOURCE_UNIT},
    {"u_BloomTexture", ORB_BLOOM_UNIT},
    {"u_Texture", ORB_SOURCE_UNIT},
    {"u_Equirectangular", ORB_SOURCE_UNIT},
    {"u_Environment", ORB_SOURCE_UNIT},
    {"u_Prefiltered", ORB_SOURCE_UNIT},
    {"u_Depth", ORB_SOURCE_UNIT},
    {"u_ScreenTiles", ORB_SCREEN_TILE_UNIT},
    {"u_Textures[0]", 0},
    {"u_Fonts[0]", 0},
};
// u_Source is also in samplerUnits with another number. The two don't clash, because checkProgram
// picks the table by the uniform's type before it looks up the name.
const std::map<std::string, int> imageUnits = {
    {"u_Source", ORB_SOURCE_IMAGE},          {"u_Destination", ORB_DESTINATION_IMAGE},
    {"u_Cube", ORB_DESTINATION_IMAGE},       {"u_Level", ORB_DESTINATION_IMAGE},
    {"u_Irradiance", ORB_DESTINATION_IMAGE}, {"u_DepthTiles", ORB_DESTINATION_IMAGE},
};
// Arrays of units: how many units they take.
const std::map<std::string, int> unitArraySizes = {
    {"u_Textures[0]", ORB_UI_TEXTURE_UNITS},
    {"u_Fonts[0]", ORB_UI_FONT_UNITS},
};

// checkProgram looks only at uniforms whose type is listed here or in isSampler and passes over
// the rest, so a shader that brings in a new image or sampler type needs it added to one of the
// two.
bool isImage(GLenum type) {
    return type == GL_IMAGE_2D || type == GL_IMAGE_CUBE || type == GL_IMAGE_2D_ARRAY ||
           type == GL_UNSIGNED_INT_IMAGE_2D;
}

bool isSampler(GLenum type) {
    switch (type) {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_SAMPLER_2D_MULTISAMPLE:
        return true;
    default:
        return false;
    }
}

// The size passed includes the closing zero, so a name over 255 characters comes back cut and
// would match no table key.
std::string resourceName(GLuint program, GLenum interface, GLuint index) {
    char name[256] = {};
    glGetProgramResourceName(program, interface, index, sizeof name, nullptr, name);
    return name;
}

// Checks one program's interface against the tables; every failure names the program and the
// resource.
void checkProgram(const std::string& programName, GLuint program) {
    // Both kinds of block answer the same GL_BUFFER_BINDING query, so one loop serves them. The
    // tables go in as pointers, since the tuple would otherwise copy the maps.
    for (const auto& [interface, table, kind] :
         {std::tuple{GL_UNIFORM_BLOCK, &blockBindings, "uniform block"},
          std::tuple{GL_SHADER_STORAGE_BLOCK, &storageBindings, "storage buffer"}}) {
        GLint count = 0;
        // The count covers active resources, and the linker may drop ones the program doesn't use.
        // The check therefore goes from the program to the table, and a table entry that no
        // program uses is not reported.
        glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i) {
            const std::string name = resourceName(program, interface, static_cast<GLuint>(i));
            const GLenum property = GL_BUFFER_BINDING;
            // No binding point is negative, so if the query wrote nothing the comparison below
            // would fail, where a start value of 0 could match by chance.
            GLint binding = -1;
            glGetProgramResourceiv(program, interface, static_cast<GLuint>(i), 1, &property, 1, nullptr,
                                   &binding);
            const auto expected = table->find(name);
            // An unknown name is a failure, not a skip: a block added to a shader needs its entry
            // in the table too. The loop then moves on, as end() has no number to compare.
            if (expected == table->end()) {
                ADD_FAILURE() << programName << ": " << kind << " " << name
                              << " has no binding in bindings.h";
                continue;
            }
            EXPECT_EQ(binding, expected->second) << programName << ": " << kind << " " << name;
        }
    }
    GLint uniforms = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        // The order here fixes the order of the results: values[0] is the type, values[1] the
        // location and values[2] the array size.
        const GLenum properties[] = {GL_TYPE, GL_LOCATION, GL_ARRAY_SIZE};
        GLint values[3] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(i), 3, properties, 3, nullptr,
                               values);
        const GLenum type = static_cast<GLenum>(values[0]);
        const bool image = isImage(type);
        // Drops plain values and also the members of uniform blocks, which this interface lists as
        // well and which have no location to read a value from.
        if (!image && !isSampler(type))
            continue;
        const std::string name = resourceName(program, GL_UNIFORM, static_cast<GLuint>(i));
        const std::map<std::string, int>& table = image ? imageUnits : samplerUnits;
        const auto expected = table.find(name);
        if (expected == table.end()) {
            ADD_FAILURE() << programName << ": " << (image ? "image " : "sampler ") << name
                          << " has no unit in bindings.h";
            continue;
        }
        GLint unit = -1;
        // The value of a sampler or image uniform is its unit number. Reading it by location
        // doesn't need the program to be in use; for an array this is the location of element 0.
        glGetUniformiv(program, values[1], &unit);
        EXPECT_EQ(unit, expected->second) << programName << ": " << name;
        // Element 0 was checked above; with the size, the whole run of units is fixed. Names that
        // aren't arrays have no entry and skip this.
        if (const auto size = unitArraySizes.find(name); size != unitArraySizes.end()) {
            EXPECT_EQ(values[2], size->second) << programName << ": " << name;
        }
    }
}

} // namespace

TEST(ShaderBindings, EveryProgramBindsWhereTheSharedHeaderSays) {
    OrbTest::glWindow();
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator("assets/engine/shaders")) {
        const std::string file = entry.path().filename().string();
        // A fragment file matches neither suffix, so a vertex and fragment pair is counted once,
        // through its vertex file.
        for (const std::string suffix : {"_vertex.glsl", "_comp.glsl"}) {
            // The length test comes first, since the subtraction would wrap around for a shorter
            // name; it also rules out an empty program name. A file "blur_comp.glsl" has 14
            // characters and the suffix 10, so the comparison starts at 4 and the name is "blur".
            if (file.size() <= suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix))
                continue;
            const std::string name = file.substr(0, file.size() - suffix.size());
            // A vertex file without a fragment file is a piece others include, not a program.
            if (suffix == "_vertex.glsl" &&
                !std::filesystem::exists(entry.path().parent_path() / (name + "_fragment.glsl")))
                continue;
            // The two get calls return pointers to different classes. Casting one to the base
            // gives the conditional a common type.
            ShaderProgram* program = suffix == "_comp.glsl"
                                         ? static_cast<ShaderProgram*>(resources.get<ComputeShader>(name))
                                         : resources.get<Shader>(name);
            GLint linked = GL_FALSE;
            glGetProgramiv(program->program, GL_LINK_STATUS, &linked);
            // Ends the whole test at the first program that didn't link, as its interface would
            // tell nothing. Mismatches in checkProgram are only recorded, so one run lists them
            // for all the programs it reaches.
            ASSERT_EQ(linked, GL_TRUE) << name;
            checkProgram(name, program->program);
            ++programs;
        }
    }
    EXPECT_GT(programs, 10) << "the shaders folder was found";
    // The message is built only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}
