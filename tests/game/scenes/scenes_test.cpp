// The game's scene list: the launcher, the level scenes and what each holds, the progression
// through every level into shuffled replay, and the panels of the composed level flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "game/gameplay/CameraManager.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "game/levels/GameLauncher.hpp"
#include "game/scenes/AxisAim.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "game/ui/CardUI.hpp"
#include "game/ui/StartPanel.hpp"
#include "game/ui/UIController.hpp"
#include "game/ui/UIManager.hpp"
#include "input/CheckFirstInput.hpp"
#include "input/CheckResetScene.hpp"
#include "input/Drag.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/core/log.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/render/post_processing.hpp"
#include "korrin/ui/button.hpp"
#include "korrin/ui/label.hpp"

namespace {

using game_test::GameTest;
using korrin::SceneObject;

// Searches the whole engine, not just the active scene, and passes true so that inactive objects
// count as well. Later tests depend on that: they fetch a PlayerBullet here and then expect it not
// to be active. The result is null when nothing matches, and it is a plain pointer, so look it up
// again after a scene load instead of keeping it.
template <class T>
T* Any() {
  return korrin::Engine::Current().FindFirstOfType<T>(true);
}

TEST_F(GameTest, TheSceneListIsTheLauncherThenEveryLevelByName) {
  // Three levels and the launcher make four scenes. The launcher takes index 0, so scene k is the
  // pack's levels[k - 1]; the tests below count on that shift.
  Install(game_test::SmallPack(3));
  ASSERT_EQ(korrin::Scenes::count(), 4);
  EXPECT_EQ(korrin::Scenes::NameOf(0), "Launcher");
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(korrin::Scenes::NameOf(k), "Level " + std::to_string(k));
    EXPECT_EQ(korrin::Scenes::IndexOf("Level " + std::to_string(k)), k);
  }
  // The launcher scene holds the launcher alone.
  engine.LoadSceneNow(0);
  const std::vector<SceneObject*>& roots = korrin::Scenes::active().roots();
  // The lookup goes through the engine, so it still finds the launcher after it has left the
  // active scene's roots.
  GameLauncher* launcher = Any<GameLauncher>();
  ASSERT_NE(launcher, nullptr);
  // It moved itself to the objects that survive loads, leaving the launcher scene empty.
  EXPECT_TRUE(roots.empty());
  EXPECT_EQ(launcher->sceneObject().components().size(), 2u) << "its transform and the launcher";
  EXPECT_EQ(launcher->sceneObject().transform().children().size(), 0u);
}

// A refused pack must throw std::invalid_argument and leave the scene list empty. The cases share
// one engine, so each count of 0 also shows that the refusals before it left nothing behind.
TEST_F(GameTest, PacksThatWouldMakeAnAmbiguousOrEmptySceneListAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    const char* message;
  };
  // The messages are compared as whole strings, so a change of wording has to be made here too. An
  // empty pack is named by its source, a bad name by its level file: A, B, A is reported as
  // "A.json".
  const Case cases[] = {
      {"empty", {}, "level pack 'test' holds no level"},
      {"two of one name", {"A", "B", "A"}, "A.json: level name 'A' is already the name of another level"},
      {"the launcher's name", {"A", "Launcher"}, "Launcher.json: level name 'Launcher' is already the name of the launcher scene"},
  };
  for (const Case& c : cases) {
    LevelPack p;
    p.source = "test";
    for (const std::string& n : c.names) p.levels.push_back(game_test::SmallLevel(n));
    try {
      // If no exception comes, the next line records the failure and the loop goes on to the next
      // case. An exception of another type is not caught here and ends the whole test.
      InstallGameScenes(engine, p);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
    EXPECT_EQ(korrin::Scenes::count(), 0) << c.what << ": nothing is set";
  }
}

