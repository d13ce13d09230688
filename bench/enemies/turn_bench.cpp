// Whole turns of a level simulated headless with rendering off, against real time: the drag
// aims, the release launches, the projectile flies its path through the blocks (hits, deaths,
// figures, effects), returns, and the enemy phase steps and attacks until TurnEnd. A turn lasts
// a few seconds of game time; the benchmarks report how many seconds of game they simulate per
// second of real time (`x_real_time`) at 1/60 s frames, next to the goal, and the heap
// allocations per turn and per frame, ours and other libraries' (Bullet's) apart. Allocations
// include each new level's first turns, in which the effect and figure pools grow to the most
// deaths seen at once and Bullet makes the proxies of thrown blocks; `ours_allocs_per_frame_warm`
// counts only the turns after a level's first that made no new pool copy, next to its limit 0.
//
// BM_WholeTurn: levels of 42 blocks on a 7 x 12 field; a new level is built (outside the timing)
// when one ends or has played eight turns, so every timed turn is a turn of play (goal 500x).
// BM_Level60: the built-in pack's 60-block level played from its first turn to its end, won or
// lost, then again (goal 1000x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "events/GameEvent.hpp"
#include "game/Playfield.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/levels/LevelFile.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/alloc_counter.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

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

// The built-in pack's level of 60 blocks, as the game plays it; null when the pack has none.
const PlayfieldDesc* Pack60() {
  for (const LevelDesc& l : BuiltInLevelPack().levels)
    if (l.field.blocks.size() == 60) return &l.field;
  return nullptr;
}

// One level in its own engine; counts its turns and game events.
struct Level {
  korrin::ScriptedInput input;
  std::unique_ptr<korrin::Engine> engine;
  int turns = 0;
  int turnEnds = 0;
  int64_t frames = 0;
  bool over = false;

  explicit Level(const PlayfieldDesc& desc) {
    engine = std::make_unique<korrin::Engine>();
    engine->SetInputBackend(&input);
    korrin::Screen::SetSize(1080, 1920);
    BuildPlayfield(desc);
    korrin::SceneObject* listener = korrin::SceneObject::Create("Turn Listener");
    auto* self = this;
    korrin::Tweens::addListener(*listener, static_cast<int>(GameEvent::TurnEnd), [self](const korrin::TweenEvent&) { ++self->turnEnds; });
    for (GameEvent e : {GameEvent::LevelComplete, GameEvent::LevelFail})
      korrin::Tweens::addListener(*listener, static_cast<int>(e), [self](const korrin::TweenEvent&) { self->over = true; });
    engine->Step(kFrame);
    korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelStart));
    pools.reserve(64);
  }

  // Copies the level's object pools hold (they only grow); not counted as the turns' allocations.
  int PoolCopies() {
    pools.clear();
    engine->FindAllOfType(pools, true);
    int n = 0;
    for (const korrin::ObjectPool* p : pools) n += p->totalCount();
    return n;
  }
  std::vector<korrin::ObjectPool*> pools;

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
    int f = 0;
    for (; f < 60 * 60 && turnEnds == ends && !over; ++f) engine->Step(kFrame);
    frames += 4 + f;
    ++turns;
    return engine->clock().time - start;
  }
};

struct TurnTotals {
  double gameSeconds = 0, realSeconds = 0;
  int64_t turns = 0, frames = 0;
  korrin_test::AllocationCounts allocs;
  // Turns after a level's first that made no new pool copy: the pools are warm.
  int64_t warmTurns = 0, warmFrames = 0;
  long warmOurs = 0;

  void Report(benchmark::State& state, double goal) const {
    const double factor = realSeconds > 0 ? gameSeconds / realSeconds : 0;
    const double t = turns ? static_cast<double>(turns) : 1, f = frames ? static_cast<double>(frames) : 1;
    state.counters["x_real_time"] = factor;
    state.counters["real_time_limit"] = 1.0;
    state.counters["goal_x"] = goal;
    state.counters["of_goal"] = factor / goal;
    state.counters["game_s_per_turn"] = gameSeconds / t;
    state.counters["frames_per_turn"] = static_cast<double>(frames) / t;
    state.counters["allocs_per_turn"] = static_cast<double>(allocs.total()) / t;
    state.counters["ours_allocs_per_turn"] = static_cast<double>(allocs.ours) / t;
    state.counters["ours_allocs_per_frame"] = static_cast<double>(allocs.ours) / f;
    state.counters["other_allocs_per_frame"] = static_cast<double>(allocs.other) / f;
    state.counters["warm_turns"] = static_cast<double>(warmTurns) / t;
    state.counters["ours_allocs_per_frame_warm"] =
        static_cast<double>(warmOurs) / static_cast<double>(warmFrames ? warmFrames : 1);
    state.counters["ours_allocs_limit"] = 0;
  }
};

// Plays `state`'s iterations as turns of levels from `field(seed)`, a new level (outside the
// timing) when one is over or has played `maxTurns`.
template <class Field>
void PlayTurns(benchmark::State& state, Field field, int maxTurns, bool touch, double goal) {
  korrin::log::SetMinLevel(korrin::LogLevel::Error);
  uint64_t seed = 1;
  auto level = std::make_unique<Level>(field(seed));
  korrin::Random::Seed(99);
  TurnTotals sum;
  for (auto _ : state) {
    if (level->over || level->turns >= maxTurns) {
      state.PauseTiming();
      level.reset();
      level = std::make_unique<Level>(field(++seed));
      state.ResumeTiming();
    }
    const float aim = korrin::Random::Range(-0.9f, 0.9f);
    const int64_t frames = level->frames;
    const bool firstTurn = level->turns == 0;
    const int copies = level->PoolCopies();
    const korrin_test::AllocationCounts before = korrin_test::Allocations();
    const auto t0 = std::chrono::steady_clock::now();
    sum.gameSeconds += level->Turn(aim, touch);
    sum.realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const korrin_test::AllocationCounts d = korrin_test::Allocations() - before;
    sum.allocs = {sum.allocs.ours + d.ours, sum.allocs.driver + d.driver, sum.allocs.other + d.other};
    sum.frames += level->frames - frames;
    ++sum.turns;
    if (!firstTurn && level->PoolCopies() == copies) {
      ++sum.warmTurns;
      sum.warmFrames += level->frames - frames;
      sum.warmOurs += d.ours;
    }
  }
  level.reset();
  korrin::Screen::Reset();
  sum.Report(state, goal);
}

void BM_WholeTurn(benchmark::State& state) { PlayTurns(state, Field, 8, state.range(0) == 1, 500.0); }

// The pack's 60-block level headless with rendering off and a touch pointer, played to its end
// (won or lost) again and again.
void BM_Level60(benchmark::State& state) {
  const PlayfieldDesc* level = Pack60();
  if (!level) {
    state.SkipWithError("the built-in level pack has no level of 60 blocks");
    return;
  }
  PlayTurns(state, [level](uint64_t seed) {
    korrin::Random::Seed(seed);
    return *level;
  }, 1000, true, 1000.0);
}

// touch: the pointer leaves after each release; mouse: it stays, and the interface's event
// system looks for what is under it every frame.
BENCHMARK(BM_WholeTurn)->ArgName("touch")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(160);
BENCHMARK(BM_Level60)->Unit(benchmark::kMillisecond)->Iterations(160);

}  // namespace

BENCHMARK_MAIN();
