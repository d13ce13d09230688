#pragma once
// Whole turns on a level made by the playfield builder: a scripted drag aims, the release
// launches, the real flight runs to the return, the enemy phase follows. Events are
// recorded with their times and payloads.
#include <gtest/gtest.h>

#include <vector>

#include "enemy_fixture.hpp"
#include "game/Playfield.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "input/Drag.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/screen.hpp"

namespace enemies_test {

// A field of `count` blocks on random cells of rows `firstRow` and beyond, health 1 to
// `maxHealth`, drawn from the global random source.
inline PlayfieldDesc RandomField(int count, int firstRow, int maxHealth, float playerHealth) {
  PlayfieldDesc d;
  d.columns = 7;
  d.rows = firstRow + (count + d.columns - 1) / d.columns + 2;
  d.playerHealth = playerHealth;
  std::vector<int> cells;
  for (int r = firstRow; r < d.rows - 1; ++r)
    for (int c = 0; c < d.columns; ++c) cells.push_back(r * d.columns + c);
  for (int i = 0; i < count; ++i) {
    const int pick = korrin::Random::Range(i, static_cast<int>(cells.size()));
    std::swap(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(pick)]);
    const int cell = cells[static_cast<size_t>(i)];
    d.blocks.push_back({cell % d.columns, cell / d.columns, static_cast<float>(korrin::Random::Range(1, maxHealth + 1)),
                        1});
  }
  return d;
}

// Drives turns of a level headless.
struct LevelDriver {
  korrin::Engine& engine;
  korrin::ScriptedInput& input;
  double dt;
  Playfield field;
  std::vector<EventEntry> events;
  int turns = 0;

  static constexpr float kCentreX = 540, kCentreY = 900;

  void Build(const PlayfieldDesc& desc) {
    korrin::Screen::SetSize(1080, 1920);
    field = BuildPlayfield(desc);
    events.reserve(4096);
    SceneObject::Create("Event Log")->AddComponentWith<EventLog>([&](EventLog& l) { l.out = &events; });
    engine.Step(dt);
    korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelStart));
  }

  bool Ended() const {
    for (const auto& e : events)
      if (e.event == GameEvent::LevelComplete || e.event == GameEvent::LevelFail) return true;
    return false;
  }
  int Count(GameEvent ev) const {
    int n = 0;
    for (const auto& e : events) n += e.event == ev;
    return n;
  }

  // Aims at `aimX` (a share of the aim range, -1 to 1), releases, and runs until the turn ends
  // (TurnEnd, or the level's end), at most `limit` seconds.
  void PlayTurn(float aimX, double limit = 30) {
    const int turnEnds = Count(GameEvent::TurnEnd);
    GameInput::Drag::ResetRatio();
    input.SetPointer({kCentreX, kCentreY}, true);
    engine.Step(dt);
    const float ratio = 0.5f + 0.5f * aimX;
    const float px = kCentreX + (ratio - 0.5f) * korrin::Screen::width() / GameInput::Drag::instance()->moveFactor;
    input.SetPointer({px, kCentreY}, true);
    engine.Step(dt);
    engine.Step(dt);
    input.SetPointer({px, kCentreY}, false);
    engine.Step(dt);
    ++turns;
    for (double t = 0; t < limit && Count(GameEvent::TurnEnd) == turnEnds && !Ended(); t += dt) engine.Step(dt);
  }

  // Turns with aims from the global random source until the level ends or `maxTurns`.
  void Play(int maxTurns) {
    while (!Ended() && turns < maxTurns) PlayTurn(korrin::Random::Range(-0.9f, 0.9f));
  }
};

}  // namespace enemies_test
