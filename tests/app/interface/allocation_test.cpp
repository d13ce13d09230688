// Once warm, the interface demo's frames allocate nothing: a whole loop of its script (toasts, the
// card's replay, the count-down's start and steps, pooled labels, the ranking, scene labels and the
// scripted finger's press, drag and tap), headless. The one exception is the count-down's end event:
// its payload is the label's id string, which the event bus boxes on the heap, once per count-down.
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "interface_scene.hpp"
#include "korrin/core/screen.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

class InterfaceAllocations : public korrin_test::EngineTest {
 protected:
  ~InterfaceAllocations() override { korrin::Screen::Reset(); }
};

// Counts count-down ends without copying their payload.
class EndCounter : public korrin::Component {
 public:
  int ends = 0;
  void OnCreate() override {
    korrin::Ref<EndCounter> self(this);
    TweenExt::Add(*this, GameEvent::CountDownEnd, [self] {
      if (EndCounter* c = self.get()) ++c->ends;
    });
  }
};

TEST_F(InterfaceAllocations, ALoopOfTheDemoAllocatesNothingOnceWarm) {
  korrin::Screen::SetSize(1080, 1920);
  EndCounter* counter = nullptr;
  engine.SetSceneList({{"Interface Demo", [&](korrin::Scene&) {
                          korrin::app::BuildInterfaceScene();
                          counter = korrin::SceneObject::Create("ends")->AddComponent<EndCounter>();
                        }}});
  engine.LoadSceneNow(0);
  // The script repeats every 8 s from 0.2 s; count-downs end at 3.2 s, 11.2 s, 19.2 s.
  engine.RunFor(11.5, 1.0 / 60);
  ASSERT_EQ(counter->ends, 2);
  {
    const korrin_test::AllocationWindow window;
    engine.RunFor(7.5, 1.0 / 60);  // to 19.0 s: the card's replay and a whole loop besides
    EXPECT_TRUE(korrin_test::NothingAllocated(window));
  }
  const korrin_test::AllocationWindow window;
  engine.RunFor(0.5, 1.0 / 60);
  ASSERT_EQ(counter->ends, 3);
  ASSERT_TRUE(korrin_test::CounterSawProbe(window));
  EXPECT_EQ(window.counted().total(), 1) << "only the end event's boxed payload";
}

}  // namespace
