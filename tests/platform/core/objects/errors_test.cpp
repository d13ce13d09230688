// Errors from hooks and systems stop one call; the frame goes on, and repeats do not flood the log.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Throws on each update. The call is counted before the throw, so calls equals the number of
// errors raised, and the log totals can be checked against it. The message is a field so that one
// instance can raise a distinct error.
struct Broken : Component {
  std::string message = "the target is gone";
  int calls = 0;
  void OnUpdate() override {
    ++calls;
    throw std::runtime_error(message);
  }
};

struct Healthy : Component {
  int updates = 0;
  void OnUpdate() override { ++updates; }
};

// Sum of the counts in the "N more times" lines that contain `needle`, and how many such lines.
struct Repeats {
  int lines = 0;
  long total = 0;
};
// Only the repeat lines match the pattern, so the first full report of an error is not part of
// either sum. The needle separates the counts of different messages. The regex is static because
// compiling it is costly and it does not change.
Repeats CountRepeats(const LogCapture& capture, const std::string& needle) {
  static const std::regex kCount("the same error ([0-9]+) more times");
  Repeats r;
  for (const auto& e : capture.entries()) {
    std::smatch m;
    if (e.message.find(needle) == std::string::npos || !std::regex_search(e.message, m, kCount)) continue;
    ++r.lines;
    r.total += std::stol(m[1]);
  }
  return r;
}

class ErrorFloods : public korrin_test::EngineTest {};

// Five objects raise the same error and a sixth a different one, which shows that repeats are
// grouped by message and not by object. The test then goes through the life of such a group: first
// line in full, periodic counts, a final count after the errors stop, and a fresh start after a
// quiet second.
TEST_F(ErrorFloods, FirstInFullThenACountAtMostOnceASecond) {
  LogCapture capture;
  std::vector<Broken*> broken;
  for (int i = 0; i < 5; ++i)
    broken.push_back(SceneObject::Create("Enemy " + std::to_string(i))->AddComponent<Broken>());
  Broken* other = SceneObject::Create("Odd One")->AddComponentWith<Broken>([](Broken& b) { b.message = "no path"; });
  Healthy* healthy = SceneObject::Create("Player")->AddComponent<Healthy>();

  // A frame is 0.02 s, so 3.5 s gives 175 frames and room for three one-second counts.
  RunFor(3.5);  // 175 frames
  EXPECT_EQ(healthy->updates, 175) << "the game went on";
  EXPECT_EQ(capture.Count(LogLevel::Error, "Broken.OnUpdate on 'Enemy 0': the target is gone"), 1)
      << "the first occurrence, in full";
  EXPECT_EQ(capture.Count(LogLevel::Error, "no path"), 1 + CountRepeats(capture, "no path").lines)
      << "a distinct error has its own first line";
  const Repeats during = CountRepeats(capture, "the target is gone");
  EXPECT_GE(during.lines, 3);
  EXPECT_LE(during.lines, 3) << "at most one count a second";
  EXPECT_EQ(capture.Count(LogLevel::Error, "Broken.OnUpdate: the same error"),
            during.lines + CountRepeats(capture, "no path").lines);
  // A count line names the object that failed last, here the last of the five created.
  EXPECT_EQ(capture.Count(LogLevel::Error, "(last on 'Enemy 4'): the target is gone"), during.lines);

  // The flood stops; the last count is still reported once its second is over.
  for (Broken* b : broken) b->SetEnabled(false);
  other->SetEnabled(false);
  // Runs on with nothing throwing, long enough for the pending count to come out and for a quiet
  // second to follow it.
  RunFor(2.5);
  long thrown = 0;
  for (Broken* b : broken) thrown += b->calls;
  EXPECT_EQ(thrown, 5 * 175);
  const Repeats after = CountRepeats(capture, "the target is gone");
  // The five raised 5 * 175 = 875 errors: one was logged in full and the other 874 must add up
  // over the count lines.
  EXPECT_EQ(after.total + 1, thrown) << "every repeat is counted exactly once";
  EXPECT_EQ(1 + CountRepeats(capture, "no path").total, other->calls);
  EXPECT_EQ(capture.Count(LogLevel::Error, "the target is gone"), 1 + after.lines) << "nothing else was logged";

  // Quiet for a whole second after its last count: the error is new again and logged in full.
  broken[3]->SetEnabled(true);
  // One failing frame is enough: the full line now names Enemy 3, whose errors so far were only
  // counted.
  Step();
  EXPECT_EQ(capture.Count(LogLevel::Error, "Broken.OnUpdate on 'Enemy 3': the target is gone"), 1);
}

TEST_F(ErrorFloods, PendingCountIsReportedWhenTheEngineEnds) {
  // Declared outside the block so that it outlives the inner engine and still catches what is
  // logged while that engine is destroyed.
  LogCapture capture;
  {
    Engine inner;
    SceneObject::Create("Enemy")->AddComponent<Broken>();
    inner.RunFrames(10, kFrame);  // 0.2 s: no count reported yet
    EXPECT_EQ(CountRepeats(capture, "the target is gone").lines, 0);
  }
  // Ten frames raise ten errors: the first is logged in full and nine are left for the final
  // count.
  EXPECT_EQ(CountRepeats(capture, "the target is gone").total, 9);
}

