// The game's sounds at the moments their names say (on the null output: what is asked for, and
// how, is what these check).
#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/scene/Components.h"
#include "game/GameConstants.h"
#include "game/GhostsController.h"
#include "game/PlayerScript.h"
#include "tests/game/GameFixture.h"

using namespace OrbEngine;
using namespace Game;

namespace {

// Keeps order and repeats, so a test can compare a whole sequence of chosen sounds while others,
// such as a ghost's release during the countdown, are left out.
std::vector<std::string> named(const OrbTest::GameFixture& game, std::initializer_list<std::string> names) {
    std::vector<std::string> result;
    for (const auto& request : game.sounds)
        if (std::find(names.begin(), names.end(), request.name) != names.end())
            result.push_back(request.name);
    return result;
}

// Searches from the newest request back and gives null if the name was never asked for, which is
// why the callers check the count first. The pointer leads into the sounds vector, where a later
// request may move the elements, so use it before the game goes on.
const OrbTest::GameFixture::SoundRequest* last(const OrbTest::GameFixture& game, const std::string& name) {
    for (auto it = game.sounds.rbegin(); it != game.sounds.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

} // namespace

TEST(GameSounds, CountdownMusicShotsHitsAndGhosts) {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    Scene& scene = game.scene();

    // The music loops from the maze's first frame, unpositioned.
    auto& music = scene.get<AudioSourceComponent>(scene.findEntity("music"));
    EXPECT_EQ(music.sound->path, "assets/game/sounds/maze_music.wav");
    EXPECT_FALSE(music.sound->empty());
    EXPECT_TRUE(music.loop);
    EXPECT_FALSE(music.spatial);
    EXPECT_TRUE(music.isPlaying());

    // Three ticks, one per second of the countdown, then the start signal.
    game.frames(185);
    // 185 frames of 1/60 s are about 3.08 s, just past the third second, so the start signal is in
    // the list as well.
    EXPECT_EQ(named(game, {CountdownTickSound, CountdownGoSound}),
              (std::vector<std::string>{CountdownTickSound, CountdownTickSound, CountdownTickSound,
                                        CountdownGoSound}));

    // The first ghost leaves the house at 3 s, heard where it leaves.
    ASSERT_EQ(game.soundCount(GhostReleaseSound), 1);
    auto& ghosts = *game.script<GhostsController>("ghostsCoins");
    // This reference into the request list is read only before the next frames run, since a new
    // sound could make it dangle.
    const SoundDesc& release = last(game, GhostReleaseSound)->desc;
    EXPECT_TRUE(release.spatial);
    EXPECT_EQ(release.position, ghosts.ghosts[0].spawnPosition + glm::vec3(0, 0, 2));

    // A shot at the player; each hit at the ghost; the fifth sends it home.
    game.frames(20);
    GhostRecord& ghost = ghosts.ghosts[0];
    ASSERT_EQ(ghost.state, GhostState::Active);
    const Entity projectiles = scene.findEntity("projectiles");
    for (int hit = 1; hit <= 5; ++hit) {
        // A shot uses up one projectile, so the supply is refilled each round and cannot run out
        // before the fifth hit.
        game.script<PlayerScript>("player")->projectiles = 6;
        // Copied before the click, as the shot's sound is expected where the player stood when
        // firing.
        const glm::vec3 player = scene.get<TransformComponent>(scene.findEntity("player")).worldPosition;
        game.click(160, 90);
        ASSERT_EQ(game.soundCount(ShotSound), hit);
        EXPECT_TRUE(last(game, ShotSound)->desc.spatial);
        EXPECT_EQ(last(game, ShotSound)->desc.position, player);
        // No frame has run since the click, so the last child is the shot just fired.
        const Entity shot = scene.getChildren(projectiles).back();
        auto* projectile = dynamic_cast<ProjectileScript*>(scene.get<ScriptComponent>(shot).script.get());
        ASSERT_NE(projectile, nullptr);
        // The contact handler is called directly: the test needs neither a flight path nor a ghost
        // in the line of fire.
        projectile->onCollisionEnter(scene.findEntity("player")); // not a ghost: no sound
        EXPECT_EQ(game.soundCount(GhostHitSound), hit - 1);
        projectile->onCollisionEnter(ghost.entity);
        EXPECT_EQ(game.soundCount(GhostHitSound), hit);
        EXPECT_EQ(last(game, GhostHitSound)->desc.position,
                  scene.get<TransformComponent>(ghost.entity).worldPosition);
        // A ghost takes five hits, so the sound of going home is due with the fifth and must not
        // come with hits 1 to 4.
        EXPECT_EQ(game.soundCount(GhostHomeSound), hit == 5 ? 1 : 0) << hit;
        // One frame lets the game remove the projectile that hit before the next is fired.
        game.frames(1);
    }
    EXPECT_TRUE(last(game, GhostHomeSound)->desc.spatial);
}

TEST(GameSounds, CoinsAndLostLives) {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    Scene& scene = game.scene();
    auto& player = *game.script<PlayerScript>("player");
    // The first child of this entity is the group that holds the coins.
    const Entity group = scene.getChildren(scene.findEntity("ghostsCoins")).front();
    // A copy of the list, so collecting the first coin cannot shift the entry of the second.
    const std::vector<Entity> coins = scene.getChildren(group);

    player.onTriggerEnter(coins[0]);
    player.onTriggerEnter(coins[1]);
    player.onTriggerEnter(scene.findEntity("projectiles")); // not a coin
    EXPECT_EQ(game.soundCount(CoinSound), 2);
    EXPECT_FALSE(last(game, CoinSound)->desc.spatial);

    // The test needs the countdown to be over, because a ghost's touch costs no life while it
    // runs. The lost life below starts a new one, which is why the second touch is silent.
    game.frames(185); // the countdown
    const Entity ghost = game.script<GhostsController>("ghostsCoins")->ghosts[0].entity;
    player.onCollisionEnter(ghost);
    EXPECT_EQ(game.soundCount(LifeLostSound), 1);
    player.onCollisionEnter(ghost); // during the new countdown: nothing
    EXPECT_EQ(game.soundCount(LifeLostSound), 1);
}

TEST(GameSounds, MenuHoverOncePerButtonAndClicks) {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
    // The bounds hold two opposite corners, (x, y) and (z, w), so the centre is the mean of each
    // pair.
    const glm::vec4 play = canvas.get<UiRect>("playButton")->bounds;
    const glm::vec4 exit = canvas.get<UiRect>("exitButton")->bounds;
    const glm::vec2 playCentre{(play.x + play.z) / 2, (play.y + play.w) / 2};
    game.moveMouse(playCentre.x, playCentre.y);
    game.moveMouse(playCentre.x + 2, playCentre.y); // still on Play
    EXPECT_EQ(game.soundCount(MenuHoverSound), 1);
    game.moveMouse((exit.x + exit.z) / 2, (exit.y + exit.w) / 2);
    EXPECT_EQ(game.soundCount(MenuHoverSound), 2);
    // Leaving for an empty corner and coming back to Exit gives a third sound: it belongs to each
    // entry into a button, not to the first visit only.
    game.moveMouse(1, 1);
    game.moveMouse((exit.x + exit.z) / 2, (exit.y + exit.w) / 2);
    EXPECT_EQ(game.soundCount(MenuHoverSound), 3);
    EXPECT_EQ(game.soundCount(MenuClickSound), 0);
    // Hovering has asked for no click sound so far, and neither may a click that meets no button.
    game.click(1, 1); // beside every button
    EXPECT_EQ(game.soundCount(MenuClickSound), 0);
    game.click(playCentre.x, playCentre.y);
    EXPECT_EQ(game.soundCount(MenuClickSound), 1);
}

TEST(GameSounds, EndScreensPlayTheirJingle) {
    for (const auto& [screen, jingle] : {std::pair{"scenes/win_scene.xml", "assets/game/sounds/win.wav"},
                                         std::pair{"scenes/lost_scene.xml", "assets/game/sounds/lost.wav"}}) {
        // The fixture lives for one pass of the loop, so each jingle is looked up in a freshly
        // started application. No frame is run: the jingle must be playing as soon as the scene is
        // loaded.
        OrbTest::GameFixture game{screen, 320, 180};
        Scene& scene = game.scene();
        const auto& source = scene.get<AudioSourceComponent>(scene.findEntity("jingle"));
        EXPECT_EQ(source.sound->path, jingle);
        EXPECT_FALSE(source.sound->empty());
        EXPECT_FALSE(source.loop);
        EXPECT_TRUE(source.isPlaying()) << screen;
    }
}
