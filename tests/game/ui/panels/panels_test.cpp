// UIManager panel switching, UIController's first touch, events and level controls, StartPanel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "events/TweenExt.hpp"
#include "game/ui/StartPanel.hpp"
#include "game/ui/UIController.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/tween/ease.hpp"
#include "korrin/ui/label.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;
using VelkorGUI::StartPanel;
using VelkorGUI::UIController;
using VelkorGUI::UIManager;

// black, white, start, inGame, fail, win
using Panels = std::array<bool, 6>;
// The order must match Panels, `objects` and Wire, since all are read by the same index. The names
// also prefix the recorder's log entries, such as "black.OnEnable".
constexpr const char* kNames[6] = {"black", "white", "start", "inGame", "fail", "win"};

// The objects are made by the scene's build function and not by the tests, so loading the level
// again replaces `objects` and `manager` and raises `builds`. Pointers a test took earlier belong
// to the previous scene.
class PanelsTest : public korrin_test::EngineTest {
 protected:
  PanelsTest() {
    engine.SetSceneList({{"level", [this](korrin::Scene&) {
                            ++builds;
                            Build();
                          }}});
    // Builds at once, so the panels and manager exist when a test body begins and `builds` is
    // already 1.
    engine.LoadSceneNow(0);
  }
  void Build() {
    for (int i = 0; i < 6; ++i) {
      objects[i] = SceneObject::Create(kNames[i]);
      // Records enabling and disabling, which lets the order test see the switches one by one.
      objects[i]->AddComponent<korrin_test::Recorder>(&log, kNames[i]);
    }
    manager = SceneObject::Create("UI")->AddComponentWith<UIManager>([this](UIManager& m) { Wire(m); });
  }
  void Wire(UIManager& m) {
    m.blackBG = objects[0];
    m.whiteBG = objects[1];
    m.startPanel = objects[2];
    m.inGamePanel = objects[3];
    m.failPanel = objects[4];
    m.winPanel = objects[5];
  }
  // With `listen` false the controller ignores game events but still polls for the first touch.
  UIController* MakeController(bool listen) {
    return SceneObject::Create("controller")->AddComponentWith<UIController>([&](UIController& c) {
      c.mainManager = manager;
      c.listenToGameEvent = listen;
      c.levelStartEvent = GameEvent::LevelStart;
      c.levelFailEvent = GameEvent::LevelFail;
      c.levelCompleteEvent = GameEvent::LevelComplete;
    });
  }
  Panels Active() const {
    Panels p{};
    for (int i = 0; i < 6; ++i) p[static_cast<size_t>(i)] = objects[i]->activeSelf();
    return p;
  }
  void SetAll(bool on) {
    for (SceneObject* o : objects) o->SetActive(on);
  }
  // Listeners run inside this call, so a test may check the panels right after it without a Step.
  void Dispatch(GameEvent e) { korrin::Tweens::dispatchEvent(static_cast<int>(e)); }
  // One frame down and one frame up, so that the next call is a new press.
  void Touch() {
    input.SetPointer({100, 100}, true);
    Step();
    input.SetPointer({100, 100}, false);
    Step();
  }

  SceneObject* objects[6] = {};
  UIManager* manager = nullptr;
  int builds = 0;
};