// Checks the wiring of a scene as soon as the load returns; no frame runs in between, so
// everything looked up here has to be in place by then.
TEST_F(GameTest, EveryLevelSceneHoldsTheLevelFlowThePlayfieldAndTheInterface) {
  LevelPack p = game_test::SmallPack(2);
  // Only the second level gets a tank, so the loop covers a scene without one and a scene with
  // one.
  p.levels[1].field.tank = PlayfieldBlock{4, 4, 6, 2};
  Install(p);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    engine.LoadSceneNow(k);
    // The loader sits alone on its object, so a second one removes nothing else.
    LevelLoader* loader = Any<LevelLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->sceneObject().components().size(), 2u);

    auto* manager = Any<VelkorGUI::UIManager>();
    // An ASSERT wherever the pointer is used further down: it leaves the test, while an EXPECT
    // would go on and dereference null.
    ASSERT_NE(manager, nullptr);
    // The list holds the addresses of the six handles, so they must all have one type. Each handle
    // has to point to an object.
    for (const auto* panel : {&manager->blackBG, &manager->whiteBG, &manager->startPanel, &manager->inGamePanel,
                              &manager->failPanel, &manager->winPanel})
      EXPECT_TRUE(panel->get() != nullptr);
    auto* controller = Any<VelkorGUI::UIController>();
    ASSERT_NE(controller, nullptr);
    // Manager and controller are looked up separately, so this comparison shows that the
    // controller drives this scene's manager.
    EXPECT_EQ(controller->mainManager.get(), manager);
    EXPECT_TRUE(controller->listenToGameEvent);
    EXPECT_TRUE(controller->useLevelLoader);
    EXPECT_EQ(controller->levelStartEvent, GameEvent::LevelStart);
    EXPECT_EQ(controller->levelFailEvent, GameEvent::LevelFail);
    EXPECT_EQ(controller->levelCompleteEvent, GameEvent::LevelComplete);

    auto* start = Any<VelkorGUI::StartPanel>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(&start->sceneObject(), manager->startPanel.get());
    EXPECT_TRUE(start->hand.get() && start->handEndPos.get());
    // The component's text field and the label that displays it are checked separately; setting
    // the field alone would not prove that the player sees the words.
    EXPECT_EQ(start->text, "drag to aim");
    EXPECT_EQ(start->text2->text(), "drag to aim");
    auto* card = Any<VelkorGUI::CardUI>();
    ASSERT_NE(card, nullptr);
    // Tests descent, not direct parenthood, so the card may sit at any depth under the win panel.
    EXPECT_TRUE(card->transform().IsChildOf(manager->winPanel->transform()));
    EXPECT_EQ(card->stars.size(), 3u);
    EXPECT_TRUE(card->scoreLabel.get());

    EXPECT_NE(Any<CheckFirstInput>(), nullptr);
    auto* reset = Any<CheckResetScene>();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->OnReset, CheckResetScene::Type::ReloadScene);
    EXPECT_NE(Any<PlayerHealthBar>(), nullptr);
    EXPECT_NE(Any<TankHealthBar>(), nullptr);
    EXPECT_NE(Any<VFXManager>(), nullptr);
    EXPECT_NE(Any<UIFigureManager>(), nullptr);
    EXPECT_NE(Any<CameraManager>(), nullptr);
    EXPECT_NE(Any<korrin::CameraBrain>(), nullptr);
    EXPECT_NE(Any<korrin::PostProcessVolume>(), nullptr);
    auto* enemies = Any<EnemyManager>();
    ASSERT_NE(enemies, nullptr);
    EXPECT_TRUE(enemies->confettiNode.get());
    EXPECT_NE(Any<AxisAim>(), nullptr);
    std::vector<Enemy*> blocks;
    engine.FindAllOfType(blocks, true);
    // The tank is an Enemy like the blocks: the small level's 2 blocks make 2, and with the tank
    // on level 2 they make 3.
    EXPECT_EQ(blocks.size(), k == 2 ? 3u : 2u) << "the level's blocks, and its tank";
    EXPECT_TRUE(blocks.front()->greyMat.get());

    // The objects the bot drives through the pointer, by the names the header gives.
    SceneObject& aim = SceneObject::RequireFind(game_scene::kAimInputName);
    EXPECT_NE(aim.GetComponent<KorrinRotateInput>(), nullptr);
    std::vector<korrin::Button*> buttons;
    engine.FindAllOfType(buttons, true);
    // Collected into a set because the order in which the buttons are found does not matter. The
    // comparison is exact, so a button under a third name fails the test until it is added here.
    std::set<std::string> names;
    for (korrin::Button* b : buttons) names.insert(b->sceneObject().name());
    EXPECT_EQ(names, (std::set<std::string>{"Next Button", "Retry Button"}));
  }
}

