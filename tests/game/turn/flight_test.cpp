// The flight: along a copy of the preview, two speed phases, the return and the player's catch,
// and contacts with every block the path touches, once per touch, whatever the frame rate.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "korrin/core/time.hpp"
#include "korrin/physics/collider.hpp"
#include "turn_fixture.hpp"

using namespace korrin;
using turn_test::Near;

namespace {

float DistanceToPolyline(Vec3 p, const std::vector<Vec3>& line) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec3 a = line[i], ab = line[i + 1] - a;
    const float len2 = ab.SqrMagnitude();
    const float t = len2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, Vec3::Distance(p, a + ab * t));
  }
  return best;
}

class FlightTest : public turn_test::TurnTest {
 protected:
  std::vector<Vec3> PreviewPolyline() const {
    std::vector<Vec3> out;
    for (const SplinePoint& p : PreviewPoints()) out.push_back(p.position);
    return out;
  }
  SplineFollower& Follower() { return *field.bullet->follower; }
};

TEST_F(FlightTest, FollowsTheSamePointsWithAnEasedThenLinearSpeed) {
  PlayfieldDesc d;
  d.blocks = {{5, 3, 9}, {1, 6, 9}};
  d.initSpeedRange = {2, 5};
  d.initSpeedTime = 0.4f;
  d.accerateSpeedRange = {6, 8};
  d.accerateSpeedTime = 0.6f;
  Build(d);
  Aim(1.7f);
  const std::vector<Vec3> path = PreviewPolyline();
  ASSERT_GE(path.size(), 5u);
  Release();
  Spline* flight = field.bullet->flightPath();
  ASSERT_NE(flight, nullptr);
  EXPECT_NE(&flight->sceneObject(), &field.preview->sceneObject());
  ASSERT_EQ(flight->pointCount(), static_cast<int>(path.size()));
  for (int i = 0; i < flight->pointCount(); ++i) EXPECT_EQ(flight->points()[i].position, path[i]);
  EXPECT_FLOAT_EQ(Follower().followSpeed, 2) << "the first phase starts at once";

  // Speeds a whole number of frames after the launch. The second phase starts in the frame the
  // first ends and takes its first delta in the next; which frame that is depends on rounding.
  struct Sample {
    int frame;
    float low, high;
  };
  const Sample samples[] = {{10, 2 + 3 * 0.125f, 2 + 3 * 0.125f}, {30, 6 + 2 * 9 / 30.0f, 6 + 2 * 10 / 30.0f},
                            {60, 8, 8}};
  int frame = 0;
  double lastPercent = Follower().percent();
  size_t next = 0;
  while (field.bullet->flightPath() && frame < 1000) {
    Step();
    ++frame;
    if (!field.bullet->flightPath()) break;
    // Every position lies on the preview's path, and the flight only moves on.
    EXPECT_LT(DistanceToPolyline(field.bullet->transform().position(), path), 1e-3f) << "frame " << frame;
    EXPECT_GE(Follower().percent(), lastPercent);
    lastPercent = Follower().percent();
    if (next < std::size(samples) && samples[next].frame == frame) {
      EXPECT_GE(Follower().followSpeed, samples[next].low - 1e-3f) << "frame " << frame;
      EXPECT_LE(Follower().followSpeed, samples[next].high + 1e-3f) << "frame " << frame;
      ++next;
    }
  }
  EXPECT_EQ(next, std::size(samples)) << "the flight lasted " << frame << " frames";
  EXPECT_EQ(field.bullet->flightPath(), nullptr) << "it came back";
}

