// Once the pool is warm, frames, starts, completions, cancels, sequences and dispatches allocate
// nothing.
#include <gtest/gtest.h>

#include <vector>

#include "korrin/tween/tweens.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

// The callbacks write to sum and completions through the captured this.
class TweenAllocations : public korrin_test::EngineTest {
 protected:
  // Needs a non-empty objects list, as the index is taken modulo its size. With 100 objects each
  // one gets the same kind in both rounds: i = 7 and i = 107 both reach object 7 and case 2.
  void StartMix(int n) {
    for (int i = 0; i < n; ++i) {
      SceneObject& o = *objects[static_cast<size_t>(i) % objects.size()];
      switch (i % 5) {
        case 0:
          // Durations spread from 0.20 to 0.26 s, so these tweens don't all end together.
          Tweens::value(o, 0.0f, 1.0f, 0.2f + 0.01f * static_cast<float>(i % 7))
              .setEase(TweenEase::InOutCubic)
              .setRepeat(3)
              .setOnUpdate([this](float v) { sum += v; })
              .setOnComplete([this] { ++completions; });
          break;
        case 1:
          Tweens::move(o.transform(), {1, 2, 3}, 0.3f).setLoopPingPong(1).setEase(TweenEase::OutElastic).setOvershoot(1.5f);
          break;
        case 2:
          Tweens::delayedCall(o, 0.1f, [this] { ++completions; }).setRepeat(2).setOnCompleteOnStart();
          break;
        case 3:
          Tweens::value(o, Color::white(), Color::clear(), 0.25f).setOnUpdate([this](Color c) { sum += c.a; })
              .setOnUpdateParamSelf();
          break;
        case 4: {
          TweenDescr t = Tweens::rotateAroundLocal(o.transform(), {0, 1, 0}, 90, 0.2f).setDelay(0.05f);
          // Cancelled straight after the start, with its 0.05 s delay still ahead.
          t.cancel();
          static const Vec3 points[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
          Tweens::moveSplineLocal(o.transform(), points, 0.15f);
          break;
        }
      }
    }
  }

  std::vector<SceneObject*> objects;
  double sum = 0;
  int completions = 0;
};

TEST_F(TweenAllocations, WarmPoolAllocatesNothing) {
  Tweens::init({.capacity = 4096, .sequenceCapacity = 256, .pathCapacity = 256});
  for (int i = 0; i < 100; ++i) objects.push_back(SceneObject::Create("o"));
  int events = 0;
  Tweens::addListener(*objects[0], 3, [&](const TweenEvent&) { ++events; });
  Tweens::defaultObject();
  // Warm-up: the first round, then frames until it is done.
  StartMix(1000);
  Step(60);

  // Everything from here to the check counts, the test's own code included.
  korrin_test::AllocationWindow window;
  StartMix(1000);       // starts (and cancels)
  Step(120);            // updates and completions
  for (int i = 0; i < 50; ++i) {
    TweenSequence s = Tweens::sequence();
    s.append(Tweens::value(*objects[1], 0.0f, 1.0f, 0.1f)).join(Tweens::value(*objects[2], 0.0f, 1.0f, 0.2f))
        .append([this] { ++completions; });
    // Odd rounds cancel before any frame has run, so 25 of the 50 sequences are left to play.
    if (i % 2) Tweens::cancel(s.id());
  }
  Step(60);
  for (int i = 0; i < 100; ++i) Tweens::dispatchEvent(3, 1.0f);
  // Repeats without end, so only the cancel by owner below stops it.
  Tweens::value(*objects[3], 0.0f, 1.0f, 10.0f).setRepeat(-1);
  Tweens::cancel(*objects[3]);
  Step(10);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // Counts the warm-up round too. Without this and the event count, the allocation check would
  // also pass if no callback ever ran.
  EXPECT_GT(completions, 1000);
  EXPECT_EQ(events, 100);
}
