// The bot's part of a turn allocates nothing once warm: choosing among its aims, and the frames
// from the aim being ready to the release (press, drag, launch).
#include <gtest/gtest.h>

#include "../turn/turn_fixture.hpp"
#include "game/bot/KorrinBot.hpp"
#include "input/CheckFirstInput.hpp"
#include "korrin_test/alloc_expect.hpp"

namespace {

using BotAllocations = turn_test::TurnTest;

TEST_F(BotAllocations, ChoosingAndAimingAllocateNothingOnceWarm) {
  PlayfieldDesc d;
  // Strong blocks far from the player: no block dies or reaches the player in these turns.
  d.rows = 12;
  d.blocks = {{1, 7, 200}, {3, 8, 200}, {5, 9, 200}, {2, 10, 200}, {4, 11, 200}, {6, 8, 200}, {0, 9, 200}};
  d.obstacles = {{3, 6}};
  d.playerHealth = 100;
  Build(d);
  korrin::SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
  korrin::Ref<KorrinBot> bot = korrin::SceneObject::Create("Bot")->AddComponentWith<KorrinBot>([this](KorrinBot& b) {
    b.input = &input;
  });
  // Frames until the aim input is back and the projectile at rest.
  auto untilAimReady = [&] {
    for (int i = 0; i < 20000 && (!field.input->enabled() || field.bullet->flightPath()); ++i) Step();
    ASSERT_TRUE(field.input->enabled());
  };
  auto untilShot = [&] {
    const int until = bot->shots() + 1;
    for (int i = 0; i < 20000 && bot->shots() < until; ++i) Step();
    ASSERT_EQ(bot->shots(), until);
  };
  for (int turn = 0; turn < 2; ++turn) {
    untilShot();
    untilAimReady();
  }
  {
    korrin_test::AllocationWindow window;
    for (int i = 0; i < 3; ++i) bot->ChooseAim();
    bot->ScoreAim(0.7f);
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "choosing";
  }
  for (int turn = 0; turn < 2; ++turn) {
    untilAimReady();
    korrin_test::AllocationWindow window;
    untilShot();
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "from the aim ready to the release, turn " << turn;
  }
  EXPECT_EQ(bot->outcome(), KorrinBot::Outcome::Playing);
}

}  // namespace
