// The bot's choice of an aim on the pack's 60-block level, one frame's work in a windowed
// autoplay: its 201 previews with their scoring and the restore, against the same 201 previews
// alone (the player's own sweep chain and spline rebuild) and against a 60 Hz frame. Goal: the
// whole choice fits in a frame and allocates nothing. Reported: both times, the two ratios and
// allocations per choice.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/Playfield.hpp"
#include "game/bot/KorrinBot.hpp"
#include "game/levels/LevelFile.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin_test/alloc_counter.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const LevelDesc* SixtyBlockLevel() {
  for (const LevelDesc& l : BuiltInLevelPack().levels)
    if (l.field.blocks.size() == 60) return &l;
  return nullptr;
}

void BM_BotChoiceVsPreviewsAndFrame(benchmark::State& state) {
  const LevelDesc* level = SixtyBlockLevel();
  if (!level) {
    state.SkipWithError("the pack has no 60-block level");
    return;
  }
  korrin::ScriptedInput input;
  korrin::Engine engine;
  engine.SetInputBackend(&input);
  korrin::Random::Seed(7);
  korrin::Screen::SetSize(1080, 1920);
  engine.SetSceneList({{"level", nullptr}});
  engine.LoadSceneNow(0);
  const Playfield field = BuildPlayfield(level->field);
  KorrinBot& bot = *korrin::SceneObject::Create("Bot")->AddComponent<KorrinBot>();
  engine.RunFrames(2, 1.0 / 60);  // the blocks join the enemy manager when they start
  KorrinPlayer& player = *field.player;
  korrin::Transform& target = *field.input->target;
  const korrin::Vec2 range = field.input->targetRangeX;
  bot.ChooseAim();  // warm

  double choiceTime = 0, previewTime = 0;
  long choiceAllocs = 0;
  long choices = 0;
  for (auto _ : state) {
    const long a0 = korrin_test::AllocationCount();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(bot.ChooseAim());
    const auto t1 = Clock::now();
    choiceAllocs += korrin_test::AllocationCount() - a0;
    // The same aims through the player's preview alone.
    for (int i = 0; i < bot.candidates; ++i) {
      const float ratio = static_cast<float>(i) / static_cast<float>(bot.candidates - 1);
      const korrin::Vec3 local = target.localPosition();
      target.SetLocalPosition({GameInput::Drag::MapToRange(ratio, range), local.y, local.z});
      player.UpdateAim(target);
      player.Preview();
    }
    const auto t2 = Clock::now();
    choiceTime += Seconds(t0, t1);
    previewTime += Seconds(t1, t2);
    ++choices;
  }
  const double n = static_cast<double>(choices);
  state.counters["choice_ms"] = choiceTime / n * 1e3;
  state.counters["previews_ms"] = previewTime / n * 1e3;
  state.counters["frame_ms"] = 1e3 / 60;
  state.counters["choice_vs_previews"] = choiceTime / previewTime;
  state.counters["choice_vs_frame"] = choiceTime / n * 60;
  state.counters["allocs_per_choice"] = static_cast<double>(choiceAllocs) / n;
}
BENCHMARK(BM_BotChoiceVsPreviewsAndFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