TEST_F(FlightTest, ReturnCatchesRestsAndAnnouncesOncePerFlight) {
  PlayfieldDesc d;
  Build(d);
  int returned = 0;
  bool restedFirst = false, catchStarted = false, pathGone = false;
  TweenExt::Add(*field.player, GameEvent::AllBulletReturned, [&] {
    ++returned;
    PlayerBullet& b = *field.bullet;
    restedFirst = b.transform().localPosition() == b.restPos->localPosition();
    catchStarted = field.player->pushBackTween.isTweening();
    pathGone = b.flightPath() == nullptr;
  });
  for (int flight = 0; flight < 2; ++flight) {
    Aim(flight == 0 ? 2.1f : -0.7f);
    const Vec3 end = field.preview->points().back().position;
    Release();
    RunFor(8);
    EXPECT_EQ(returned, flight + 1);
    EXPECT_TRUE(restedFirst);
    EXPECT_TRUE(catchStarted);
    EXPECT_TRUE(pathGone);
    EXPECT_FALSE(field.bullet->enabled());
    EXPECT_FALSE(Follower().enabled());
    EXPECT_FALSE(field.relay->sceneObject().activeSelf());
    EXPECT_NEAR(field.player->transform().position().x, end.x, 1e-3f) << "the player stands where it came back";
    EXPECT_EQ(SceneObject::Find("Flight Path"), nullptr);
    TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  }
}

// The return leg may pass closer to the player's old place than the path's start does; the rest
// pose sits on the start, so the projection of a launch is always the start.
TEST_F(FlightTest, EveryLaunchStartsAtTheStartOfItsPath) {
  PlayfieldDesc d;
  d.blocks = {{2, 2, 90}, {5, 3, 90}, {1, 5, 90}};
  d.playerHealth = 100;
  Build(d);
  for (float aimX : {0.0f, 1.3f, -2.2f, 0.4f, 2.6f, -0.9f}) {
    Aim(aimX);
    Release();
    ASSERT_NE(field.bullet->flightPath(), nullptr);
    EXPECT_EQ(Follower().percent(), 0) << aimX;
    for (int i = 0; i < 600 && !field.input->enabled(); ++i) Step();
    ASSERT_TRUE(field.input->enabled());
  }
}

TEST_F(FlightTest, AFlightShorterThanTheFirstPhaseEndsInItAndTheNextStartsAfresh) {
  PlayfieldDesc d;
  d.initSpeedRange = {3, 30};
  d.initSpeedTime = 5;
  Build(d);
  for (int flight = 0; flight < 2; ++flight) {
    Aim(0);
    Release();
    EXPECT_FLOAT_EQ(Follower().followSpeed, 3);
    RunFor(4.5);
    EXPECT_EQ(field.bullet->flightPath(), nullptr) << "returned within the first phase";
    EXPECT_TRUE(field.bullet->speedTween.isTweening()) << "the speed tween runs out on its own";
    TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  }
}

TEST_F(FlightTest, PreviewChangesDuringAFlightLeaveItAlone) {
  PlayfieldDesc d;
  Build(d);
  Aim(1);
  const std::vector<Vec3> path = PreviewPolyline();
  Release();
  Step(3);
  field.preview->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({5, 0, 5})});
  field.preview->Rebuild(true);
  Step(3);
  EXPECT_LT(DistanceToPolyline(field.bullet->transform().position(), path), 1e-3f);
  ASSERT_NE(field.bullet->flightPath(), nullptr);
  EXPECT_EQ(field.bullet->flightPath()->pointCount(), static_cast<int>(path.size()));
}