// --- systems ------------------------------------------------------------------------------------

enum class Phase { BeginFrame, FixedStep, Update, LateUpdate, Render, SceneLoaded };

// Fails in one chosen phase and does nothing in the others, so a parameter can pick which engine
// call is interrupted.
struct ThrowingSystem : EngineSystem {
  Phase phase = Phase::Update;
  void Throw(Phase at) {
    if (at == phase) throw std::logic_error("system fault");
  }
  void BeginFrame(Engine&) override { Throw(Phase::BeginFrame); }
  void FixedStep(Engine&) override { Throw(Phase::FixedStep); }
  void Update(Engine&) override { Throw(Phase::Update); }
  void LateUpdate(Engine&) override { Throw(Phase::LateUpdate); }
  void Render(Engine&) override { Throw(Phase::Render); }
  void SceneLoaded(Scene&) override { Throw(Phase::SceneLoaded); }
};
// Runs after the thrower in every phase and records that it did.
struct Witness : EngineSystem {
  int begins = 0, fixed = 0, updates = 0, lates = 0, renders = 0, loads = 0;
  void BeginFrame(Engine&) override { ++begins; }
  void FixedStep(Engine&) override { ++fixed; }
  void Update(Engine&) override { ++updates; }
  void LateUpdate(Engine&) override { ++lates; }
  void Render(Engine&) override { ++renders; }
  void SceneLoaded(Scene&) override { ++loads; }
};

// Runs the same test once per phase, with the phase as its parameter.
class SystemErrors : public korrin_test::EngineTest, public ::testing::WithParamInterface<Phase> {};

TEST_P(SystemErrors, ThrowingSystemIsLoggedAndTheRestOfTheFrameRuns) {
  LogCapture capture;
  // The lower order number puts the thrower ahead of the witness, so a witness call shows that the
  // phase went on after the error. Both are added before the first scene load, so SceneLoaded
  // reaches them for it.
  engine.AddSystem<ThrowingSystem>(0).phase = GetParam();
  Witness& witness = engine.AddSystem<Witness>(10);
  bool built = false;
  engine.SetSceneList({{"Main", [](Scene&) {}}, {"Next", [&](Scene&) { built = true; }}});
  engine.LoadSceneNow(0);
  // Held through a Ref because the object goes away with its scene, and a Ref can still be asked
  // whether its target is alive.
  Ref<Healthy> healthy = SceneObject::Create("Player")->AddComponent<Healthy>();
  SceneObject* doomed = SceneObject::Create("Doomed");
  Ref<SceneObject> doomedRef(doomed);
  Step();
  EXPECT_EQ(healthy->updates, 1) << "components updated";
  Destroy(doomed);
  Scenes::Load(1);
  Step();
  EXPECT_FALSE(doomedRef.alive()) << "destruction ran";
  EXPECT_TRUE(built) << "the scene load ran";
  EXPECT_EQ(Scenes::activeName(), "Next");
  EXPECT_FALSE(healthy.alive()) << "gone with the old scene";
  // Two steps give two calls in each frame phase, and the two scene loads give two SceneLoaded
  // calls, whichever phase throws.
  EXPECT_EQ(witness.begins, 2);
  EXPECT_EQ(witness.fixed, 2);
  EXPECT_EQ(witness.updates, 2);
  EXPECT_EQ(witness.lates, 2);
  EXPECT_EQ(witness.renders, 2) << "rendering ran";
  EXPECT_EQ(witness.loads, 2);
  // The thrower fails twice, but the second error is a repeat whose count is not due yet, so one
  // line is logged.
  EXPECT_EQ(capture.Count(LogLevel::Error, "ThrowingSystem."), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, ": system fault"), 1);
}

std::string PhaseName(const ::testing::TestParamInfo<Phase>& info) {
  // Indexed by the enum value, so the order must match Phase. A new phase needs a name here and an
  // entry in the Values list below.
  static const char* const kNames[] = {"BeginFrame", "FixedStep", "Update", "LateUpdate", "Render", "SceneLoaded"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Phases, SystemErrors,
                         ::testing::Values(Phase::BeginFrame, Phase::FixedStep, Phase::Update, Phase::LateUpdate,
                                           Phase::Render, Phase::SceneLoaded),
                         PhaseName);

// A builder that fails halfway is logged with the scene name, and what it had created stays. The
// three steps afterwards show that the engine keeps counting frames with the partly built scene.
TEST_F(ErrorFloods, SceneBuilderThatThrowsLeavesTheLoadedSceneRunning) {
  LogCapture capture;
  engine.SetSceneList({{"Broken Level", [](Scene&) {
                          SceneObject::Create("Built before the fault");
                          throw std::runtime_error("level file: line 3: bad row");
                        }}});
  engine.LoadSceneNow(0);
  EXPECT_EQ(capture.Count(LogLevel::Error, "building scene 'Broken Level': level file: line 3: bad row"), 1);
  EXPECT_NE(SceneObject::Find("Built before the fault"), nullptr);
  Step(3);
  EXPECT_EQ(Time::frameCount(), 3);
}

}  // namespace
