#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/app/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/scene/Components.h"
#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScriptRegistry.h"
#include "game/GameScripts.h"
#include "tests/support/CorpusText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {

int probesCreated = 0;

class ReloadProbe : public NativeScript {
public:
    void onCreate() override { ++probesCreated; }
};

class ThrowsOnCreate : public NativeScript {
public:
    void onCreate() override { throw std::runtime_error("the cross is missing"); }
};

// The probe scene with the box at `position` and the given extra entities.
std::string probeScene(const std::string& position, const std::string& extra = "") {
    return R"(<Scene>
  <Entity id="camera"><Components>
    <TransformComponent position="0 0 5" rotation="0 0 0" scale="1 1 1"/>
    <CameraComponent primary="true"/>
  </Components></Entity>
  <Entity id="box"><Components>
    <TransformComponent position=")" +
           position + R"(" rotation="0 0 0" scale="1 1 1"/>
    <ScriptComponent script-name="reloadProbe"/>
  </Components></Entity>)" +
           extra + "\n</Scene>\n";
}

// An extra entity with the given components (a transform comes first unless `withTransform` is false).
std::string entity(const std::string& id, const std::string& components, bool withTransform = true) {
    return "<Entity id=\"" + id + "\"><Components>" +
           (withTransform ? R"(<TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>)" : "") +
           components + "</Components></Entity>";
}

class SceneReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene cache is process-wide: each test has a file of its own.
        name = std::string("scenes/reload_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
        file = "assets/game/" + name;
        probesCreated = 0;
        EngineContext::get().scriptRegistry->registerScript<ReloadProbe>("reloadProbe");
        EngineContext::get().scriptRegistry->registerScript<ThrowsOnCreate>("throwsOnCreate");
        manager.viewportWidth = 320;
        manager.viewportHeight = 240;
        dir.write(file, probeScene("1 2 3"));
        manager.loadScene(name);
        manager.applyPendingScene();
        manager.sceneSwitched = false;
        ASSERT_EQ(boxPosition(), glm::vec3(1, 2, 3));
    }

    glm::vec3 boxPosition() const {
        Scene& scene = *manager.activeScene;
        return scene.get<TransformComponent>(scene.findEntity("box")).position;
    }

    std::string name; // under assets/game/
    std::string file; // the path from the working directory
    OrbTest::TempAssetDir dir;
    SceneManager manager;
};

} // namespace

TEST_F(SceneReloadTest, AnEditedFileComesBackAsAFreshScene) {
    dir.write(file, probeScene("4 5 6"));
    const Scene* running = manager.activeScene.get();
    OrbTest::LogCapture log;
    ASSERT_TRUE(manager.reloadActiveScene());
    EXPECT_EQ(manager.activeScene.get(), running) << "the switch waits for the frame loop";
    ASSERT_NE(manager.pendingScene, nullptr);
    EXPECT_TRUE(manager.sceneSwitched) << "the new scene's first frame time is 0, as after any load";
    EXPECT_EQ(probesCreated, 2) << "its scripts are created anew";
    manager.applyPendingScene();
    EXPECT_EQ(boxPosition(), glm::vec3(4, 5, 6));
    EXPECT_EQ(log.count("[error]"), 0);

    // Later loads of the file get the new text, not the document cached at the first load.
    manager.loadScene(name);
    manager.applyPendingScene();
    EXPECT_EQ(boxPosition(), glm::vec3(4, 5, 6));
}

