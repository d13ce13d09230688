// Steady frames of the panel components allocate nothing: the controller polling the pointer,
// the hand loop, panel switches and the delayed win panel.
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "game/ui/StartPanel.hpp"
#include "game/ui/UIController.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;

using PanelAllocations = korrin_test::EngineTest;

TEST_F(PanelAllocations, SteadyFramesAllocateNothing) {
  SceneObject* o[6];
  for (auto& p : o) p = SceneObject::Create("panel");
  SceneObject* hand = SceneObject::CreateChild(o[2]->transform(), "hand");
  SceneObject* end = SceneObject::Create("end");
  end->transform().SetPosition({3, 0, 0});
  o[2]->AddComponentWith<VelkorGUI::StartPanel>([&](VelkorGUI::StartPanel& s) {
    s.hand = &hand->transform();
    s.handEndPos = &end->transform();
  });
  auto* manager = SceneObject::Create("UI")->AddComponentWith<VelkorGUI::UIManager>([&](VelkorGUI::UIManager& m) {
    m.blackBG = o[0];
    m.whiteBG = o[1];
    m.startPanel = o[2];
    m.inGamePanel = o[3];
    m.failPanel = o[4];
    m.winPanel = o[5];
  });
  auto* controller = SceneObject::Create("controller")->AddComponentWith<VelkorGUI::UIController>([&](auto& c) {
    c.mainManager = manager;
    c.listenToGameEvent = true;
    c.levelStartEvent = GameEvent::LevelStart;
    c.levelFailEvent = GameEvent::LevelFail;
    c.levelCompleteEvent = GameEvent::LevelComplete;
  });
  // One period is 40 frames. The win panel comes a second (50 frames) after LevelComplete, so the
  // one sent at frame 20 lands at about frame 70, after the next period's fail panel, and the
  // delayed call really runs inside the window.
  auto cycle = [&](int i) {
    if (i % 40 == 0) manager->ShowStartPanel();
    if (i % 40 == 10) korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelStart));
    if (i % 40 == 20) korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelComplete));
    if (i % 40 == 25) korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelFail));
    input.SetPointer({10, 10}, i % 2 == 0);
    // The first touch clears this flag, so it is set again each frame to keep the touch path in
    // use.
    controller->hideStartPanelOnTouch = true;
    Step();
  };
  // Three whole periods of warm-up let buffers and pools reach their size before counting begins;
  // 120 is a multiple of 40, so the pattern goes on unbroken when i restarts at 0.
  for (int i = 0; i < 120; ++i) cycle(i);

  korrin_test::AllocationWindow window;
  for (int i = 0; i < 400; ++i) cycle(i);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // Guards against passing with no panel showing at all.
  EXPECT_TRUE(o[5]->activeSelf() || o[2]->activeSelf() || o[3]->activeSelf() || o[4]->activeSelf());
}

}  // namespace
