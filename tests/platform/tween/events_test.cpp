// The event dispatcher: synchronous and nested delivery, owners, capacity.
#include <string>
#include <vector>

#include "korrin/core/log.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::TweenTest;

class TweenEvents : public TweenTest {};

TEST_F(TweenEvents, DeliversSynchronouslyWithPayload) {
  SceneObject* o = Obj();
  float hurt = 0;
  int plain = 0;
  Tweens::addListener(*o, 9, [&](const TweenEvent& e) {
    EXPECT_EQ(e.id, 9);
    hurt += std::any_cast<float>(e.data);
  });
  Tweens::addListener(*o, 9, [&] { ++plain; });
  Tweens::dispatchEvent(9, 2.0f);
  EXPECT_EQ(hurt, 2.0f);  // delivered before dispatch returned
  EXPECT_EQ(plain, 1);
  Tweens::dispatchEvent(5);  // no listener: nothing happens
  Tweens::dispatchEvent(9, 1.5f);
  EXPECT_EQ(hurt, 3.5f);
  EXPECT_EQ(Tweens::listenerCount(9), 2);
}

// An event dispatched from a listener is delivered completely before the outer one goes on.
TEST_F(TweenEvents, NestedDispatchCompletesFirst) {
  SceneObject* o = Obj();
  std::vector<std::string> order;
  float health = 2;
  Tweens::addListener(*o, 9, [&](const TweenEvent& e) {
    order.push_back("hurt-bar");
    health -= std::any_cast<float>(e.data);
    if (health <= 0) Tweens::dispatchEvent(3);
    order.push_back("hurt-bar-done");
  });
  Tweens::addListener(*o, 3, [&] { order.push_back("fail"); });
  Tweens::dispatchEvent(9, 2.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"hurt-bar", "fail", "hurt-bar-done"}));
  // The same id inside itself also nests.
  int depth = 0, maxDepth = 0;
  Tweens::addListener(*o, 1, [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (depth < 3) Tweens::dispatchEvent(1);
    --depth;
  });
  Tweens::dispatchEvent(1);
  EXPECT_EQ(maxDepth, 3);
}

TEST_F(TweenEvents, InactiveOwnersStillListenDeadOnesNever) {
  SceneObject* inactive = Obj("inactive");
  SceneObject* dead = Obj("dead");
  int a = 0, b = 0;
  Tweens::addListener(*inactive, 8, [&] { ++a; });
  Tweens::addListener(*dead, 8, [&] { ++b; });
  inactive->SetActive(false);
  Destroy(dead);
  Frames(1);
  Tweens::dispatchEvent(8);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(Tweens::listenerCount(8), 1);
}

TEST_F(TweenEvents, CapacityPerIdAndDeadOwnersFreePlaces) {
  LogCapture capture;
  std::vector<SceneObject*> owners;
  for (int i = 0; i < Tweens::kListenersPerEvent; ++i) {
    owners.push_back(Obj("listener"));
    EXPECT_TRUE(Tweens::addListener(*owners.back(), 7, [] {}));
  }
  SceneObject* late = Obj("late");
  EXPECT_FALSE(Tweens::addListener(*late, 7, [] {}));
  EXPECT_EQ(capture.Count(LogLevel::Error, "event 7 already has 30 live listeners; the listener of 'late'"), 1);
  EXPECT_TRUE(Tweens::addListener(*late, 6, [] {}));  // other ids are separate
  for (int i = 0; i < 5; ++i) Destroy(owners[static_cast<size_t>(i)]);
  Frames(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Tweens::addListener(*late, 7, [] {}));
  EXPECT_FALSE(Tweens::addListener(*late, 7, [] {}));
  EXPECT_EQ(Tweens::listenerCount(7), 30);
}

// A listener's owner destroyed while the event is being delivered (a scene reload inside a
// listener): its place is not freed under it, and it is not called again.
TEST_F(TweenEvents, OwnerDestroyedDuringDispatch) {
  SceneObject* a = Obj("a");
  int calls = 0;
  Tweens::addListener(*a, 2, [&] {
    ++calls;
    DestroyNow(a);
    Tweens::dispatchEvent(2);  // inner dispatch must skip the dead listener
  });
  Tweens::dispatchEvent(2);
  EXPECT_EQ(calls, 1);
  Tweens::dispatchEvent(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Tweens::listenerCount(2), 0);
}