TEST_F(GameTest, EveryShippedLevelOpensAsAPlayableSceneWithoutAnError) {
  Install(BuiltInLevelPack());
  Launch();
  // Capturing starts after the launch, so only what the level loads below write to the log is
  // counted.
  korrin::LogCapture logs;
  for (int k = 1; k <= static_cast<int>(pack.levels.size()); ++k) {
    SCOPED_TRACE(pack.levels[static_cast<size_t>(k) - 1].name);
    korrin::Scenes::Load(k);
    Frames(3);
    // Stops the test if the level did not open, because the checks after it would then describe
    // some other scene.
    ASSERT_EQ(korrin::Scenes::activeIndex(), k);
    EXPECT_TRUE(Find(game_scene::kStartPanelName));
    EXPECT_TRUE(Find(game_scene::kAimInputName));
    std::vector<Enemy*> blocks;
    engine.FindAllOfType(blocks);
    // The tank is stored apart from the blocks, so it adds one: a level with 10 blocks and a tank
    // must show 11 enemies.
    EXPECT_EQ(blocks.size(), pack.levels[static_cast<size_t>(k) - 1].field.blocks.size() +
                                 (pack.levels[static_cast<size_t>(k) - 1].field.tank ? 1 : 0));
    EXPECT_EQ(korrin::Scenes::activeName(), pack.levels[static_cast<size_t>(k) - 1].name);
  }
  EXPECT_EQ(logs.Count(korrin::LogLevel::Warning), 0) << (logs.entries().empty() ? "" : logs.entries()[0].message);
}

TEST_F(GameTest, ALevelThePlayfieldRefusesIsLoggedWithItsFileAndTheRunGoesOn) {
  LevelPack p = game_test::SmallPack(2);
  // The small level already has blocks 0 and 1, so this one is block 2 in the expected message.
  // Installing the pack succeeds; the bad column is reported only when scene 2 is loaded.
  p.levels[1].field.blocks.push_back({9, 1, 1, 1});
  Install(p);
  Launch();
  korrin::LogCapture logs;
  korrin::Scenes::Load(2);
  Frames(2);
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "Level 2.json: level 'Level 2': playfield: block 2 at column 9"), 1)
      << (logs.entries().empty() ? "nothing logged" : logs.entries()[0].message);
  // The launcher's and the first loader's work is untouched: the good level still opens.
  korrin::Scenes::Load(1);
  Frames(2);
  EXPECT_TRUE(Find(game_scene::kStartPanelName));
}

// With three levels, progress 1 to 3 opens the level of that number. Every win after that still
// adds one to the progress, but the level now comes from a shuffled bag.
TEST_F(GameTest, AFreshRunPlaysEveryLevelOnceInOrderThenWholeShuffledCycles) {
  Install(game_test::SmallPack(3));
  Launch();
  EXPECT_EQ(korrin::Scenes::activeIndex(), 1);
  EXPECT_FALSE(Stored("LevelProgress")) << "a first run stores nothing until the first advance";
  for (int k = 2; k <= 3; ++k) {
    WinAndNext();
    EXPECT_EQ(korrin::Scenes::activeIndex(), k);
    EXPECT_EQ(Progress(), k);
  }
  // After the last level: every level once per cycle of the bag, the progress still counting.
  std::vector<int> order;
  // Nine wins make three full bags of three. The progress is 3 before the loop, so the first win
  // stores 4 and the ninth 12.
  for (int i = 0; i < 9; ++i) {
    WinAndNext();
    order.push_back(korrin::Scenes::activeIndex());
    EXPECT_EQ(Progress(), 4 + i);
  }
  for (int cycle = 0; cycle < 3; ++cycle) {
    // Cycle 1, for example, is entries 3 to 5 of the order. Sorting removes the shuffle, so what
    // remains must be each level exactly once.
    std::vector<int> seen(order.begin() + cycle * 3, order.begin() + cycle * 3 + 3);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "cycle " << cycle;
  }
}

TEST_F(GameTest, AStoredProgressOpensThatLevelAndAStoredReplayARandomOne) {
  struct Case {
    int stored;
    std::vector<int> opens;
  };
  // With three levels, 2 and 3 name a level and must open exactly that one. 4 and 40 lie past the
  // last, so any of the three is right and the check is for membership.
  for (const Case& c : {Case{2, {2}}, Case{3, {3}}, Case{4, {1, 2, 3}}, Case{40, {1, 2, 3}}}) {
    // Each case gets its own engine, gone at the end of the pass, so no scene of one case reaches
    // the next. The fixture's input is lent to it.
    korrin::Engine fresh;
    fresh.SetInputBackend(&input);
    // The value has to be stored before the launcher scene runs, since the launcher picks the
    // level from it.
    korrin::KeyValueStore::Global().SetInt("LevelProgress", c.stored);
    InstallGameScenes(fresh, game_test::SmallPack(3));
    fresh.LoadSceneNow(0);
    fresh.RunFrames(3, kDt);
    const int at = korrin::Scenes::activeIndex();
    EXPECT_NE(std::find(c.opens.begin(), c.opens.end(), at), c.opens.end()) << c.stored << " opened " << at;
    EXPECT_EQ(Progress(), c.stored) << "opening changes nothing";
  }
}

