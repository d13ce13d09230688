// Sounds once warm: hits, deaths and the events' sounds allocate nothing.
#include <gtest/gtest.h>

#include "../turn/turn_fixture.hpp"
#include "events/TweenExt.hpp"
#include "game/audio/GameSounds.hpp"
#include "game/gameplay/Enemy.hpp"
#include "korrin_test/alloc_expect.hpp"

namespace {

class SoundAllocations : public turn_test::TurnTest {};

// The fixture adds nothing of its own; the level under it is needed so that a live GameSounds and
// a real block exist.
TEST_F(SoundAllocations, HitsAndEventSoundsAllocateNothingOnceWarm) {
  PlayfieldDesc d;
  d.blocks = {{3, 4, 5}};
  Build(d);
  Step();
  GameSounds& sounds = *korrin::FindFirstOfType<GameSounds>();
  Enemy& block = field.blocks[0]->RequireComponent<Enemy>();
  // The hit handler is called directly, with its flag true for i = 4, 9, 14 and 19.
  auto series = [&](int hits) {
    for (int i = 0; i < hits; ++i) {
      sounds.OnEnemyHit(block, {}, i % 5 == 4);
      Step(3);
    }
    TweenExt::Dispatch(*field.player, GameEvent::TurnStart);
    TweenExt::Dispatch(*field.player, GameEvent::PlayerHurt, 1.0f);
    RunFor(1.5);  // the pitch falls back
  };
  series(20);
  // The window opens after one whole series, so whatever is set up on first use falls outside it.
  korrin_test::AllocationWindow window;
  series(20);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
}

}  // namespace