TEST_F(PanelsTest, EachShowSetsEveryPanelAndBackdrop) {
  struct Case {
    const char* name;
    void (*show)(UIManager&);
    Panels expected;
  };
  const Case cases[] = {
      {"start", [](UIManager& m) { m.ShowStartPanel(); }, {false, false, true, false, false, false}},
      {"in game", [](UIManager& m) { m.ShowInGamePanel(); }, {false, false, false, true, false, false}},
      {"win", [](UIManager& m) { m.ShowWinPanel(); }, {false, true, false, false, false, true}},
      {"fail", [](UIManager& m) { m.ShowFailPanel(); }, {true, false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from all on proves that the unwanted panels are switched off, starting from all off
    // that the wanted ones are switched on; either run alone would miss one kind of error.
    for (bool from : {false, true}) {
      SetAll(from);
      c.show(*manager);
      EXPECT_EQ(Active(), c.expected) << "from all " << (from ? "on" : "off");
    }
  }
}

TEST_F(PanelsTest, BackdropFirstThenPanelsInTheFixedOrder) {
  // Lets the manager's first-frame work, which shows the start panel, finish before anything is
  // logged for comparison.
  Step();
  manager->ShowWinPanel();
  log.Clear();
  manager->ShowFailPanel();
  // Only objects whose state changes leave an entry: the start and in-game panels were off already
  // and do not appear.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"black.OnEnable", "white.OnDisable", "fail.OnEnable", "win.OnDisable"}));
  log.Clear();
  manager->ShowWinPanel();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"black.OnDisable", "white.OnEnable", "fail.OnDisable", "win.OnEnable"}));
  log.Clear();
  manager->ShowStartPanel();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"white.OnDisable", "start.OnEnable", "win.OnDisable"}));
}

TEST_F(PanelsTest, UnsetReferenceStopsTheSwitchingThere) {
  Step();
  // The switching order is black, white, start, inGame, fail, win, so a gap at `fail` also keeps
  // `win` from being reached.
  manager->failPanel = {};
  SetAll(true);
  EXPECT_THROW(manager->ShowWinPanel(), korrin::MissingReference);
  // The first four were switched for the win panel: black off, white on, start and inGame off. The
  // last two are still on only because SetAll left them so.
  EXPECT_EQ(Active(), (Panels{false, true, false, false, true, true})) << "the panels before the gap are switched";
}

TEST_F(PanelsTest, FirstActiveClearsTheCountersAndShowsTheStartPanel) {
  UIManager::totalScore = 500;
  UIManager::totalStar = 3;
  // A reload gives a fresh manager that has not been through its first frame; the counters and
  // panels set around it are what that frame must overwrite.
  engine.LoadSceneNow(0);
  SetAll(true);
  Step();
  EXPECT_EQ(UIManager::totalScore, 0.0f);
  EXPECT_EQ(UIManager::totalStar, 0.0f);
  EXPECT_EQ(Active(), (Panels{false, false, true, false, false, false}));

  UIManager::totalScore = 700;
  UIManager::totalStar = 2;
  manager->ShowWinPanel();
  manager->ClearData();
  EXPECT_EQ(UIManager::totalScore, 0.0f);
  EXPECT_EQ(UIManager::totalStar, 0.0f);
  EXPECT_EQ(Active(), (Panels{false, true, false, false, false, true})) << "ClearData leaves the panels";
}

TEST_F(PanelsTest, NewerManagerDestroysTheOlderComponentOnly) {
  // A Ref can still be asked whether its target is alive after destruction, which the raw
  // `manager` pointer cannot.
  korrin::Ref<UIManager> older = manager;
  UIManager* newer = SceneObject::Create("UI 2")->AddComponentWith<UIManager>([this](UIManager& m) { Wire(m); });
  EXPECT_EQ(UIManager::instance.get(), newer);
  // The older one is only marked at this point and goes away during the Step. Its object is
  // therefore fetched before that Step, while the component can still be used.
  EXPECT_TRUE(older->markedForDestroy());
  korrin::Ref<SceneObject> olderObject = &older->sceneObject();
  Step();
  EXPECT_FALSE(older.alive());
  EXPECT_TRUE(olderObject.alive());
}

TEST_F(PanelsTest, FirstTouchLeavesTheStartPanelOnceAndStartsNothing) {
  int starts = 0;
  korrin::Tweens::addListener(*SceneObject::Create("ear"), static_cast<int>(GameEvent::LevelStart), [&] { ++starts; });
  UIController* controller = MakeController(false);
  Step();
  ASSERT_EQ(Active(), (Panels{false, false, true, false, false, false}));
  input.SetPointer({100, 100}, true);
  Step();
  EXPECT_EQ(Active(), (Panels{false, false, false, true, false, false}));
  EXPECT_FALSE(controller->hideStartPanelOnTouch);
  EXPECT_EQ(starts, 0);
  // The pointer is released before the second half, so that Touch is a new press and the cleared
  // flag is the only thing that can keep the start panel up.
  input.SetPointer({100, 100}, false);
  Step();

  manager->ShowStartPanel();
  Touch();
  EXPECT_EQ(Active(), (Panels{false, false, true, false, false, false})) << "a touch with the flag cleared";
}

