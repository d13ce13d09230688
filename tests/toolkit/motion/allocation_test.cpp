// Steady frames of per-frame toolkit calls allocate nothing.
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/GameUtil.hpp"
#include "motion/ShuffleBag.hpp"

namespace {

using korrin::Quat;
using korrin::Vec3;

// What gameplay code does every frame: follow, damp, pick, test tags, ask the pointer, handle
// tweens and events.
class EveryFrame : public korrin::Component {
 public:
  // Both references must be set before the first frame, since OnUpdate uses them without a check.
  korrin::Ref<korrin::Transform> target;
  korrin::Ref<korrin::Collider> collider;
  ShuffleBag<int> bag{1, 2, 3, 4};
  // Carries the damping state from frame to frame; a local variable would restart it each time.
  Quat deriv{0, 0, 0, 0};
  TweenID pulse;
  int heard = 0;
  float sink = 0;

  void OnCreate() override { TweenExt::Add(*this, GameEvent::TurnEnd, [this] { ++heard; }); }
  void OnUpdate() override {
    korrin::Transform& t = transform();
    GameUtil::LerpPosition(t, target->position(), 4);
    GameUtil::LerpScale(t, {2, 2, 2}, 4);
    GameUtil::LerpRotation(t, Vec3{1, 0, 1}, 4);
    t.SetRotation(GameUtil::SmoothDamp(t.rotation(), Quat::Euler(0, 90, 0), deriv, 0.3f, 100));
    sink += GameUtil::Remap({0, 1}, sink, {0, 2}) + static_cast<float>(bag.Next());
    sink += GameUtil::Is(*collider, "Enemy") ? 1.0f : 0.0f;
    sink += GameUtil::IsPointerOverUI() ? 1.0f : 0.0f;
    // Starts a pulse when none is running. At 0.1 s each, the 200 measured frames cover many tween
    // starts and ends, not just one running tween.
    if (pulse.isNotTweening()) TweenExt::setTweenId(TweenExt::TweenScaleY(t, 3, 0.1f), pulse);
    TweenExt::Dispatch(*this, GameEvent::TurnEnd);
  }
};

using ToolkitAllocations = korrin_test::EngineTest;

TEST_F(ToolkitAllocations, SteadyFramesAllocateNothing) {
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  // Gives the pointer query a UI element to test against.
  korrin::CreateUiObject("Button", &canvas->transform())->AddComponent<korrin::Image>();
  input.SetPointer({540, 960}, false);
  korrin::SceneObject* enemy = korrin::SceneObject::Create("enemy");
  enemy->SetTag("Enemy");
  auto* every = korrin::SceneObject::Create("actor")->AddComponent<EveryFrame>();
  every->target = &enemy->transform();
  every->collider = enemy->AddComponent<korrin::SphereCollider>(0.5f);
  enemy->transform().SetPosition({5, 0, 0});

  Step(30);  // warm up: pools, lists and the pointer test's result list have grown
  korrin_test::AllocationWindow window;
  Step(200);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // One dispatch per frame, heard once: 30 warm-up frames plus 200 measured ones. It shows the
  // updates really ran, so the allocation check is not passing on idle frames.
  EXPECT_EQ(every->heard, 230);
}

}  // namespace
