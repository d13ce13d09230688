// Follow tweens over the follow properties, and the smoothing steps on their own.
#include <cmath>
#include <limits>

#include "korrin/core/log.hpp"
#include "korrin/tween/smooth.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::ExpectVec;
using korrin_test::TweenTest;

// Runs follow tweens on real transforms and then calls the TweenSmooth steps directly. A follow
// test starts a tween from follower to target, advances time with Frames at 1/64 s a step, and
// reads the follower back; the follow stays alive until it is cancelled or can no longer run. The
// direct tests carry position and velocity from one call to the next themselves. The colour
// channel is shared by all tweens, so the test that installs one has to remove it again.
class TweenFollow : public TweenTest {};

TEST_F(TweenFollow, EveryKindConverges) {
  struct Case {
    const char* name;
    TweenDescr (*start)(Transform&, Transform&);
  };
  // Lambdas without captures convert to the plain function pointer in Case, so each entry can fix
  // its own arguments.
  const Case cases[] = {
      {"damp", [](Transform& f, Transform& t) { return Tweens::followDamp(f, t, FollowProperty::Position, 0.2f); }},
      {"linear", [](Transform& f, Transform& t) { return Tweens::followLinear(f, t, FollowProperty::Position, 4.0f); }},
      {"spring", [](Transform& f, Transform& t) { return Tweens::followSpring(f, t, FollowProperty::Position, 0.2f); }},
      {"bounce", [](Transform& f, Transform& t) { return Tweens::followBounceOut(f, t, FollowProperty::Position, 0.2f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& follower = Tf("follower");
    Transform& target = Tf("target");
    target.SetPosition({3, 0, 4});
    TweenDescr d = c.start(follower, target);
    // The largest float stands for a follow with no end of its own.
    EXPECT_EQ(d.duration(), std::numeric_limits<float>::max());
    // Four seconds. The linear kind needs 5 / 4 = 1.25 s for this distance and about 1.41 s for
    // the second one.
    Frames(64 * 4);
    ExpectVec(follower.position(), {3, 0, 4}, 0.01f);
    EXPECT_TRUE(d.alive());  // follows until cancelled
    target.SetPosition({-1, 0, 0});  // a moving target is followed again
    Frames(64 * 4);
    ExpectVec(follower.position(), {-1, 0, 0}, 0.01f);
    // The follower's object owns the tween, so cancelling by that object ends it.
    Tweens::cancel(follower.sceneObject());
  }
}

TEST_F(TweenFollow, DampNeverOvershootsBounceNeverPasses) {
  Transform& damped = Tf("damped");
  Transform& bounced = Tf("bounced");
  Transform& target = Tf("target");
  target.SetPosition({5, 0, 0});
  Tweens::followDamp(damped, target, FollowProperty::PositionX, 0.3f);
  Tweens::followBounceOut(bounced, target, FollowProperty::PositionX, 0.1f, -1, 0.5f, 2.0f, 0.8f);
  float maxDamped = 0, maxBounced = 0;
  int turns = 0;
  float lastV = 0, lastX = 0;
  for (int i = 0; i < 64 * 3; ++i) {
    Frames(1);
    maxDamped = std::max(maxDamped, damped.position().x);
    maxBounced = std::max(maxBounced, bounced.position().x);
    // A distance per frame, not per second; only its sign and a small threshold matter below.
    const float v = bounced.position().x - lastX;
    // Counts a turn when one frame moves clearly forward and the next clearly back. Movement
    // within 1e-4 counts as rest, so jitter at the target adds no turns.
    if (lastV > 1e-4f && v < -1e-4f) ++turns;  // turned back
    lastV = v;
    lastX = bounced.position().x;
  }
  EXPECT_LE(maxDamped, 5.0f);
  // No tolerance: one rounding step past the target fails, and hexfloat makes such a last-bit
  // excess visible.
  EXPECT_LE(maxBounced, 5.0f) << std::hexfloat << maxBounced;
  EXPECT_GE(turns, 2);  // it bounced off the target more than once
  EXPECT_NEAR(bounced.position().x, 5.0f, 0.05f);
}

TEST_F(TweenFollow, SingleAxisLocalAndScale) {
  Transform& parent = Tf("parent");
  parent.SetPosition({0, 10, 0});
  Transform& f = SceneObject::CreateChild(parent, "f")->transform();
  Transform& t = Tf("t");
  t.SetPosition({2, 3, 4});
  t.SetLocalScale({2, 2, 2});
  // Three follows share one follower without conflict because each writes a different part of it.
  // World y has to reach 3 although the parent stands at 10.
  Tweens::followDamp(f, t, FollowProperty::PositionY, 0.05f);
  Tweens::followLinear(f, t, FollowProperty::LocalX, 10.0f);
  Tweens::followDamp(f, t, FollowProperty::Scale, 0.05f);
  Frames(64);
  ExpectVec(f.position(), {2, 3, 0}, 0.01f);  // world y, local x (= world x here), z untouched
  ExpectVec(f.localScale(), {2, 2, 2}, 0.01f);
}

TEST_F(TweenFollow, LinearMovesAtItsSpeed) {
  Transform& f = Tf("f");
  Transform& t = Tf("t");
  // Ten units away, so the target is not reached in the time tested and the full speed applies
  // throughout.
  t.SetPosition({10, 0, 0});
  Tweens::followLinear(f, t, FollowProperty::Position, 2.0f);
  Frames(32);  // half a second at 2 units per second
  EXPECT_NEAR(f.position().x, 1.0f, 1e-5);
}

TEST_F(TweenFollow, EndsWhenEitherObjectGoes) {
  Transform& f = Tf("f");
  SceneObject* t = Obj("t");
  TweenDescr d = Tweens::followSpring(f, t->transform(), FollowProperty::Position, 0.2f);
  Frames(2);
  // Only the target goes; the follow is found dead after the next update.
  DestroyNow(t);
  Frames(1);
  EXPECT_FALSE(d.alive());
}

TEST_F(TweenFollow, ColourFollowWithoutChannelIsCancelledWithError) {
  LogCapture capture;
  // Depends on no colour channel being installed. The result is checked after a frame has run.
  TweenDescr d = Tweens::followDamp(Tf("f"), Tf("t"), FollowProperty::Color, 0.2f);
  Frames(1);
  EXPECT_FALSE(d.alive());
  EXPECT_EQ(capture.Count(LogLevel::Error, "colour follow on 'f'"), 1);
}

// A colour follow reads and writes through the installed channel.
TEST_F(TweenFollow, ColourFollowThroughChannel) {
  struct Tint : Component {
    Tint() : Component(Ticks::No) {}
    Color color = Color::black();
  };
  // Static, so it outlives the period in which its pointer is installed. Both functions use
  // GetComponent without a null check, so follower and target must have a Tint before the first
  // update.
  static const TweenChannel channel{
      "tint", true, nullptr,
      [](Object& o) { return static_cast<SceneObject&>(o).GetComponent<Tint>()->color; },
      [](Object& o, const Vec3&, const Color& c) { static_cast<SceneObject&>(o).GetComponent<Tint>()->color = c; }};
  Tweens::setColorChannel(&channel);
  Transform& f = Tf("f");
  Transform& t = Tf("t");
  f.sceneObject().AddComponent<Tint>();
  t.sceneObject().AddComponent<Tint>()->color = Color{1, 0.5f, 0, 0.25f};
  Tweens::followDamp(f, t, FollowProperty::Color, 0.05f);
  Frames(64);
  const Color c = f.sceneObject().GetComponent<Tint>()->color;
  EXPECT_NEAR(c.r, 1.0f, 1e-3);
  EXPECT_NEAR(c.g, 0.5f, 1e-3);
  EXPECT_NEAR(c.a, 0.25f, 1e-3);
  // Later tests, among them the one that expects an error without a channel, must not find this
  // one.
  Tweens::setColorChannel(nullptr);
}

// Uses the engine fixture because a delta of -1 takes the time step from the current frame.
class TweenSmoothing : public TweenTest {};

TEST_F(TweenSmoothing, StepsConvergeAndKeepVelocity) {
  float x = 0, v = 0;
  // v is updated through the reference and must be handed back on the next call, while the new
  // position is the return value.
  for (int i = 0; i < 200; ++i) x = TweenSmooth::damp(x, 1, v, 0.1f, -1, 1.0f / 60);
  EXPECT_NEAR(x, 1, 1e-3);
  EXPECT_NEAR(v, 0, 1e-2);

  // Position and velocity are reset together; leftover velocity would distort the spring's peak.
  x = 0;
  v = 0;
  float peak = 0;
  for (int i = 0; i < 600; ++i) {
    x = TweenSmooth::spring(x, 1, v, 0.2f, -1, 1.0f / 60);
    peak = std::max(peak, x);
  }
  EXPECT_NEAR(x, 1, 1e-3);
  EXPECT_GT(peak, 1.0f);  // the default spring overshoots a little
  EXPECT_LT(peak, 1.3f);

  Vec3 p{}, pv{};
  for (int i = 0; i < 600; ++i) p = TweenSmooth::bounceOut(p, {0, 2, 0}, pv, 0.2f, -1, 1.0f / 60);
  ExpectVec(p, {0, 2, 0}, 1e-2f);
  // The step is speed times time, 3 * 0.5 = 1.5. In the next line the target is only 1 away, so
  // the step stops exactly on it.
  EXPECT_EQ(TweenSmooth::linear(0.0f, 10.0f, 3.0f, 0.5f), 1.5f);
  ExpectVec(TweenSmooth::linear(Vec3{}, Vec3{0, 0, 1}, 3.0f, 0.5f), {0, 0, 1}, 0);
}

TEST_F(TweenSmoothing, MinusOneMeansNoLimitAndThisFramesDelta) {
  Frames(1, 0.05);  // this frame's delta is 0.05 s
  float a = 0, av = 0, b = 0, bv = 0;
  a = TweenSmooth::damp(a, 10, av, 0.2f, -1, -1);
  b = TweenSmooth::damp(b, 10, bv, 0.2f, -1, 0.05f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(av, bv);
  // A speed limit caps the velocity.
  float c = 0, cv = 0;
  // Ten steps of 0.05 s at no more than 2 units per second cover at most 1 unit, which gives the
  // bound on c.
  for (int i = 0; i < 10; ++i) c = TweenSmooth::spring(c, 100, cv, 0.5f, 2.0f, 0.05f);
  EXPECT_LE(std::fabs(cv), 2.0f + 1e-4f);
  EXPECT_LE(c, 1.0f + 1e-4f);
  // No time passing changes nothing.
  float d = 3, dv = 1;
  EXPECT_EQ(TweenSmooth::spring(d, 10, dv, 0.5f, -1, 0.0f), 3.0f);
  EXPECT_EQ(dv, 1.0f);
}

// The spring is close to frame-rate independent: 30 and 240 frames per second end up together.
TEST_F(TweenSmoothing, SpringIndependentOfFrameRate) {
  float a = 0, av = 0, b = 0, bv = 0;
  // 15 steps of 1/30 s and 120 steps of 1/240 s both cover 0.5 s, so the positions belong to the
  // same moment.
  for (int i = 0; i < 15; ++i) a = TweenSmooth::spring(a, 1, av, 0.3f, -1, 1.0f / 30);
  for (int i = 0; i < 120; ++i) b = TweenSmooth::spring(b, 1, bv, 0.3f, -1, 1.0f / 240);
  EXPECT_NEAR(a, b, 0.01f);
}