TEST_F(PanelsTest, EventsSwitchPanelsOnlyWhenListening) {
  MakeController(false);
  Step();
  Dispatch(GameEvent::LevelStart);
  Dispatch(GameEvent::LevelFail);
  Dispatch(GameEvent::LevelComplete);
  // Longer than the one-second delay of the win panel, so a wrongly scheduled one would have
  // appeared.
  RunFor(1.5);
  EXPECT_EQ(Active(), (Panels{false, false, true, false, false, false}));
}

TEST_F(PanelsTest, CompleteShowsTheWinPanelOneSecondLaterAndFailShowsAtOnce) {
  MakeController(true);
  Step();
  Dispatch(GameEvent::LevelStart);
  EXPECT_EQ(Active(), (Panels{false, false, false, true, false, false}));

  Dispatch(GameEvent::LevelComplete);
  const double at = korrin::Time::timeAsDouble();
  Panels shownAt1{};
  double winAt = -1;
  // Every frame is checked, so the in-game panel must hold until the win panel comes. The panels
  // are copied in the frame it first shows, and winAt staying at -1 would fail the time check.
  while (korrin::Time::timeAsDouble() - at < 1.5) {
    Step();
    if (winAt < 0 && objects[5]->activeSelf()) {
      winAt = korrin::Time::timeAsDouble() - at;
      shownAt1 = Active();
    }
    if (winAt < 0) {
      EXPECT_EQ(Active(), (Panels{false, false, false, true, false, false}));
    }
  }
  EXPECT_NEAR(winAt, 1.0, kFrame + 1e-9);
  EXPECT_EQ(shownAt1, (Panels{false, true, false, false, false, true}));

  // A fail within the second after a complete: fail at once, then the win panel replaces it.
  manager->ShowInGamePanel();
  Dispatch(GameEvent::LevelComplete);
  RunFor(0.4);
  Dispatch(GameEvent::LevelFail);
  EXPECT_EQ(Active(), (Panels{true, false, false, false, true, false}));
  // 0.4 + 0.7 = 1.1 s after the complete event, so its pending win panel has fired although a fail
  // came in between.
  RunFor(0.7);
  EXPECT_EQ(Active(), (Panels{false, true, false, false, false, true}));
}

TEST_F(PanelsTest, ListenersOfARemovedControllerDoNothing) {
  korrin::LogCapture logs;
  UIController* controller = MakeController(true);
  Step();
  Dispatch(GameEvent::LevelComplete);
  // Removed with a win panel pending and its listeners registered: the fail event tests the
  // listeners, the 1.5 s run tests the delayed call, and neither may touch the dead controller or
  // log an error.
  korrin::DestroyNow(controller);
  Dispatch(GameEvent::LevelFail);
  RunFor(1.5);
  EXPECT_EQ(Active(), (Panels{false, false, true, false, false, false}));
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error), 0);
}

TEST_F(PanelsTest, RetryAndNextRunTheCallbacksOrTheLevelLoader) {
  UIController* controller = MakeController(false);
  std::vector<std::string> calls;
  controller->useLevelLoader = false;
  controller->resetCallback = {[&] { calls.push_back("reset 1"); }, [&] { calls.push_back("reset 2"); }};
  controller->nextLevelCallback = {[&] { calls.push_back("next"); }};
  controller->ResetLevel();
  controller->NextLevel();
  EXPECT_EQ(calls, (std::vector<std::string>{"reset 1", "reset 2", "next"}));
  controller->resetCallback.clear();
  controller->ResetLevel();
  EXPECT_EQ(calls.size(), 3u) << "an empty list does nothing";
  // A scene load requested by the calls above would take effect in this frame, so `builds` is
  // checked only after it.
  Step();
  EXPECT_EQ(builds, 1);

  // With the level loader (none registered here): both reopen the active scene.
  controller->useLevelLoader = true;
  controller->ResetLevel();
  Step();
  EXPECT_EQ(builds, 2);
  // A new controller is made because the earlier one belonged to the scene that was reloaded.
  // useLevelLoader is not set on it, so this also shows that the loader path is the default.
  MakeController(false)->NextLevel();
  Step();
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(calls.size(), 3u);
}

