/*
 * Checks how materials are read from XML and turned into the uniform values and texture bindings a
 * shader gets. Most tests go through load, which parses a string and builds one named material;
 * one test stops at readMaterialEntry, the step that needs no OpenGL. Values the file leaves out
 * or spells wrongly fall back to those of the default material, which the first test pins.
 * Textures come from the shared resource manager, so materials that name the same image get the
 * same texture.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/app/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Texture.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {

// The parsed file lives only until this returns, while the caller owns the material. The last
// argument is not opened; it is the file name that appears in log messages.
std::unique_ptr<Material> load(const std::string& name, const std::string& xml) {
    auto file = XMLFile::fromString(xml);
    return loadMaterial(name, *file, "test-materials.xml");
}

// Colour bytes are divided by 255, so results are compared with a small tolerance rather than
// exactly.
void expectVec3(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

} // namespace

TEST(Material, DefaultPbrMaterial) {
    OrbTest::glWindow();
    auto m = createDefaultPBRMaterial();
    EXPECT_EQ(m->name, "defaultPBRMaterial");
    expectVec3(m->vec3s.at("u_Mat_AlbedoColor"), {1, 1, 1});
    EXPECT_EQ(m->floats.at("u_Mat_Metalness"), 0.0f);
    EXPECT_EQ(m->floats.at("u_Mat_Roughness"), 1.0f);
    expectVec3(m->vec3s.at("u_Mat_Emission"), {0, 0, 0});
    // The normal slot below holds the white texture too, so this flag is what tells a material
    // without a normal map from one that has it.
    EXPECT_FALSE(m->bools.at("u_Mat_UseNormals"));
    const uint32_t white = RenderCommand::whiteTexture();
    EXPECT_NE(white, 0u);
    // Each sampler has a fixed unit, and all five share the one white texture until a file names
    // an image.
    for (const auto& [sampler, unit] :
         std::vector<std::pair<const char*, uint32_t>>{{"u_Mat_AlbedoTexture", 0},
                                                       {"u_Mat_NormalTexture", 1},
                                                       {"u_Mat_MetalnessTexture", 2},
                                                       {"u_Mat_RoughnessTexture", 3},
                                                       {"u_Mat_EmissionTexture", 4}}) {
        EXPECT_EQ(m->textures.at(sampler).texture, white) << sampler;
        EXPECT_EQ(m->textures.at(sampler).unit, unit) << sampler;
    }
    // The first material is still alive here, so equal ids would mean two live materials sharing
    // one.
    EXPECT_NE(createDefaultPBRMaterial()->id, m->id) << "each call makes a new material";
}

TEST(Material, FileValues) {
    OrbTest::glWindow();
    // Covers the less obvious rules: the character before the six hex digits need not be #, the
    // first of two materials with the same name wins, and CDATA counts as text.
    const std::string xml = R"(<Materials>
        <Material name="red"><Albedo>#FF0000</Albedo><Metalness>0.5</Metalness><Roughness>0.25</Roughness></Material>
        <Material name="marker"><Albedo>xFF0000</Albedo></Material>
        <Material name="glow"><Emission>2</Emission><EmissionColor>#804000</EmissionColor></Material>
        <Material name="bright"><EmissionColor>#FFFFFF</EmissionColor></Material>
        <Material name="emissionOnly"><Emission>5</Emission></Material>
        <Material name="red">Second of the name is never used<Albedo>#00FF00</Albedo></Material>
        <Material name="cdata"><Roughness><![CDATA[0.75]]></Roughness></Material>
    </Materials>)";
    expectVec3(load("red", xml)->vec3s.at("u_Mat_AlbedoColor"), {1, 0, 0});
    EXPECT_EQ(load("red", xml)->floats.at("u_Mat_Metalness"), 0.5f);
    EXPECT_EQ(load("red", xml)->floats.at("u_Mat_Roughness"), 0.25f);
    expectVec3(load("marker", xml)->vec3s.at("u_Mat_AlbedoColor"), {1, 0, 0});
    // The strength multiplies the colour: 0x80 is 128 and 0x40 is 64, so red is 2 * 128 / 255 =
    // 1.004. Emission may exceed 1 and is not clamped.
    expectVec3(load("glow", xml)->vec3s.at("u_Mat_Emission"), {2 * 128 / 255.0f, 2 * 64 / 255.0f, 0});
    // A colour without a strength uses strength 1.
    expectVec3(load("bright", xml)->vec3s.at("u_Mat_Emission"), {1, 1, 1});
    // A strength without a colour or texture emits nothing, whatever its value.
    expectVec3(load("emissionOnly", xml)->vec3s.at("u_Mat_Emission"), {0, 0, 0});
    EXPECT_EQ(load("cdata", xml)->floats.at("u_Mat_Roughness"), 0.75f);

    // An unknown name still yields a usable material with default values, and so does a file with
    // another root element, so callers get no null to test for.
    auto unknown = load("nobody", xml);
    expectVec3(unknown->vec3s.at("u_Mat_AlbedoColor"), {1, 1, 1});
    EXPECT_EQ(unknown->floats.at("u_Mat_Roughness"), 1.0f);
    EXPECT_EQ(load("red", "<Other/>")->floats.at("u_Mat_Roughness"), 1.0f);
}

TEST(Material, UnparseableValuesKeepDefaultsAndSayWhere) {
    OrbTest::glWindow();
    OrbTest::LogCapture log;
    auto m = load("bad", R"(<Materials><Material name="bad">
        <Albedo>#GG0000</Albedo><Metalness>shiny</Metalness><Roughness>0.4</Roughness></Material></Materials>)");
    expectVec3(m->vec3s.at("u_Mat_AlbedoColor"), {1, 1, 1});
    EXPECT_EQ(m->floats.at("u_Mat_Metalness"), 0.0f);
    // A bad value costs only its own field: the valid roughness after the two bad ones is still
    // read.
    EXPECT_EQ(m->floats.at("u_Mat_Roughness"), 0.4f);
    // One message per bad value, naming the file, the material, the element and the text as
    // written, so that the entry can be found.
    EXPECT_EQ(log.count("test-materials.xml: material \"bad\" <Albedo> \"#GG0000\""), 1);
    EXPECT_EQ(log.count("test-materials.xml: material \"bad\" <Metalness> \"shiny\""), 1);
}

// What the file says, read without OpenGL: texture paths as written, emission strength read
// only with a texture or a colour.
TEST(Material, EntryWithoutTextures) {
    // There is no glWindow() call in this test, so readMaterialEntry must not touch OpenGL.
    const auto file = XMLFile::fromString(R"(<Materials><UserNormals>true</UserNormals>
        <Material name="m"><Albedo>#00FF00</Albedo><Emission>3</Emission><EmissionColor>#FF0000</EmissionColor>
        <AlbedoTexture srgb="yes">textures/a.png</AlbedoTexture><NormalTexture>n.png</NormalTexture></Material>
        <Material name="plain"><Emission>3</Emission></Material></Materials>)");
    const MaterialEntry m = readMaterialEntry("m", *file, "test.xml");
    EXPECT_TRUE(m.found);
    expectVec3(*m.albedo, {0, 1, 0});
    // Colour and strength stay separate in the entry; load is where they end up multiplied, as the
    // "glow" material above shows.
    expectVec3(*m.emissionColor, {1, 0, 0});
    EXPECT_EQ(m.emission, 3.0f);
    // The path has no assets/game/ prefix yet; that is added when the texture is loaded.
    EXPECT_EQ(m.albedoTexture, "textures/a.png");
    EXPECT_TRUE(m.albedoSrgb);
    EXPECT_EQ(m.normalTexture, "n.png");
    EXPECT_TRUE(m.userNormals);
    const MaterialEntry plain = readMaterialEntry("plain", *file, "test.xml");
    EXPECT_TRUE(plain.found);
    // An albedo the file does not give stays unset instead of being white, so the default is
    // filled in later.
    EXPECT_FALSE(plain.albedo);
    // The file says 3, but without a colour or texture it is not read and the default of 1
    // remains.
    EXPECT_EQ(plain.emission, 1.0f);
    // Here a missing name is visible through found, while load hides it behind default values.
    EXPECT_FALSE(readMaterialEntry("nobody", *file, "test.xml").found);
}

TEST(Material, TexturesNormalsAndSharedImages) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    const unsigned char pixels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    // The last argument is the row stride: 2 pixels of 4 bytes are 8.
    for (const char* name : {"albedo.png", "normal.png", "metal.png"})
        stbi_write_png((dir.root() / "assets/game" / name).string().c_str(), 2, 2, 4, pixels, 8);
    // The first two materials name the same albedo image, once without the assets/game/ prefix and
    // once with it, and with opposite srgb settings.
    const std::string xml = R"(<Materials>
        <UserNormals>true</UserNormals>
        <Material name="first"><AlbedoTexture srgb="yes">albedo.png</AlbedoTexture>
          <NormalTexture>normal.png</NormalTexture><MetalnessTexture>metal.png</MetalnessTexture></Material>
        <Material name="second"><AlbedoTexture srgb="no">assets/game/albedo.png</AlbedoTexture>
          <metalnessTexture>metal.png</metalnessTexture></Material>
        <Material name="local"><NormalTexture>normal.png</NormalTexture><UserNormals>true</UserNormals></Material>
    </Materials>)";
    auto first = load("first", xml);
    auto second = load("second", xml);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    // The resource key is the full path alone. Both spellings lead to it and the srgb flag is not
    // part of it, so one image cannot be sRGB for one material and linear for another.
    const Texture2D* albedo = resources.get<Texture2D>("assets/game/albedo.png");
    EXPECT_TRUE(albedo->loaded);
    EXPECT_EQ(first->textures.at("u_Mat_AlbedoTexture").texture, albedo->id);
    EXPECT_EQ(second->textures.at("u_Mat_AlbedoTexture").texture, albedo->id) << "one texture for both";
    // Needs both parts: a normal texture in the material and UserNormals at the root.
    EXPECT_TRUE(first->bools.at("u_Mat_UseNormals"));
    EXPECT_NE(first->textures.at("u_Mat_NormalTexture").texture, RenderCommand::whiteTexture());
    EXPECT_EQ(first->textures.at("u_Mat_MetalnessTexture").texture, RenderCommand::whiteTexture())
        << "only the lower-case metalnessTexture counts";
    EXPECT_EQ(second->textures.at("u_Mat_MetalnessTexture").texture,
              resources.get<Texture2D>("assets/game/metal.png")->id);
    // A loaded image takes the same unit as the white texture it replaces.
    EXPECT_EQ(second->textures.at("u_Mat_MetalnessTexture").unit, 2u);

    // Works on a copy of the text. find returns the first match, the one at the root, and 31 is
    // its length (13 + 4 + 14), so the element inside "local" stays in place.
    auto local = load("local", std::string(xml).replace(xml.find("<UserNormals>true</UserNormals>"), 31, ""));
    EXPECT_FALSE(local->bools.at("u_Mat_UseNormals")) << "UserNormals is read at the root only";
}

TEST(Material, DataMapsAreLinearAndAlbedoFollowsItsSrgbFlag) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    // Four equal pixels of (128, 128, 255), the usual colour of a normal that points straight out
    // of the surface.
    const unsigned char pixels[4 * 4] = {128, 128, 255, 255, 128, 128, 255, 255,
                                         128, 128, 255, 255, 128, 128, 255, 255};
    for (const char* name : {"colour.png", "flat_normal.png", "rough.png", "metal.png"})
        stbi_write_png((dir.root() / "assets/game" / name).string().c_str(), 2, 2, 4, pixels, 8);
    const std::string xml = R"(<Materials><Material name="maps">
          <AlbedoTexture srgb="true">colour.png</AlbedoTexture><NormalTexture>flat_normal.png</NormalTexture>
          <RoughnessTexture>rough.png</RoughnessTexture><metalnessTexture>metal.png</metalnessTexture>
        </Material></Materials>)";
    auto material = load("maps", xml);
    // Tells from the driver's internal format whether sampling decodes sRGB. Sized and unsized
    // names are both accepted, so the check does not depend on which one the texture was created
    // with.
    auto srgb = [&](const char* sampler) {
        GLint format = 0;
        glGetTextureLevelParameteriv(material->textures.at(sampler).texture, 0, GL_TEXTURE_INTERNAL_FORMAT,
                                     &format);
        return format == GL_SRGB || format == GL_SRGB8 || format == GL_SRGB_ALPHA ||
               format == GL_SRGB8_ALPHA8;
    };
    EXPECT_TRUE(srgb("u_Mat_AlbedoTexture"));
    // Decoded as sRGB, a flat normal's 128 would read 0.216 instead of 0.502 and tilt every normal.
    for (const char* data : {"u_Mat_NormalTexture", "u_Mat_RoughnessTexture", "u_Mat_MetalnessTexture"})
        EXPECT_FALSE(srgb(data)) << data;
}