// The three catches: a little to the right, far to the left, straight ahead.
TEST_F(FlightTest, CatchSlidesAtMostOneUnitAndRocksTowardsTheBall) {
  struct Case {
    float ballX;
    float placedX;  // at once
    float rock;     // sign of the rock
  };
  const Case cases[] = {{0.3f, 0, 1}, {-5, -4, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    PlayfieldDesc d;
    Build(d);
    Step();
    SceneObject* ball = SceneObject::Create("ball");
    ball->transform().SetPosition({c.ballX, 0.4f, -0.5f});
    KorrinPlayer& p = *field.player;
    p.transform().LookAt(Vec3{1, 0, 1});
    p.CatchBullet(ball->transform());
    EXPECT_NEAR(p.transform().position().x, c.placedX, 1e-5f) << c.ballX;
    EXPECT_TRUE(Near(p.transform().forward(), Vec3::forward(), 1e-5f));
    Step(5);  // 0.1 s: rocking out
    const float yaw = Vec3::SignedAngle(Vec3::forward(), p.transform().forward(), Vec3::up());
    EXPECT_GT(yaw * c.rock, 5) << c.ballX;
    Step(18);  // past 0.4 s
    EXPECT_NEAR(p.transform().position().x, c.ballX, 1e-4f) << c.ballX;
    EXPECT_FALSE(p.pushBackTween.isTweening());
    EXPECT_TRUE(Near(p.transform().forward(), Vec3::forward(), 1e-4f)) << "rocked back";
    engine.LoadSceneNow(0);
  }
}

TEST_F(FlightTest, PushBackMovesOneUnitAgainstTheFacing) {
  PlayfieldDesc d;
  Build(d);
  Step();
  KorrinPlayer& p = *field.player;
  const Vec3 start = p.transform().position();
  p.TweenPushBack();
  RunFor(0.6);
  EXPECT_TRUE(Near(p.transform().position(), start - Vec3::forward(), 1e-4f));
}

// Touches of the ball with each block along the path, by dense sampling with an exact box
// distance: the count of times the ball's sphere starts to overlap the block.
std::map<const SceneObject*, int> TouchesAlong(const Spline& path, const std::vector<SceneObject*>& blocks,
                                               float blockSize, float radius) {
  std::map<const SceneObject*, int> touches;
  std::map<const SceneObject*, bool> inside;
  const int samples = static_cast<int>(path.length() / 0.001) + 1;
  for (int i = 0; i <= samples; ++i) {
    const Vec3 p = path.EvaluatePosition(double(i) / samples);
    for (const SceneObject* b : blocks) {
      const Vec3 c = b->transform().position();
      const float h = blockSize / 2;
      const Vec3 q{std::clamp(p.x, c.x - h, c.x + h), std::clamp(p.y, c.y - h, c.y + h), std::clamp(p.z, c.z - h, c.z + h)};
      const bool now = Vec3::Distance(p, q) <= radius;
      if (now && !inside[b]) ++touches[b];
      inside[b] = now;
    }
  }
  return touches;
}

class Hits : public turn_test::TurnTest, public ::testing::WithParamInterface<std::tuple<int, float>> {};

TEST_P(Hits, EveryBlockThePathTouchesTakesOneHitPerTouch) {
  const auto [fps, speed] = GetParam();
  const double dt = 1.0 / fps;
  PlayfieldDesc d;
  // Blocks of one point are pierced and die at their first touch; blocks of many points reflect
  // and lose one per touch.
  d.blocks = {{4, 1, 1}, {5, 2, 1}, {6, 4, 90}, {2, 6, 1}, {1, 7, 90}, {0, 3, 1}, {3, 5, 1}, {4, 5, 1}, {2, 2, 1},
              {5, 7, 90}, {0, 6, 90}};
  d.playerHealth = 100;
  d.initSpeedRange = {speed, speed};
  d.initSpeedTime = 0.1f;
  d.accerateSpeedRange = {speed, speed};
  d.accerateSpeedTime = 0.1f;
  Build(d);
  int total = 0, pierced = 0;
  for (float aimX : {1.9f, -1.2f, 0.45f}) {
    Aim(aimX, 2, dt);
    // The living blocks where they stand now, and their health.
    std::vector<SceneObject*> blocks;
    std::map<const SceneObject*, float> health;
    for (const Ref<SceneObject>& b : field.blocks) {
      SceneObject* o = b.get();
      if (!o || o->markedForDestroy() || o->RequireComponent<Enemy>().health <= 0) continue;
      blocks.push_back(o);
      health[o] = o->RequireComponent<Enemy>().health;
    }
    const std::map<const SceneObject*, int> want = TouchesAlong(*field.preview, blocks, d.blockSize, d.ballRadius);
    std::vector<Ref<Enemy>> enemies;
    for (SceneObject* o : blocks) enemies.push_back(o->GetComponent<Enemy>());
    Release(dt);
    for (int i = 0; i < 30 && field.bullet->flightPath(); ++i) RunFor(1, dt);
    ASSERT_EQ(field.bullet->flightPath(), nullptr) << "the flight returned";
    for (size_t i = 0; i < blocks.size(); ++i) {
      const auto it = want.find(blocks[i]);
      const int touches = it == want.end() ? 0 : it->second;
      Enemy* e = enemies[i].get();
      const float before = health[blocks[i]];
      const float after = e ? e->health : 0;  // a dead block is gone 1.5 s after its death
      if (before == 1) {
        EXPECT_EQ(after <= 0, touches > 0) << "pierced block, " << touches << " touches, aiming at " << aimX;
        pierced += touches > 0;
      } else {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(before - after, static_cast<float>(touches)) << "block of " << before << " aiming at " << aimX;
      }
      total += touches;
    }
    RunFor(1.5, dt);  // the enemy phase, then aiming again
    ASSERT_TRUE(field.input->enabled());
  }
  EXPECT_GE(total, 6) << "the layout must make the paths touch blocks";
  EXPECT_GE(pierced, 2) << "and pierce some";
}

// A straight shot down a crowded field of one-point blocks, in long frames (a hitch of a third
// of a second each): one frame's stretch passes more colliders than one overlap query holds;
// every block of the middle column still dies.
TEST_F(FlightTest, ALongLegThroughACrowdHitsEveryBlockOnIt) {
  PlayfieldDesc d;
  d.columns = 11;
  d.rows = 14;
  for (int r = 0; r < d.rows; ++r)
    for (int c = 0; c < d.columns; ++c) d.blocks.push_back({c, r, 1});
  d.playerHealth = 100;
  d.initSpeedRange = {60, 60};
  d.accerateSpeedRange = {60, 60};
  Build(d);
  Aim(0);
  ASSERT_EQ(field.preview->pointCount(), 5) << "straight to the far wall and back";
  Release();
  for (int i = 0; i < 300 && field.bullet->flightPath(); ++i) Step(1, 1.0 / 3);
  int dead = 0, alive = 0;
  for (const Ref<SceneObject>& b : field.blocks) {
    SceneObject* o = b.get();
    const bool middle = o && std::fabs(o->transform().position().x) < 0.5f;
    const float health = o ? o->RequireComponent<Enemy>().health : 0;
    if (o && !middle) alive += health == 1;
    if (o && middle) dead += health <= 0;
  }
  EXPECT_EQ(dead, d.rows) << "every block of the middle column";
  EXPECT_EQ(alive, d.rows * (d.columns - 1)) << "and none beside it";
}

// A block right in front of the player is touched within the flight's first frame, before the
// relay has had a physics step: it is hit all the same, at every frame rate.
TEST_F(FlightTest, ABlockTouchedInTheFirstFrameIsHit) {
  for (int fps : {30, 60, 144, 240}) {
    PlayfieldDesc d;
    d.blocks = {{3, 0, 5}};
    d.initSpeedRange = {200, 200};
    d.accerateSpeedRange = {200, 200};
    d.playerHealth = 100;
    Build(d);
    const double dt = 1.0 / fps;
    Aim(0, 2, dt);
    Release(dt);
    for (int i = 0; i < 400 && field.bullet->flightPath(); ++i) Step(1, dt);
    EXPECT_EQ(field.blocks[0]->RequireComponent<Enemy>().health, 4) << fps << " fps";
    engine.LoadSceneNow(0);
  }
}

INSTANTIATE_TEST_SUITE_P(FrameRatesAndSpeeds, Hits,
                         ::testing::Combine(::testing::Values(30, 60, 144, 240), ::testing::Values(6.0f, 45.0f, 120.0f)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "fps_" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param))) + "ups";
                         });

}  // namespace