class StartPanelTest : public korrin_test::EngineTest {
 protected:
  // The hand goes from the origin to (4, 2, 0) in 0.5 s, which is 25 frames of 0.02 s; the frame
  // counts in the tests below depend on that.
  void SetUp() override {
    panelObject = SceneObject::Create("Start Panel");
    hand = SceneObject::CreateChild(panelObject->transform(), "hand");
    hand->transform().SetPosition({0, 0, 0});
    SceneObject* end = SceneObject::Create("hand end");
    end->transform().SetPosition({4, 2, 0});
    panel = panelObject->AddComponentWith<StartPanel>([&](StartPanel& p) {
      p.hand = &hand->transform();
      p.handEndPos = &end->transform();
      p.moveDuration = 0.5f;
    });
  }
  SceneObject* panelObject = nullptr;
  SceneObject* hand = nullptr;
  StartPanel* panel = nullptr;
};

TEST_F(StartPanelTest, HandStrokesWithoutEndFromTheSameStart) {
  const Vec3 end{4, 2, 0};
  for (int i = 1; i <= 60; ++i) {  // 1.2 s: two whole strokes and part of a third
    Step();
    // Wraps the time into the current stroke. Frame 30 is at 0.6 s, so t is 0.1 s, the ease input
    // 0.2 and the out-sine about 0.309, which puts the hand near x = 1.24, y = 0.62.
    const double t = std::fmod(i * kFrame, 0.5);
    const float eased = korrin::EvaluateEase(korrin::TweenEase::OutSine, static_cast<float>(t / 0.5));
    const Vec3 p = hand->transform().position();
    // Frames on the border of two strokes are left out, since the hand may be read at the end of
    // one or at the start of the next there.
    if (t > 1e-6 && t < 0.5 - 1e-6) {
      EXPECT_NEAR(p.x, end.x * eased, 1e-3f) << "frame " << i;
      EXPECT_NEAR(p.y, end.y * eased, 1e-3f) << "frame " << i;
    }
  }
  EXPECT_TRUE(panel->handTween.isTweening());
}

TEST_F(StartPanelTest, EnablingAgainRunsOneLoopFromWhereTheHandStands) {
  Step(10);  // 0.2 s into the first stroke
  // A copy of the id, because enabling again puts a new tween in handTween and the old one could
  // no longer be asked about.
  const TweenID first = panel->handTween;
  panelObject->SetActive(false);
  panelObject->SetActive(true);
  const Vec3 from = hand->transform().position();
  EXPECT_FALSE(first.isTweening());
  EXPECT_TRUE(panel->handTween.isTweening());
  // Exactly one: a loop left over from the first enabling would pull the hand along with the new
  // one.
  EXPECT_EQ(korrin::Tweens::tweensRunning(), 1);
  Step(25);  // one whole stroke of the new loop: back at its start
  EXPECT_NEAR(hand->transform().position().x, from.x, 1e-3f);
  EXPECT_NEAR(hand->transform().position().y, from.y, 1e-3f);
  // About half a stroke further, which shows that the loop is still running and not merely resting
  // at its start.
  Step(12);
  EXPECT_GT(hand->transform().position().x, from.x);
}

TEST_F(StartPanelTest, SetTextCopiesIntoBothLabels) {
  auto* a = SceneObject::Create("a")->AddComponent<korrin::Label>();
  auto* b = SceneObject::Create("b")->AddComponent<korrin::Label>();
  panel->text1 = a;
  panel->text2 = b;
  panel->text = "Drag to aim";
  panel->SetText();
  EXPECT_EQ(a->text(), "Drag to aim");
  EXPECT_EQ(b->text(), "Drag to aim");
}

}  // namespace