// Owners destroyed inside a dispatch free their places at once, so the limit counts live listeners
// there too; the listener that destroyed its own owner keeps running intact although its place is
// taken by a newcomer, and listeners registered during the dispatch wait for the next one.
TEST_F(TweenEvents, PlacesFreedDuringADispatchAreReusedAtOnce) {
  LogCapture capture;
  std::vector<SceneObject*> owners;
  for (int i = 0; i < Tweens::kListenersPerEvent; ++i) owners.push_back(Obj("listener"));
  SceneObject* late = Obj("late");
  int calls = 0, lateCalls = 0;
  int accepted = -1;
  std::vector<std::string> seen;
  const std::string tag = "a label longer than any small-string buffer, kept by the first listener";
  Tweens::addListener(*owners[0], 7, [&, tag] {
    ++calls;
    if (accepted >= 0) return;
    for (int i = 0; i < 5; ++i) DestroyNow(owners[static_cast<size_t>(i)]);  // its own owner first
    accepted = 0;
    for (int i = 0; i < 6; ++i) accepted += Tweens::addListener(*late, 7, [&] { ++lateCalls; });
    seen.push_back(tag);  // its own captures are still there
  });
  for (int i = 1; i < Tweens::kListenersPerEvent; ++i)
    EXPECT_TRUE(Tweens::addListener(*owners[static_cast<size_t>(i)], 7, [&] { ++calls; }));
  Tweens::dispatchEvent(7);
  EXPECT_EQ(accepted, 5) << "five places freed, the sixth newcomer would be the 31st";
  EXPECT_EQ(capture.Count(LogLevel::Error, "event 7 already has 30 live listeners; the listener of 'late'"), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{tag}));
  EXPECT_EQ(calls, 1 + 25) << "the destroyed four were not called";
  EXPECT_EQ(lateCalls, 0) << "registered during the dispatch: not part of it";
  EXPECT_EQ(Tweens::listenerCount(7), 30);
  Tweens::dispatchEvent(7);
  EXPECT_EQ(calls, 1 + 25 + 25);
  EXPECT_EQ(lateCalls, 5);
}

TEST_F(TweenEvents, IdsOutOfRangeAreRefused) {
  LogCapture capture;
  SceneObject* o = Obj("o");
  EXPECT_FALSE(Tweens::addListener(*o, 20, [] {}));
  EXPECT_FALSE(Tweens::addListener(*o, -1, [] {}));
  EXPECT_EQ(capture.Count(LogLevel::Error, "outside 0..19; the listener of 'o' is refused"), 2);
  Tweens::dispatchEvent(25);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "event id 25 is outside"), 1);
}

TEST_F(TweenEvents, ListenerExceptionIsLoggedOthersStillRun) {
  LogCapture capture;
  int ran = 0;
  Tweens::addListener(*Obj("bad"), 4, [] { throw std::runtime_error("listener failed"); });
  Tweens::addListener(*Obj("good"), 4, [&] { ++ran; });
  Tweens::dispatchEvent(4);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "EventListener on 'bad': listener failed"), 1);
}

// A scene reload: the new scene's listeners get the next event, the old scene's never do.
TEST_F(TweenEvents, SceneReloadEndsOldListeners) {
  int oldCalls = 0, newCalls = 0;
  bool second = false;
  engine.SetSceneList({{"level", [&](Scene&) {
    SceneObject* o = SceneObject::Create("listener");
    if (!second) Tweens::addListener(*o, 7, [&] { ++oldCalls; });
    else Tweens::addListener(*o, 7, [&] { ++newCalls; });
  }}});
  engine.LoadSceneNow(0);
  second = true;
  Scenes::Load(0);
  Frames(1);
  Tweens::dispatchEvent(7);
  EXPECT_EQ(oldCalls, 0);
  EXPECT_EQ(newCalls, 1);
}
