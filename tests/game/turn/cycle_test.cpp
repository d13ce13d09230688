// Whole turns on a built level: aim, flight with real hits, the return, the enemy phase and the
// next aim; a path of the start point alone; the last block; the tank's bar; the player hurt.
#include <cmath>
#include <vector>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "korrin/core/time.hpp"
#include "korrin/ui/label.hpp"
#include "turn_fixture.hpp"

using namespace korrin;
using turn_test::Near;

namespace {

// One event as it was heard, with the game time at which its handler ran.
struct Heard {
  GameEvent event;
  double time;
};

class CycleTest : public turn_test::TurnTest {
 protected:
  std::vector<Heard> heard;
  // Call it after Build, which creates the player the handlers are attached to. Events outside
  // this list, LevelStart among them, are not recorded.
  void Listen() {
    for (GameEvent e : {GameEvent::TurnStart, GameEvent::AllBulletReturned, GameEvent::TurnEnd, GameEvent::LevelComplete,
                        GameEvent::PlayerHurt, GameEvent::LevelFail}) {
      TweenExt::Add(*field.player, e, [this, e] { heard.push_back({e, Time::timeAsDouble()}); });
    }
  }
  int Count(GameEvent e) const {
    int n = 0;
    for (const Heard& h : heard) n += h.event == e;
    return n;
  }
  // Time of the first such event, or -1 if there was none. Check Count before subtracting two of
  // these: two missing events would give a difference of 0.
  double TimeOf(GameEvent e) const {
    for (const Heard& h : heard)
      if (h.event == e) return h.time;
    return -1;
  }
  // Only for blocks that still exist; the handle of a removed block gives null.
  Enemy& EnemyOf(size_t i) { return field.blocks[i]->RequireComponent<Enemy>(); }
};

// Column 3 lies straight ahead of the player at x 0. A block placed in row 4 starts at z 5, so one
// step brings it to z 4, and one from row 6 to z 6.
TEST_F(CycleTest, ATurnHitsReturnsStepsTheBlocksAndAimsAgainOneSecondLater) {
  PlayfieldDesc d;
  d.blocks = {{3, 4, 5}, {3, 6, 5}};
  Build(d);
  Listen();
  Aim(0);
  Release();
  for (int i = 0; i < 400 && Count(GameEvent::TurnEnd) == 0; ++i) Step();
  EXPECT_EQ(Count(GameEvent::TurnStart), 1);
  EXPECT_EQ(Count(GameEvent::AllBulletReturned), 1);
  ASSERT_EQ(Count(GameEvent::TurnEnd), 1);
  // Events can only fall on a frame, hence the tolerance of one frame around the second.
  EXPECT_NEAR(TimeOf(GameEvent::TurnEnd) - TimeOf(GameEvent::AllBulletReturned), 1.0, kFrame);
  // Straight ahead: the near block reflects the ball back, one hit; the far one is not reached.
  EXPECT_EQ(EnemyOf(0).health, 4);
  EXPECT_EQ(EnemyOf(1).health, 5);
  // Both stepped one row towards the player.
  EXPECT_NEAR(field.blocks[0]->transform().position().z, 4, 1e-3f);
  EXPECT_NEAR(field.blocks[1]->transform().position().z, 6, 1e-3f);
  EXPECT_EQ(field.blocks[0]->GetComponentInChildren<Label>()->text(), "4");
  EXPECT_TRUE(field.input->enabled());
  // The next aim sees the block where it stands now.
  Aim(0);
  // Point 0 is the start, so point 1 is the first contact: the block's near face, half a block in
  // front of its centre at z 4.
  EXPECT_TRUE(Near(field.preview->points()[1].position, {0, d.blockSize / 2, 4 - d.blockSize / 2}));
}

TEST_F(CycleTest, APathOfTheStartAloneStillReturns) {
  PlayfieldDesc d;
  Build(d);
  Listen();
  // Has to be set before Aim, which builds the path. So short a cast reaches nothing, and the path
  // keeps its start point alone. The launch must still report the return, or the turn would never
  // go on.
  field.sphereCast->maxDistance = 0.05f;
  Aim(0.5f);
  ASSERT_EQ(field.preview->pointCount(), 1);
  Release();
  Step(3);
  EXPECT_EQ(Count(GameEvent::AllBulletReturned), 1);
  EXPECT_EQ(field.bullet->flightPath(), nullptr);
  EXPECT_TRUE(Near(field.bullet->transform().localPosition(), field.bullet->restPos->localPosition()));
}

TEST_F(CycleTest, KillingTheLastBlockCompletesTheLevelWithoutATurnEnd) {
  PlayfieldDesc d;
  d.blocks = {{3, 3, 1}};
  Build(d);
  Listen();
  TweenExt::Dispatch(*field.player, GameEvent::LevelStart);
  Aim(0);
  Release();
  // Long enough for the flight, for a TurnEnd one second after the return if one were wrongly
  // sent, and for the removal of the dead block.
  RunFor(4);
  EXPECT_EQ(Count(GameEvent::LevelComplete), 1);
  EXPECT_EQ(Count(GameEvent::TurnEnd), 0);
  EXPECT_TRUE(SceneObject::RequireFind("Confetti").activeSelf());
  EXPECT_FALSE(field.input->enabled());
  EXPECT_EQ(field.blocks[0].get(), nullptr) << "removed 1.5 s after its death";
}

TEST_F(CycleTest, TheTanksBarCountsTheHitOneFrameAfterTheContact) {
  PlayfieldDesc d;
  d.tank = PlayfieldBlock{3, 4, 10};
  Build(d);
  Aim(0);
  Release();
  Label& label = *SceneObject::RequireFind("Tank Health").GetComponent<TankHealthBar>()->mainLabel;
  EXPECT_EQ(label.text(), "10/10");
  Enemy& tank = field.tank->RequireComponent<Enemy>();
  int frame = 0;
  while (tank.health == 10 && frame++ < 200) Step();
  // The loop above also ends after 200 frames without a hit; this tells the two endings apart.
  ASSERT_EQ(tank.health, 9) << "the ball reached the tank";
  // The bar takes up the new health in the frame after the hit, so the label is read only after
  // one more step.
  Step();
  EXPECT_EQ(label.text(), "9/10");
}

TEST_F(CycleTest, AFrontRowAttackHurtsThePlayerAndShowsMinusOne) {
  PlayfieldDesc d;
  d.blocks = {{0, 0, 5, 2}};  // in front of the player's row, out of the straight path
  d.playerHealth = 3;
  Build(d);
  Listen();
  Aim(0);
  Release();
  Transform& figures = SceneObject::RequireFind("Figures").transform();
  for (int i = 0; i < 400 && Count(GameEvent::PlayerHurt) == 0; ++i) Step();
  ASSERT_EQ(Count(GameEvent::PlayerHurt), 1);
  int shown = 0;
  // Figures of other hits may hang under the same parent, so only labels reading "-1" are counted.
  for (Transform* c : figures.children())
    if (Label* l = c->sceneObject().GetComponentInChildren<Label>(); l && l->text() == "-1") ++shown;
  EXPECT_GE(shown, 1) << "the player's -1";
  Step();
  EXPECT_EQ(SceneObject::RequireFind("Player Health").GetComponent<PlayerHealthBar>()->mainLabel->text(), "1/3");
}

}  // namespace
