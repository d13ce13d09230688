// Whole turns of a level simulated headless with rendering off, against real time: the drag
// aims, the release launches, the projectile flies its path through the blocks (hits, deaths,
// figures, effects), returns, and the enemy phase steps and attacks until TurnEnd. A turn lasts
// a few seconds of game time; the benchmark reports how many seconds of game it simulates per
// second of real time (`x_real_time`, goal at least 500) at 1/60 s frames, next to the real-time
// limit itself (1.0), and the heap allocations per turn (deaths copy their effects, and every
// switch of a block's collider rebuilds its physics objects).
//
// Each level is 42 blocks on a 7 x 12 field; a new level is built (outside the timing) when one
// ends or has played eight turns, so every timed turn is a turn of play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "events/GameEvent.hpp"
#include "game/Playfield.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/alloc_counter.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kGoal = 500.0;

PlayfieldDesc Field(uint64_t seed) {
  korrin::Random::Seed(seed);
  PlayfieldDesc d;
  d.columns = 7;
  d.rows = 12;
  d.playerHealth = 1e6f;
  for (int r = 4; r < 10; ++r)
    for (int c = 0; c < d.columns; ++c)
      d.blocks.push_back({c, r, static_cast<float>(korrin::Random::Range(1, 4)), 1});
  return d;
}

// One level in its own engine; counts its turns and game events.
struct Level {
  korrin::ScriptedInput input;
  std::unique_ptr<korrin::Engine> engine;
  int turns = 0;
  int turnEnds = 0;
  bool over = false;

  explicit Level(uint64_t seed) {
    engine = std::make_unique<korrin::Engine>();
    engine->SetInputBackend(&input);
    korrin::Screen::SetSize(1080, 1920);
    BuildPlayfield(Field(seed));
    korrin::SceneObject* listener = korrin::SceneObject::Create("Turn Listener");
    auto* self = this;
    korrin::Tweens::addListener(*listener, static_cast<int>(GameEvent::TurnEnd), [self](const korrin::TweenEvent&) { ++self->turnEnds; });
    for (GameEvent e : {GameEvent::LevelComplete, GameEvent::LevelFail})
      korrin::Tweens::addListener(*listener, static_cast<int>(e), [self](const korrin::TweenEvent&) { self->over = true; });
    engine->Step(kFrame);
    korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelStart));
  }

  // Plays one turn; returns the game seconds it took. A touch lifts the finger after the release;
  // a mouse stays over the window.
  double Turn(float aim, bool touch) {
    const double start = engine->clock().time;
    const int ends = turnEnds;
    GameInput::Drag::ResetRatio();
    input.SetPointer({540, 900}, true);
    engine->Step(kFrame);
    const float px = 540 + 0.5f * aim * korrin::Screen::width() / GameInput::Drag::instance()->moveFactor;
    input.SetPointer({px, 900}, true);
    engine->Step(kFrame);
    engine->Step(kFrame);
    input.SetPointer({px, 900}, false);
    engine->Step(kFrame);
    if (touch) input.RemovePointer();
    for (int f = 0; f < 60 * 60 && turnEnds == ends && !over; ++f) engine->Step(kFrame);
    ++turns;
    return engine->clock().time - start;
  }
};

void BM_WholeTurn(benchmark::State& state) {
  korrin::log::SetMinLevel(korrin::LogLevel::Error);
  uint64_t seed = 1;
  auto level = std::make_unique<Level>(seed);
  korrin::Random::Seed(99);
  double gameSeconds = 0, realSeconds = 0;
  long allocations = 0;
  int64_t turns = 0;
  for (auto _ : state) {
    if (level->over || level->turns >= 8) {
      state.PauseTiming();
      level.reset();
      level = std::make_unique<Level>(++seed);
      state.ResumeTiming();
    }
    const float aim = korrin::Random::Range(-0.9f, 0.9f);
    const long before = korrin_test::AllocationCount();
    const auto t0 = std::chrono::steady_clock::now();
    gameSeconds += level->Turn(aim, state.range(0) == 1);
    realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    allocations += korrin_test::AllocationCount() - before;
    ++turns;
  }
  level.reset();
  korrin::Screen::Reset();
  const double factor = realSeconds > 0 ? gameSeconds / realSeconds : 0;
  state.counters["x_real_time"] = factor;
  state.counters["real_time_limit"] = 1.0;
  state.counters["goal_x"] = kGoal;
  state.counters["of_goal"] = factor / kGoal;
  state.counters["game_s_per_turn"] = turns ? gameSeconds / static_cast<double>(turns) : 0;
  state.counters["allocs_per_turn"] = turns ? static_cast<double>(allocations) / static_cast<double>(turns) : 0;
}
// touch: the pointer leaves after each release; mouse: it stays, and the interface's event
// system looks for what is under it every frame.
BENCHMARK(BM_WholeTurn)->ArgName("touch")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(160);

}  // namespace

BENCHMARK_MAIN();