TEST_F(GameTest, PanelsFollowTheLevelFromStartToWinOrFail) {
  Install(game_test::SmallPack(2));
  Launch();
  // Joins the names of all panels that can be found, in a fixed order. Two panels up at once would
  // give "Start Panel+In Game Panel", so comparing with a single name also proves that the others
  // are hidden.
  auto shown = [&] {
    std::string s;
    for (const char* n : {game_scene::kStartPanelName, game_scene::kInGamePanelName, game_scene::kWinPanelName,
                          game_scene::kFailPanelName})
      if (Find(n)) s += std::string(s.empty() ? "" : "+") + n;
    return s;
  };
  EXPECT_EQ(shown(), "Start Panel");
  EXPECT_EQ(VelkorGUI::UIManager::totalScore, 0);

  // The first touch leaves the start panel and starts the level: two blocks, 200 points.
  Tap({540, 300});
  EXPECT_EQ(shown(), "In Game Panel");
  EXPECT_EQ(SceneObject::RequireFind(game_scene::kLevelLabelName).GetComponent<korrin::Label>()->text(), "LEVEL 1");
  EXPECT_EQ(VelkorGUI::UIManager::totalScore, 200);

  // Won: the win panel one second later, the card with its score and three stars.
  Dispatch(GameEvent::LevelComplete);
  // The two waits bracket the delay: at 60 frames a second 57 frames are 0.95 s, and 5 more make
  // 1.03 s.
  Frames(57);
  EXPECT_EQ(shown(), "In Game Panel") << "before the second is up";
  Frames(5);
  EXPECT_EQ(shown(), "Win Panel");
  EXPECT_TRUE(Find("White BG"));
  auto* card = Any<VelkorGUI::CardUI>();
  ASSERT_TRUE(card && card->isActiveAndEnabled());
  EXPECT_EQ(card->scoreLabel->text(), "SCORE 200");
  // Lets the card finish its entrance; bounds and star scales read during it would be those of a
  // moment in the animation.
  Frames(90);
  // At rest on the screen, the size it was built with.
  const korrin::Rect cardRect = korrin::RectTransform::Of(card->sceneObject())->worldBounds();
  EXPECT_GT(cardRect.y, 0);
  EXPECT_LT(cardRect.y + cardRect.height, 1920);
  EXPECT_NEAR(cardRect.width, 760, 1) << cardRect.x << " " << cardRect.y << " " << cardRect.height;
  int grown = 0;
  // Adds 1 for each star whose core has reached nearly full scale; 0.99 leaves room for rounding
  // at the end of the growth.
  for (const auto& star : card->stars) grown += star->starCore->localScale().x > 0.99f;
  EXPECT_EQ(grown, 3);

  // Next: progress 2 and the second level, back at its start panel.
  TapObject(game_scene::kNextButtonName);
  Frames(2);
  EXPECT_EQ(korrin::Scenes::activeIndex(), 2);
  EXPECT_EQ(Progress(), 2);
  EXPECT_EQ(shown(), "Start Panel");

  // Lost: the fail panel at once; Retry reopens this level and keeps the progress.
  Tap({540, 300});
  // No wait between this and the check, unlike the win panel with its one-second delay.
  Dispatch(GameEvent::LevelFail);
  EXPECT_EQ(shown(), "Fail Panel");
  EXPECT_TRUE(Find("Black BG"));
  // By id: the new player may well sit where the old one's memory was.
  ASSERT_TRUE(Find("Player"));
  const korrin::ObjectId before = Find("Player")->id();
  TapObject(game_scene::kRetryButtonName);
  Frames(2);
  EXPECT_EQ(korrin::Scenes::activeIndex(), 2);
  EXPECT_EQ(Progress(), 2);
  ASSERT_TRUE(Find("Player"));
  EXPECT_NE(Find("Player")->id(), before) << "the scene was built again";
  EXPECT_EQ(shown(), "Start Panel");
}

