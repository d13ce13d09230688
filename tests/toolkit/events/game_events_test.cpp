/*
 * Registers listeners on scene objects through TweenExt, dispatches game events and checks who was
 * called and with what payload, then does the same for delayed and repeated calls. Dispatch
 * delivers before it returns, so the event tests read their log or counter straight after it,
 * while the timed ones first need Step or RunFor. Listeners and timers belong to an owner object
 * and end with it. The lambdas write to locals of the test by reference, so they must not be
 * called once those locals are gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "events/TweenExt.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;

// A component that registers for events at creation, as the game's components do.
class Listener : public korrin::Component {
 public:
  explicit Listener(std::vector<std::string>* log, std::string name = "listener") : log(log), name(std::move(name)) {}
  // The component only stores this pointer; the lambdas write to the vector themselves, so null is
  // fine where a test keeps no log.
  std::vector<std::string>* log;
  std::string name;
};

using GameEvents = korrin_test::EngineTest;

TEST_F(GameEvents, DispatchReachesEveryListenerBeforeReturning) {
  std::vector<std::string> log;
  auto* a = SceneObject::Create("a")->AddComponent<Listener>(&log);
  auto* b = SceneObject::Create("b")->AddComponent<Listener>(&log);
  TweenExt::Add(*a, GameEvent::LevelStart, [&] { log.push_back("a"); });
  // A listener may take the event record or, like the one above, nothing at all.
  TweenExt::Add(*b, GameEvent::LevelStart, [&](const EventRecord& r) {
    log.push_back("b:" + std::to_string(r.id) + (r.data.has_value() ? ":data" : ":none"));
  });
  TweenExt::Add(*b, GameEvent::LevelFail, [&] { log.push_back("wrong id"); });

  TweenExt::Dispatch(*a, GameEvent::LevelStart);
  ASSERT_EQ(log.size(), 2u) << "delivered inside the call";
  // Sorted because the test does not fix the order in which listeners of one event are called.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b:2:none"}));
}

TEST_F(GameEvents, PayloadReachesTheListener) {
  std::vector<std::string> log;
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(&log);
  TweenExt::Add(*c, GameEvent::CountDownEnd,
                [&](const EventRecord& r) { log.push_back(r.Read<std::string>()); });
  TweenExt::Dispatch(*c, GameEvent::CountDownEnd, std::string("timer-1"));
  EXPECT_EQ(log, (std::vector<std::string>{"timer-1"}));
}

// The record is a plain value: kept after the dispatch, its payload is still there.
TEST_F(GameEvents, RecordsOutliveTheirDispatch) {
  static_assert(std::is_copy_constructible_v<EventRecord> && std::is_copy_assignable_v<EventRecord>);
  std::vector<std::string> log;
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(&log);
  std::vector<EventRecord> kept;
  // The record arrives by reference and is copied here, so the copy has to own its payload once
  // Dispatch has returned.
  TweenExt::Add(*c, GameEvent::PlayerHurt, [&](const EventRecord& r) { kept.push_back(r); });
  TweenExt::Add(*c, GameEvent::CountDownEnd, [&](const EventRecord& r) { kept.push_back(r); });
  TweenExt::Dispatch(*c, GameEvent::PlayerHurt, 2.5f);
  // Text too long for a string's inline buffer lives on the heap, where a payload that was not
  // really copied would show.
  TweenExt::Dispatch(*c, GameEvent::CountDownEnd, std::string("a count-down label's uid, longer than a small string"));
  TweenExt::Dispatch(*c, GameEvent::PlayerHurt);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].id, 9);
  EXPECT_EQ(kept[0].Read<float>(), 2.5f);
  EXPECT_EQ(kept[1].Read<std::string>(), "a count-down label's uid, longer than a small string");
  EXPECT_FALSE(kept[2].data.has_value());
  // Assignment must replace the id as well as the payload: 9 becomes 1.
  kept[0] = kept[1];
  EXPECT_EQ(kept[0].id, 1);
}

// Payloads are read through one checked reader: an int where a float is expected is fine; any other
// type stops the listener, and the guard logs the event and both types. Other listeners still run.
TEST_F(GameEvents, PayloadOfAnotherTypeStopsTheListenerAndIsLogged) {
  // A row with an empty `logged` must read its value; in the others the listener must stop at the
  // read, and `want` is not looked at.
  struct Case {
    const char* name;
    GameEvent event;
    std::any payload;
    bool readsFloat;  // else a string
    float want;       // the float read, when it is read
    const char* logged;  // empty: no error
  };
  // Only int is widened to float: the double 1.5 is refused although a float could hold it
  // exactly. A string literal is stored in std::any as const char*, so it does not count as a
  // std::string.
  const Case cases[] = {
      {"int for a float", GameEvent::PlayerHurt, 3, true, 3, ""},
      {"float", GameEvent::PlayerHurt, 1.5f, true, 1.5f, ""},
      {"double for a float", GameEvent::PlayerHurt, 1.5, true, 0,
       "PlayerHurt carries double where the listener reads float"},
      {"string for a float", GameEvent::PlayerHurt, std::string("3"), true, 0,
       "PlayerHurt carries std::string where the listener reads float"},
      {"none for a string", GameEvent::CountDownEnd, std::any(), false, 0,
       "CountDownEnd carries nothing where the listener reads std::string"},
      {"a literal for a string", GameEvent::CountDownEnd, "uid", false, 0,
       "CountDownEnd carries const char* where the listener reads std::string"},
      {"beyond the game's ids", static_cast<GameEvent>(12), 7u, true, 0,
       "event 12 carries unsigned int where the listener reads float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each row, so that the counts below cover this row's messages alone.
    korrin::LogCapture capture;
    std::vector<std::string> log;
    auto* bar = SceneObject::Create("bar")->AddComponent<Listener>(&log);
    auto* other = SceneObject::Create("other")->AddComponent<Listener>(&log);
    // Start values that no row expects, so an untouched variable can be told from one that was
    // read.
    float read = -1;
    std::string text = "unread";
    bool afterRead = false;
    TweenExt::Add(*bar, c.event, [&](const EventRecord& r) {
      if (c.readsFloat) read = r.Read<float>();
      else text = r.Read<std::string>();
      afterRead = true;
    });
    int others = 0;
    TweenExt::Add(*other, c.event, [&] { ++others; });
    TweenExt::Dispatch(*other, c.event, c.payload);
    // The second listener must be reached whether or not the first one stopped.
    EXPECT_EQ(others, 1);
    if (*c.logged == '\0') {
      EXPECT_TRUE(afterRead);
      EXPECT_EQ(read, c.want);
      EXPECT_EQ(capture.Count(korrin::LogLevel::Error, "EventListener"), 0);
    } else {
      EXPECT_FALSE(afterRead) << "the call stopped at the read";
      EXPECT_EQ(read, -1);
      EXPECT_EQ(text, "unread");
      EXPECT_EQ(capture.Count(korrin::LogLevel::Error, c.logged), 1);
      EXPECT_EQ(capture.Count(korrin::LogLevel::Error, "EventListener on 'bar'"), 1);
    }
    // Destroyed at once, because the next row may use the same event: a listener left over would
    // be called again and write to locals of a finished pass.
    korrin::DestroyNow(&bar->sceneObject());
    korrin::DestroyNow(&other->sceneObject());
  }
}

// The health bar lowers the health by the payload and fails the level at 0 inside the hurt
// delivery; the player's own hurt reaction runs as well.
TEST_F(GameEvents, NestedDispatchIsDeliveredInsideTheOuterOne) {
  std::vector<std::string> log;
  float health = 2;
  auto* bar = SceneObject::Create("health bar")->AddComponent<Listener>(&log);
  auto* player = SceneObject::Create("player")->AddComponent<Listener>(&log);
  auto* ui = SceneObject::Create("ui")->AddComponent<Listener>(&log);
  TweenExt::Add(*bar, GameEvent::PlayerHurt, [&](const EventRecord& r) {
    // The payload of 2 takes the health from 2 to exactly 0, which sets off the inner dispatch.
    health -= r.Read<float>();
    log.push_back("bar hurt");
    if (health <= 0) TweenExt::Dispatch(*bar, GameEvent::LevelFail);
    log.push_back("bar done");
  });
  TweenExt::Add(*player, GameEvent::PlayerHurt, [&] { log.push_back("player hurt"); });
  TweenExt::Add(*ui, GameEvent::LevelFail, [&] { log.push_back("fail"); });

  TweenExt::Dispatch(*player, GameEvent::PlayerHurt, 2.0f);
  EXPECT_EQ(health, 0);
  ASSERT_EQ(log.size(), 4u);
  // The player's entry may come before or after the bar's three, so positions are counted from
  // "bar hurt". The three must be adjacent, since the inner dispatch finishes before the bar's
  // listener goes on.
  auto bar_at = std::find(log.begin(), log.end(), "bar hurt") - log.begin();
  EXPECT_EQ(log[static_cast<size_t>(bar_at) + 1], "fail") << "LevelFail arrives within the PlayerHurt listener";
  EXPECT_EQ(log[static_cast<size_t>(bar_at) + 2], "bar done");
  EXPECT_NE(std::find(log.begin(), log.end(), "player hurt"), log.end());
}

TEST_F(GameEvents, DisabledAndInactiveOwnersStillListen) {
  std::vector<std::string> log;
  auto* aim = SceneObject::Create("aim")->AddComponent<Listener>(&log);
  // The pointer is captured by value and the log by reference. The listener switches off its own
  // component, so only a listener that still hears events while disabled can switch it on again at
  // TurnEnd.
  TweenExt::Add(*aim, GameEvent::TurnStart, [&, aim] {
    log.push_back("turn start");
    aim->SetEnabled(false);
  });
  TweenExt::Add(*aim, GameEvent::TurnEnd, [&, aim] {
    log.push_back("turn end");
    aim->SetEnabled(true);
  });
  auto* relay = SceneObject::Create("relay")->AddComponent<Listener>(&log);
  // Here the whole object goes inactive, not just the component; the TurnStart listener below has
  // to wake it from that state.
  TweenExt::Add(*relay, GameEvent::AllBulletReturned, [&, relay] { relay->sceneObject().SetActive(false); });
  TweenExt::Add(*relay, GameEvent::TurnStart, [&, relay] {
    log.push_back("relay on");
    relay->sceneObject().SetActive(true);
  });

  TweenExt::Dispatch(*aim, GameEvent::TurnStart);
  EXPECT_FALSE(aim->enabled());
  TweenExt::Dispatch(*aim, GameEvent::AllBulletReturned);
  EXPECT_FALSE(relay->sceneObject().activeSelf());
  TweenExt::Dispatch(*aim, GameEvent::TurnEnd);
  EXPECT_TRUE(aim->enabled()) << "the disabled aim input heard TurnEnd";
  TweenExt::Dispatch(*aim, GameEvent::TurnStart);
  EXPECT_TRUE(relay->sceneObject().activeSelf()) << "the inactive relay heard TurnStart";
  // The relay heard both TurnStart events, the first while active and the second while inactive.
  EXPECT_EQ(std::count(log.begin(), log.end(), "relay on"), 2);
}

// An event nobody listens to reaches no listener of any other id nor a dead one, and is not kept:
// a listener registered afterwards hears only later dispatches.
TEST_F(GameEvents, DispatchWithoutListenersReachesNobodyAndIsNotKept) {
  korrin::LogCapture capture;
  std::vector<std::string> log;
  auto* others = SceneObject::Create("others")->AddComponent<Listener>(&log);
  // Every other id gets a listener that logs its number, so a delivery to the wrong id would show
  // up in the log.
  for (int id = 0; id < korrin::Tweens::kEventCount; ++id)
    if (id != static_cast<int>(GameEvent::LevelReset))
      korrin::Tweens::addListener(others->sceneObject(), id, [&log, id] { log.push_back(std::to_string(id)); });
  auto* gone = SceneObject::Create("gone")->AddComponent<Listener>(&log);
  TweenExt::Add(*gone, GameEvent::LevelReset, [&] { log.push_back("dead listener"); });
  // DestroyNow takes effect here, so the dispatches below already find the owner gone.
  korrin::DestroyNow(&gone->sceneObject());

  TweenExt::Dispatch(*others, GameEvent::LevelReset);
  // Sent both without and with a payload, so that either form, if it were kept, would reach the
  // late listener and show in the log.
  TweenExt::Dispatch(*others, GameEvent::LevelReset, 1.0f);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(korrin::Tweens::listenerCount(static_cast<int>(GameEvent::LevelReset)), 0);

  auto* late = SceneObject::Create("late")->AddComponent<Listener>(&log);
  TweenExt::Add(*late, GameEvent::LevelReset, [&](const EventRecord& r) {
    log.push_back(r.data.has_value() ? "late with data" : "late");
  });
  // A frame passes to give any queued delivery the chance to arrive.
  Step();
  EXPECT_TRUE(log.empty()) << "nothing was kept for later";
  TweenExt::Dispatch(*late, GameEvent::LevelReset);
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
  // An event that nobody hears is normal and must log neither an error nor a warning.
  EXPECT_EQ(capture.Count(korrin::LogLevel::Error), 0);
  EXPECT_EQ(capture.Count(korrin::LogLevel::Warning), 0);
}

// A level scene whose listener starts the one-second wait before TurnEnd on TurnStart.
class GameEventsAcrossLoads : public korrin_test::EngineTest {
 protected:
  GameEventsAcrossLoads() {
    // This builder runs on each load. The log and the counter belong to the fixture and outlast
    // the scene, so entries from both loads end up in one list.
    engine.SetSceneList({{"Level", [this](korrin::Scene&) {
                            // The number of the load, starting at 1, tags each entry with the
                            // scene that wrote it.
                            const int gen = ++generation;
                            auto* l = SceneObject::Create("turns")->AddComponent<Listener>(&log);
                            // `gen` and `l` are captured by value because they are locals of the
                            // builder, which has returned by the time the event comes.
                            TweenExt::Add(*l, GameEvent::TurnStart, [this, gen, l] {
                              log.push_back("start " + std::to_string(gen));
                              // The wait is owned by the listener, so it goes away with the
                              // scene's objects when the level is loaded again.
                              TweenExt::After(*l, 1.0f, [this, gen, l] {
                                log.push_back("end due " + std::to_string(gen));
                                TweenExt::Dispatch(*l, GameEvent::TurnEnd);
                              });
                            });
                            TweenExt::Add(*l, GameEvent::TurnEnd,
                                          [this, gen] { log.push_back("end heard " + std::to_string(gen)); });
                            // Refreshed on each load; after a reload the earlier pointer refers to
                            // a destroyed component.
                            listener = l;
                          }}});
    engine.LoadSceneNow(0);
  }
  std::vector<std::string> log;
  int generation = 0;
  Listener* listener = nullptr;
};

TEST_F(GameEventsAcrossLoads, ReloadDropsOldListenersAndThePendingCall) {
  TweenExt::Dispatch(*listener, GameEvent::TurnStart);
  RunFor(0.5);  // half way through the wait
  korrin::Scenes::Load(0);
  // Runs a frame so that the requested load is done before the generation is checked.
  Step();
  ASSERT_EQ(generation, 2);
  TweenExt::Dispatch(*listener, GameEvent::TurnStart);
  // Long enough for the half second left of the first wait and the full second of the new one; had
  // the old call survived, "end due 1" would be in the log.
  RunFor(2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2", "end due 2", "end heard 2"}));
}

TEST_F(GameEvents, AfterRunsOnceAfterTheDelay) {
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(nullptr);
  std::vector<float> at;
  TweenExt::After(*c, 0.5f, [&] { at.push_back(korrin::Time::time()); });
  // Registered second but due first, so it fills at[0]. The callback may also take a std::any,
  // which is empty here.
  TweenExt::After(c->sceneObject(), 0.3f, [&](const std::any& none) {
    EXPECT_FALSE(none.has_value());
    at.push_back(korrin::Time::time());
  });
  RunFor(2.0);
  ASSERT_EQ(at.size(), 2u);
  // A call lands on a frame, so it may be off by one 20 ms frame; the tolerance is just above
  // that.
  EXPECT_NEAR(at[0], 0.3f, 0.021f);
  EXPECT_NEAR(at[1], 0.5f, 0.021f);
}

TEST_F(GameEvents, AfterCountsFramesOrRealTimeWhenAsked) {
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(nullptr);
  int framesCalls = 0, realCalls = 0, scaledCalls = 0;
  // With setUseFrames the delay of 3 counts frames, not seconds.
  TweenExt::After(*c, 3, [&] { ++framesCalls; }).setUseFrames();
  TweenExt::After(*c, 0.1f, [&] { ++realCalls; }).setIgnoreTimeScale();
  TweenExt::After(*c, 0.1f, [&] { ++scaledCalls; });
  // Scaled time stands still from here on, so only the calls that count frames or real time can
  // come due.
  korrin::Time::SetTimeScale(0);
  Step(2);
  EXPECT_EQ(framesCalls, 0);
  Step(2);
  EXPECT_EQ(framesCalls, 1);
  // Eight frames in all are 0.16 s of real time, past the 0.1 s delay; the scaled timer has not
  // moved.
  Step(4);
  EXPECT_EQ(realCalls, 1) << "real time passes while the game is paused";
  EXPECT_EQ(scaledCalls, 0);
}

TEST_F(GameEvents, EveryRepeatsUntilItsHandleCancelsIt) {
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(nullptr);
  int calls = 0;
  TweenID every;
  // Stores the handle in `every`, through which the repeating call can be cancelled later.
  TweenExt::setTweenId(TweenExt::Every(*c, 0.5f, [&] { ++calls; }), every);
  RunFor(2.0);
  // Calls fall due at 0.5, 1.0, 1.5 and 2.0 s.
  EXPECT_EQ(calls, 4) << "twice a second";
  EXPECT_TRUE(every.isTweening());
  every.Cancel();
  RunFor(2.0);
  EXPECT_EQ(calls, 4);
}

TEST_F(GameEvents, EveryEndsWithItsOwner) {
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(nullptr);
  int calls = 0;
  TweenExt::Every(*c, 0.2f, [&] { ++calls; });
  RunFor(0.5);
  // Compared with the count so far and not with a fixed number, since only what happens after the
  // owner's end matters here.
  const int before = calls;
  korrin::Destroy(&c->sceneObject());
  RunFor(1.0);
  EXPECT_EQ(calls, before);
}

TEST_F(GameEvents, CompletionCanDispatchAnEvent) {
  std::vector<std::string> log;
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(&log);
  TweenExt::Add(*c, GameEvent::TurnEnd, [&] { log.push_back("turn end"); });
  TweenExt::setOnComplete(TweenExt::Tween(*c, 0.0f, 1.0f), GameEvent::TurnEnd);
  // The tween must still be running at 0.4 s and be complete by 0.6 s.
  RunFor(0.4);
  EXPECT_TRUE(log.empty());
  RunFor(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"turn end"}));

  // A completion without arguments on the same tween wins.
  log.clear();
  TweenExt::setOnComplete(TweenExt::Tween(*c, 0.0f, 1.0f), GameEvent::TurnEnd).setOnComplete([&] {
    log.push_back("plain");
  });
  RunFor(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"plain"}));
}

TEST_F(GameEvents, ListenersBeyondThirtyPerEventAreRefused) {
  korrin::LogCapture capture;
  auto* c = SceneObject::Create("c")->AddComponent<Listener>(nullptr);
  int calls = 0;
  // One more than the limit. The extra listener is dropped with a warning and nothing is thrown,
  // so the dispatch still reaches the other 30.
  for (int i = 0; i < 31; ++i) TweenExt::Add(*c, GameEvent::TurnStart, [&] { ++calls; });
  TweenExt::Dispatch(*c, GameEvent::TurnStart);
  EXPECT_EQ(calls, 30);
  EXPECT_GE(capture.Count(korrin::LogLevel::Warning), 1);
}

}  // namespace
