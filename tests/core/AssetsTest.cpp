#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

TEST(Assets, PathHelpers) {
    EXPECT_EQ(gamePath("scenes/menu.xml"), "assets/game/scenes/menu.xml");
    EXPECT_EQ(gamePath("assets/game/scenes/menu.xml"), "assets/game/scenes/menu.xml");
    EXPECT_EQ(gamePath("assets/gam"), "assets/game/assets/gam");
    EXPECT_EQ(gamePath(""), "assets/game/");
    EXPECT_EQ(enginePath("shaders/pbr_vertex.glsl"), "assets/engine/shaders/pbr_vertex.glsl");
    EXPECT_EQ(enginePath("assets/engine/x"), "assets/engine/x");
    EXPECT_EQ(enginePath("assets/game/x"), "assets/engine/assets/game/x");
}

TEST(Assets, ReadFileMissingLogsOneLineNamingThePath) {
    OrbTest::LogCapture log;
    EXPECT_EQ(readFile("no/such/file.txt"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[error]: Unable to load File: no/such/file.txt");
}

TEST(Assets, ReadFileTurnsCrLfIntoLf) {
    OrbTest::TempFile file("a\r\nb\rc\n");
    EXPECT_EQ(readFile(file.path()), "a\nb\rc\n");
}

TEST(ResourceManager, SameKeySamePointerLoadedOnce) {
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    XMLFile* first = resources.get<XMLFile>("missing/scene.xml");
    XMLFile* second = resources.get<XMLFile>("missing/scene.xml");
    EXPECT_EQ(first, second);
    EXPECT_EQ(log.count("Unable to load File: missing/scene.xml"), 1);
    EXPECT_TRUE(resources.has<XMLFile>("missing/scene.xml"));
    // Keys are exact: another spelling of the same path is a different entry.
    EXPECT_FALSE(resources.has<XMLFile>("missing//scene.xml"));
    EXPECT_NE(resources.get<XMLFile>("missing//scene.xml"), first);
    EXPECT_EQ(log.count("Unable to load File"), 2);
}

TEST(ResourceManager, AddKeepsExistingEntry) {
    ResourceManager& resources = *EngineContext::get().resourceManager;
    auto doc = XMLFile::fromString("<a/>");
    XMLFile* raw = doc.get();
    EXPECT_TRUE(resources.add<XMLFile>("added.xml", std::move(doc)));
    EXPECT_FALSE(resources.add<XMLFile>("added.xml", XMLFile::fromString("<b/>")));
    EXPECT_EQ(resources.get<XMLFile>("added.xml"), raw);
}

TEST(XMLFile, MalformedFileGivesPartialDocument) {
    OrbTest::TempFile file("<Scene><Entity id=\"a\"/><Entity", ".xml");
    XMLFile xml(file.path());
    EXPECT_TRUE(xml.document.child("Scene").child("Entity"));
}