// A file that would stop the loader (or leave a scene that cannot be drawn) logs one error line
// naming the problem; the running scene goes on, and no script of the broken file was created.
TEST_F(SceneReloadTest, ABrokenFileKeepsTheRunningScene) {
    struct Case {
        std::string text;     // the new file; empty: the file is deleted
        const char* expected; // in the error line
    };
    const Case cases[] = {
        {"", ".xml: cannot be read"},
        {probeScene("4 5 6").substr(0, 200),
         "KeepsTheRunningScene.xml:6:20: not well-formed XML"}, // cut at a "<"
        {probeScene("4 x 6"), "<TransformComponent> position \"4 x 6\": not a vector of three numbers"},
        {probeScene("4 5 6", entity("lamp", R"(<PointLightComponent color="#zz0000"/>)")),
         "<PointLightComponent> color \"#zz0000\": not a colour #RRGGBB"},
        {probeScene("4 5 6", entity("x", R"(<ScriptComponent script-name="nope"/>)")),
         "script-name \"nope\": no script is registered under that name"},
        {probeScene("4 5 6", entity("x", "<CameraComponent/>", false)),
         "(id \"x\") has no <TransformComponent>"},
        {probeScene("4 5 6", entity("box", "")), "id \"box\" is already used"},
        {probeScene("4 5 6", entity("x", R"(<MeshRendererComponent asset-file="models/none.fbx"/>)")),
         "model file \"assets/game/models/none.fbx\" does not exist"},
        {probeScene("4 5 6", entity("x", R"(<MeshRendererComponent mesh="ORB_SphereMesh_2"/>)")),
         "built-in mesh \"ORB_SphereMesh_2\""},
        {probeScene("4 5 6", entity("x", R"(<SkyboxComponent hdri-path="sky/none.hdr"/>)")),
         "hdri-path \"sky/none.hdr\": no such image"},
        {probeScene("4 5 6", entity("x", "<TriangleColliderComponent/>")), "has no asset-file"},
        {probeScene("4 5 6", entity("x", "<BoxColliderComponent/><BoxColliderComponent/>")),
         "has two <BoxColliderComponent> elements"},
        {probeScene("4 5 6", entity("x", "<SphereColliderComponent/><CharacterControllerComponent/>")),
         "<CharacterControllerComponent> needs a <BoxColliderComponent> or <CapsuleColliderComponent>"},
        {probeScene(
             "4 5 6",
             entity("ui", R"(<UiCanvasComponent><UiRect id="r" fill-color="1 0 0"/></UiCanvasComponent>)")),
         "UI element \"r\": fill-color \"1 0 0\" is not a colour"},
        {probeScene("4 5 6", entity("ui", R"(<UiCanvasComponent><UiText id="t"/></UiCanvasComponent>)")),
         "UI element \"t\": no font"},
        {probeScene(
             "4 5 6",
             entity("ui", R"(<UiCanvasComponent><UiText id="t" font="None.ttf"/></UiCanvasComponent>)")),
         "font \"assets/game/None.ttf\" does not exist"},
        {probeScene(
             "4 5 6",
             entity("ui", R"(<UiCanvasComponent><UiRect id="r"/><UiCircle id="r"/></UiCanvasComponent>)")),
         "UI element id \"r\" is used twice"},
        {"<Scene>" + entity("camera", "<CameraComponent/>") + "</Scene>",
         "no <CameraComponent> with primary=\"true\""},
        // Files that exist but that a load would refuse, found by loading them before the switch.
        {probeScene("4 5 6", entity("x", R"(<MeshRendererComponent asset-file="models/broken.fbx"/>)")),
         "<MeshRendererComponent>: 3D-Asset could not be loaded: models/broken.fbx"},
        {probeScene("4 5 6", entity("x", R"(<SkyboxComponent hdri-path="sky/broken.hdr"/>)")),
         "sky image \"assets/game/sky/broken.hdr\" could not be loaded"},
        {probeScene(
             "4 5 6",
             entity("ui", R"(<UiCanvasComponent><UiText id="t" font="Broken.ttf"/></UiCanvasComponent>)")),
         "UI element \"t\": font file assets/game/Broken.ttf is missing or not a font FreeType can read"},
        // The file is fine, but a script of the new scene throws while it is made.
        {probeScene("4 5 6", entity("x", R"(<ScriptComponent script-name="throwsOnCreate"/>)")),
         "script \"throwsOnCreate\" of entity 3 (id \"x\") threw in onCreate: the cross is missing"},
    };
    for (const char* broken : {"models/broken.fbx", "sky/broken.hdr", "Broken.ttf"})
        dir.write(std::string("assets/game/") + broken, "#?RADIANCE\nnot what the name says\n");
    const Scene* running = manager.activeScene.get();
    for (const Case& c : cases) {
        if (c.text.empty())
            std::filesystem::remove(dir.root() / file);
        else
            dir.write(file, c.text);
        OrbTest::LogCapture log;
        EXPECT_FALSE(manager.reloadActiveScene()) << c.expected;
        ASSERT_EQ(log.count("[error]"), 1) << c.expected;
        EXPECT_TRUE(log.contains(c.expected)) << log.lines().front();
        EXPECT_TRUE(log.contains("; the running scene stays")) << log.lines().front();
        EXPECT_EQ(manager.pendingScene, nullptr);
        EXPECT_EQ(manager.activeScene.get(), running);
        EXPECT_FALSE(manager.sceneSwitched);
        // A scene whose script threw was made up to that script (the probe came first), then dropped.
        EXPECT_EQ(probesCreated, std::string(c.expected).find("threw in") == std::string::npos ? 1 : 2)
            << c.expected;
        probesCreated = 1;
    }
    EXPECT_EQ(boxPosition(), glm::vec3(1, 2, 3));
    // The cache still holds the text the running scene came from: loading the file again makes it.
    manager.loadScene(name);
    manager.applyPendingScene();
    EXPECT_EQ(boxPosition(), glm::vec3(1, 2, 3));

    // Mended, it loads again.
    dir.write(file, probeScene("7 8 9"));
    ASSERT_TRUE(manager.reloadActiveScene());
    manager.applyPendingScene();
    EXPECT_EQ(boxPosition(), glm::vec3(7, 8, 9));
}

// The check before a reload and the loader agree on every scene file of the bad-input corpus:
// each file that stops the game is refused, and each file the game runs is accepted.
TEST(SceneCheck, AgreesWithTheLoaderOnTheCorpus) {
    Game::registerGameScripts();
    int cases = 0;
    for (const char* kind : {"tests/bad_input/scene", "tests/bad_input/ui"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kind)) {
            std::ifstream manifest(entry.path() / "case.txt");
            std::string line;
            bool fatal = false;
            while (std::getline(manifest, line))
                fatal = fatal || line == "expect: fatal";
            const std::string name = entry.path().filename().string();
            const auto file = entry.path() / "assets/game/scenes/case.xml";
            std::string problem = "missing file";
            if (std::filesystem::exists(file)) {
                std::stringstream text;
                text << std::ifstream(file, std::ios::binary).rdbuf();
                const auto document = XMLFile::fromString(OrbTest::expandRepeats(text.str()));
                if (!document->parseResult)
                    problem = "not well-formed";
                else
                    problem = checkSceneContent(*document, "assets/game/scenes/case.xml").value_or("");
            }
            EXPECT_EQ(!problem.empty(), fatal) << kind << "/" << name << ": " << problem;
            ++cases;
        }
    }
    EXPECT_GT(cases, 30);
}

// Nor does it refuse any scene the game ships.
TEST(SceneCheck, AcceptsEveryShippedScene) {
    Game::registerGameScripts();
    int scenes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("assets/game")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string path = entry.path().generic_string();
        const XMLFile file(path);
        if (!file.document.child("Scene"))
            continue;
        EXPECT_EQ(checkSceneContent(file, path), std::nullopt) << path;
        ++scenes;
    }
    EXPECT_GE(scenes, 5);
}
