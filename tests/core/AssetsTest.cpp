/*
 * Checks how asset paths are resolved, how files are read and parsed, and how the resource manager
 * caches objects and lets go of them. The asset roots and the engine context's resource manager
 * are shared by the tests in this process, so a test that changes the roots puts the defaults
 * back, and entries added to that manager stay there for later tests. Failures of reading and
 * parsing are observed through a log capture that has to exist before the call under test. Tests
 * of destruction order and duplicate caches build a manager of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"
#include "engine/assets/MeshVertices.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/ui/Font.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

TEST(Assets, PathHelpers) {
    EXPECT_EQ(gamePath("scenes/menu.xml"), "assets/game/scenes/menu.xml");
    EXPECT_EQ(gamePath("assets/game/scenes/menu.xml"), "assets/game/scenes/menu.xml");
    // The whole root has to match, not just its beginning: "assets/gam" stops short of
    // "assets/game/", so it counts as a relative path and gets the prefix.
    EXPECT_EQ(gamePath("assets/gam"), "assets/game/assets/gam");
    EXPECT_EQ(gamePath(""), "assets/game/");
    EXPECT_EQ(enginePath("shaders/pbr_vertex.glsl"), "assets/engine/shaders/pbr_vertex.glsl");
    EXPECT_EQ(enginePath("assets/engine/x"), "assets/engine/x");
    // Each helper recognises only its own root, so a game path handed to enginePath is prefixed
    // like any other relative path.
    EXPECT_EQ(enginePath("assets/game/x"), "assets/engine/assets/game/x");
}

// A game built against an installed engine: the engine's data from the install, the game's from
// its own folder. Roots without a trailing slash get one; the defaults come back afterwards.
TEST(Assets, PathsFollowTheRootsSet) {
    struct Case {
        AssetRoots roots;
        std::string game, engine; // gamePath("scenes/a.xml"), enginePath("shaders/b.glsl")
    };
    // An empty root stays empty: were it given a slash too, "scenes/a.xml" would become the
    // absolute "/scenes/a.xml". The last case, with no fields set, gives the default roots.
    const Case cases[] = {
        {{.engine = "/opt/orb/share/OrbEngine/", .game = "assets/"},
         "assets/scenes/a.xml",
         "/opt/orb/share/OrbEngine/shaders/b.glsl"},
        {{.engine = "/opt/orb/share/OrbEngine", .game = "data"},
         "data/scenes/a.xml",
         "/opt/orb/share/OrbEngine/shaders/b.glsl"},
        {{.engine = "", .game = ""}, "scenes/a.xml", "shaders/b.glsl"},
        {{}, "assets/game/scenes/a.xml", "assets/engine/shaders/b.glsl"},
    };
    for (const Case& c : cases) {
        setAssetRoots(c.roots);
        EXPECT_EQ(gamePath("scenes/a.xml"), c.game);
        EXPECT_EQ(gamePath(c.game), c.game) << "a resolved path stays as it is";
        EXPECT_EQ(enginePath("shaders/b.glsl"), c.engine);
    }
    setAssetRoots({});
    EXPECT_EQ(assetRoots().game, "assets/game/");
}

TEST(Assets, EngineDataProblemNamesTheFolder) {
    EXPECT_EQ(engineAssetsProblem(), "") << "the repository's assets/engine/ has its shaders";
    setAssetRoots({.engine = "no/such/engine"});
    const std::string problem = engineAssetsProblem();
    // The problem text is already held in a string, so the roots can be restored before it is
    // checked.
    setAssetRoots({});
    EXPECT_NE(problem.find("\"no/such/engine/\" has no shaders/ folder"), std::string::npos) << problem;
}

TEST(Assets, ReadFileMissingLogsOneLineNamingThePath) {
    OrbTest::LogCapture log;
    EXPECT_EQ(readFile("no/such/file.txt"), "");
    // Has to stop the test on failure, since the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[error]: Unable to load File: no/such/file.txt");
}

TEST(Assets, ReadFileOfAFolderLogsAndGivesNothing) {
    // An empty start scene name makes the scene path the game asset folder itself.
    const std::string folder = std::filesystem::temp_directory_path().string();
    OrbTest::LogCapture log;
    EXPECT_EQ(readFile(folder), "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[error]: Unable to load File: " + folder});
}

TEST(Assets, ReadFileKeepsEveryByte) {
    // The explicit length keeps the text after the embedded zero byte; without it the string would
    // end after "a".
    const std::string bytes("a\0b\xff\n", 5);
    OrbTest::TempFile file(bytes);
    EXPECT_EQ(readFile(file.path()), bytes);
}

TEST(Assets, ReadFileTurnsCrLfIntoLf) {
    // Only the pair is converted: "\r\n" becomes "\n", while the lone "\r" between b and c is
    // kept.
    OrbTest::TempFile file("a\r\nb\rc\n");
    EXPECT_EQ(readFile(file.path()), "a\nb\rc\n");
}

TEST(ResourceManager, SameKeySamePointerLoadedOnce) {
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    XMLFile* first = resources.get<XMLFile>("missing/scene.xml");
    // A failed load is cached as well, so this second request neither reads the file nor logs
    // again.
    XMLFile* second = resources.get<XMLFile>("missing/scene.xml");
    EXPECT_EQ(first, second);
    EXPECT_EQ(log.count("Unable to load File: missing/scene.xml"), 1);
    EXPECT_TRUE(resources.has<XMLFile>("missing/scene.xml"));
    // Keys are exact: another spelling of the same path is a different entry.
    EXPECT_FALSE(resources.has<XMLFile>("missing//scene.xml"));
    EXPECT_NE(resources.get<XMLFile>("missing//scene.xml"), first);
    // The shorter text matches the lines of both spellings, one load each.
    EXPECT_EQ(log.count("Unable to load File"), 2);
}

TEST(ResourceManager, AddKeepsExistingEntry) {
    ResourceManager& resources = *EngineContext::get().resourceManager;
    auto doc = XMLFile::fromString("<a/>");
    // Taken before the move below, which leaves doc empty.
    XMLFile* raw = doc.get();
    EXPECT_TRUE(resources.add<XMLFile>("added.xml", std::move(doc)));
    EXPECT_FALSE(resources.add<XMLFile>("added.xml", XMLFile::fromString("<b/>")));
    EXPECT_EQ(resources.get<XMLFile>("added.xml"), raw);
}

// Materials point at textures and shaders, meshes at materials: the engine context adds the caches
// that refer to others after what they refer to, so they are emptied first.
TEST(ResourceManager, TheEngineEmptiesReferrersBeforeWhatTheyReferTo) {
    const std::vector<const char*> order = EngineContext::get().resourceManager->teardownOrder();
    // Gives a type's place in the teardown order, where smaller means emptied earlier, and fails
    // the test if the type has no cache.
    auto position = [&](const char* type) {
        const auto it = std::find(order.begin(), order.end(), type);
        EXPECT_NE(it, order.end()) << type;
        return it - order.begin();
    };
    EXPECT_LT(position(typeid(MeshVertices).name()), position(typeid(Material).name()));
    for (const char* referred : {typeid(Texture2D).name(), typeid(TextureCube).name(), typeid(Shader).name(),
                                 typeid(ComputeShader).name()})
        EXPECT_LT(position(typeid(Material).name()), position(referred)) << referred;
    // No order is required of these four; the call only checks that each is present.
    for (const char* cached : {typeid(XMLFile).name(), typeid(PhysicsMaterial).name(), typeid(Font).name(),
                               typeid(SoundBuffer).name()})
        position(cached);
    // One mesh cache, one material cache, four that materials refer to and the four above make
    // ten. A cache added to the engine context has to be counted here too.
    EXPECT_EQ(order.size(), 10u);
}

namespace {
// Written by the destructors below, 1 for Older and 2 for Newer, so its contents show the order of
// destruction.
std::vector<int> released;
struct Older {
    ~Older() { released.push_back(1); }
};
struct Newer {
    ~Newer() { released.push_back(2); }
};
} // namespace

TEST(ResourceManager, EmptiesTheNewestCacheFirstAndEveryCache) {
    released.clear();
    auto resources = std::make_unique<ResourceManager>();
    resources->addCache<Older>();
    resources->addCache<Newer>();
    resources->add<Older>("older", std::make_unique<Older>());
    resources->add<Newer>("newer", std::make_unique<Newer>());
    // Watches the cache itself without keeping it alive, so it expires only if the manager's
    // teardown frees the map as well as its contents.
    std::weak_ptr<IResourceMap> older = resources->getMap<Older>();
    resources.reset();
    EXPECT_EQ(released, (std::vector<int>{2, 1}));
    EXPECT_TRUE(older.expired());
}

TEST(ResourceManagerDeathTest, ASecondCacheOfOneTypeIsFatal) {
    ResourceManager resources;
    resources.addCache<XMLFile>();
    // The statement runs in a child process, so the fatal error ends that one and the test goes
    // on.
    EXPECT_DEATH(resources.addCache<XMLFile>(), "Two resource caches for type");
}

TEST(XMLFile, MalformedFileGivesPartialDocument) {
    // The text is 30 bytes long and breaks off inside the second Entity tag; offset 29, expected
    // below, is its last byte counted from zero.
    OrbTest::TempFile file("<Scene><Entity id=\"a\"/><Entity", ".xml");
    OrbTest::LogCapture log;
    XMLFile xml(file.path());
    EXPECT_TRUE(xml.document.child("Scene").child("Entity"));
    // The file and the place of the error are reported once.
    ASSERT_EQ(log.lines().size(), 1u);
    // A search from the end limited to position 0 is a prefix test. The parser's own description,
    // which follows the bracket, is left unchecked.
    EXPECT_EQ(log.lines()[0].rfind("[error]: " + file.path() + ": not well-formed XML (", 0), 0u)
        << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(" at byte 29); using what was read before the error"), std::string::npos)
        << log.lines()[0];
}

TEST(XMLFile, WellFormedAndEmptyFilesAreNotReported) {
    OrbTest::TempFile wellFormed("<Materials/>", ".xml");
    // A file of zero bytes has no root element, yet it counts as an empty document and not as a
    // malformed one.
    OrbTest::TempFile empty("", ".xml");
    OrbTest::LogCapture log;
    XMLFile a(wellFormed.path());
    XMLFile b(empty.path());
    EXPECT_TRUE(log.lines().empty());
}