TEST_F(GameTest, ALostLevelCannotBePlayedOnBehindTheFailPanel) {
  // Five strong blocks in the player's row attack after the first shot; one point of health.
  LevelPack p;
  p.source = "test";
  p.levels.push_back(game_test::SmallLevel("Lost", 0));
  p.levels.back().field.playerHealth = 1;
  for (int c = 0; c < 5; ++c) p.levels.back().field.blocks.push_back({c, 0, 9, 1});
  Install(p);
  Launch();
  Tap({540, 900});
  // Ends at the first frame that shows the fail panel. The limit of 600 frames keeps the test from
  // hanging if the player is never beaten.
  for (int i = 0; i < 600 && !Find(game_scene::kFailPanelName); ++i) Frames(1);
  ASSERT_TRUE(Find(game_scene::kFailPanelName));
  // The enemy phase ends with its TurnEnd a second later; the aim input stays off after it.
  Frames(120);
  auto* aim = Any<KorrinRotateInput>();
  // After an ordinary turn TurnEnd leaves the aim input enabled; once the level is lost it must
  // stay off.
  EXPECT_FALSE(aim->enabled());
  EXPECT_TRUE(aim->lost());
  // A complete drag, press to release 160 to the side, with frames between so that both states are
  // seen.
  input.SetPointer({540, 900}, true);
  Frames(5);
  input.SetPointer({700, 900}, false);
  Frames(5);
  EXPECT_FALSE(Any<PlayerBullet>()->isActiveAndEnabled()) << "a drag on the fail panel fires nothing";
  EXPECT_TRUE(Find(game_scene::kFailPanelName));
}

TEST_F(GameTest, EscapeAndBackspaceReopenTheLevelByNameAndKeepTheProgress) {
  Install(game_test::SmallPack(3));
  // Stored before the launch, which reads it. 3 is the last level of this pack, so it opens that
  // level for certain; 4 would open a random one.
  korrin::KeyValueStore::Global().SetInt("LevelProgress", 3);
  Launch();
  ASSERT_EQ(korrin::Scenes::activeIndex(), 3);
  for (korrin::Key key : {korrin::Key::Escape, korrin::Key::Backspace}) {
    // By id: the new player may well sit where the old one's memory was.
    ASSERT_TRUE(Find("Player"));
    const korrin::ObjectId before = Find("Player")->id();
    // Leaves the start panel first, so that finding it again below can only come from the reload.
    Tap({540, 300});
    input.Press(key);
    Frames(1);
    input.Release(key);
    Frames(2);
    EXPECT_EQ(korrin::Scenes::activeName(), "Level 3");
    ASSERT_TRUE(Find("Player"));
    EXPECT_NE(Find("Player")->id(), before);
    EXPECT_TRUE(Find(game_scene::kStartPanelName)) << "the level starts again";
    EXPECT_EQ(Progress(), 3);
  }
}

TEST_F(GameTest, TheKeyboardStartsTheLevelAndFiresNothing) {
  Install(game_test::SmallPack(1));
  Launch();
  for (korrin::Key key : {korrin::Key::Space, korrin::Key::Enter, korrin::Key::D, korrin::Key::E}) {
    SCOPED_TRACE(static_cast<int>(key));
    // Reloading for every key puts the start panel back, so each key has to start the level by
    // itself.
    korrin::Scenes::Load(1);
    Frames(2);
    ASSERT_TRUE(Find(game_scene::kStartPanelName));
    input.Press(key);
    Frames(3);
    input.Release(key);
    Frames(3);
    EXPECT_TRUE(Find(game_scene::kInGamePanelName));
    // totalScore is static and outlives the scene. It reads 200 for every key, not 400 for the
    // second, so nothing is carried over from the level before.
    EXPECT_EQ(VelkorGUI::UIManager::totalScore, 200) << "the level started";
    EXPECT_FALSE(Any<PlayerBullet>()->isActiveAndEnabled());
  }
}

TEST_F(GameTest, AxesMoveTheAimBetweenShotsAndTheNextDragStartsFromIt) {
  Install(game_test::SmallPack(1));
  Launch();
  // Plain references are enough here, because the scene is not loaded again before the test ends.
  SceneObject& target = SceneObject::RequireFind("Aim Target");
  SceneObject& lines = *SceneObject::RequireFind("Player").GetComponent<KorrinPlayer>()->lines;
  const float startX = target.transform().localPosition().x;
  EXPECT_FALSE(lines.activeSelf());
  input.SetAxis("Horizontal", 1);
  Frames(6);
  input.ClearAxis("Horizontal");
  Frames(1);
  const float moved = target.transform().localPosition().x;
  // A loose bound: it proves a clear move to the right without fixing the speed of the aim.
  EXPECT_GT(moved, startX + 0.5f) << "the target follows the axis";
  EXPECT_TRUE(lines.activeSelf()) << "and the preview shows it";
  EXPECT_FALSE(Any<PlayerBullet>()->isActiveAndEnabled()) << "nothing was fired";
  // A press and a still hold keep that aim.
  input.SetPointer({540, 900}, true);
  Frames(3);
  // The pointer steers relative to where it was pressed. If the target jumped to the pointer
  // instead, this press would undo the aim set by the axis.
  EXPECT_NEAR(target.transform().localPosition().x, moved, 1e-4f);
  input.SetPointer({540, 900}, false);
  Frames(1);
}

}  // namespace
