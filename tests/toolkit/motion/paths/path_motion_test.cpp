/*
 * Moves objects along curves, throws, springs and splines in a simulated engine and checks where
 * they are at chosen times. CurvyTracing, LerpPoint, ThrowMotion and Tracing are set up, started
 * and then stepped frame by frame; a curvy flight and a trace steer through the weighted sources
 * of a position constraint, so they keep following a target that moves. InstantiateChildren and
 * PlaceOnSpline create and lay out children instead, and what they do depends on whether the
 * application counts as playing. The easing table is checked first, without an engine.
 */
#include <gtest/gtest.h>

#include "korrin/core/time.hpp"
#include "korrin/physics/constraints.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/spline/spline.hpp"
#include "korrin/spline/spline_tracer.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "events/TweenExtSystem.hpp"
#include "motion/PathMotion.hpp"

using namespace korrin;

// The index is the numeric value of Ease, the entry that of the library's easing. In entry 1 the
// In and Out numbers stand the other way round (3 and 2) from the other entries, where In is the
// lowest, so the mapping can't be computed as a base plus an offset.
TEST(EaseTypeTable, FamiliesMapToTheLibrarysEasings) {
  const int in[] = {14, 3, 5, 8, 11, 17, 20, 23, 26};
  const int out[] = {15, 2, 6, 9, 12, 18, 21, 24, 27};
  const int inOut[] = {16, 4, 7, 10, 13, 19, 22, 25, 28};
  for (int e = 0; e <= 8; ++e) {
    EXPECT_EQ(static_cast<int>(EaseType::In(static_cast<Ease>(e))), in[e]) << e;
    EXPECT_EQ(static_cast<int>(EaseType::Out(static_cast<Ease>(e))), out[e]) << e;
    EXPECT_EQ(static_cast<int>(EaseType::InOut(static_cast<Ease>(e))), inOut[e]) << e;
  }
  for (int e : {9, 10, -1}) {  // Elastic and anything else: linear
    EXPECT_EQ(EaseType::In(static_cast<Ease>(e)), TweenEase::Linear) << e;
    EXPECT_EQ(EaseType::Out(static_cast<Ease>(e)), TweenEase::Linear) << e;
    EXPECT_EQ(EaseType::InOut(static_cast<Ease>(e)), TweenEase::Linear) << e;
  }
}

class PathMotion : public korrin_test::EngineTest {
 protected:
  Transform& Make(const char* name, Vec3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    return o->transform();
  }
  // Weight of one constraint source: 0 is the origin, 1 the bend point and 2 the target.
  static float W(const CurvyTracing& c, int i) { return c.positionConstraint->GetSource(i).weight; }

  // A straight spline of `length` along +z and a holder laying template children out on it.
  template <class Setup>
  std::pair<SceneObject*, PlaceOnSpline*> Layout(float length, Setup setup) {
    // Two points in linear mode make a straight path from the world origin, so a distance along
    // the spline equals the z coordinate and the expected positions can be read off directly.
    auto* spline = SceneObject::Create("path")->AddComponent<Spline>();
    spline->SetMode(SplineMode::Linear);
    spline->SetPoints({SplinePoint{{0, 0, 0}}, SplinePoint{{0, 0, length}}});
    SceneObject* tmpl = engine.CreateTemplate("child");
    SceneObject* holder = SceneObject::Create("holder");
    auto* tracer = holder->AddComponent<SplineTracer>();
    tracer->spline = spline;
    holder->AddComponentWith<InstantiateChildren>([&](InstantiateChildren& c) { c.templateObject = tmpl; });
    auto* place = holder->AddComponentWith<PlaceOnSpline>([&](PlaceOnSpline& p) {
      p.tracer = tracer;
      // Runs after the tracer is set, so a test's setup needs to fill in just the counts and gaps.
      setup(p);
    });
    return {holder, place};
  }
};

TEST_F(PathMotion, CurvyWeightsFollowTheirTimeLine) {
  Transform& ball = Make("ball", {0, 0, 0});
  Transform& goal = Make("goal", {0, 0, 10});
  CurvyTracing* c = CurvyTracing::Init(ball, goal);
  c->totalTime = 1;
  c->easeType = Ease::Quad;
  c->Play();
  Step(4);  // 0.08 s (the tweens take their first delta in the next frame)
  // The target's weight does not rise from the start: it is still 0 here and above 0 two frames
  // later.
  EXPECT_FLOAT_EQ(W(*c, 2), 0);
  Step(2);  // 0.12 s
  EXPECT_GT(W(*c, 2), 0);
  // Brings the total to 0.5 s, half of totalTime.
  RunFor(0.5 - 0.12);
  EXPECT_NEAR(W(*c, 1), 1, 1e-3);  // the bend peaks half way
  RunFor(0.5);
  EXPECT_NEAR(W(*c, 1), 0, 1e-4);
  // At the end the target holds all the weight and the origin and bend none, so the object sits
  // exactly on the target.
  EXPECT_FLOAT_EQ(W(*c, 2), 1);
  EXPECT_FLOAT_EQ(W(*c, 0), 0);
  Step();  // the constraint places the object after the frame's tweens
  EXPECT_NEAR(ball.position().z, 10, 1e-4);
}

TEST_F(PathMotion, CurvyFlightLeavesTheLineAndEndsOnAMovingTarget) {
  Transform& ball = Make("ball", {0, 0, 0});
  Transform& goal = Make("goal", {0, 0, 10});
  CurvyTracing* c = CurvyTracing::Init(ball, goal);
  c->spreadRadius = 3;
  c->Play();
  ASSERT_TRUE(c->origin && c->mid);
  // The bend point is placed at Play, no further from the origin than spreadRadius.
  EXPECT_LE((c->mid->position() - c->origin->position()).Magnitude(), 3 + 1e-4);
  float maxOff = 0;
  for (int i = 0; i < 10; ++i) {
    Step();
    // The straight line runs along z, so the distance from it is the length of the x and y part.
    // The largest value over ten frames is kept because the bend's direction isn't known
    // beforehand.
    maxOff = std::max(maxOff, std::hypot(ball.position().x, ball.position().y));
  }
  EXPECT_GT(maxOff, 0.01f);  // swings through the bend
  goal.SetPosition({4, 0, 10});
  // The target has moved during the flight; the object must end at its new place, not at the one
  // it had at Play.
  RunFor(0.5);
  EXPECT_NEAR(ball.position().x, 4, 1e-4);
  goal.SetPosition({5, 1, 10});  // followed live once there
  Step();
  EXPECT_NEAR(ball.position().x, 5, 1e-4);
}

TEST_F(PathMotion, CurvyEndCallsBackThenPoolsOrDestroys) {
  SceneObject* tmpl = engine.CreateTemplate("piece");
  auto* pool = SceneObject::Create("pool")->AddComponent<ObjectPool>();
  pool->SetTemplate(tmpl);
  Transform& goal = Make("goal", {0, 0, 5});
  SceneObject* piece = pool->Spawn(Vec3::zero(), Quat::identity());
  ASSERT_NE(piece, nullptr);
  CurvyTracing* c = CurvyTracing::Init(piece->transform(), goal);
  c->objectPool = pool;
  int calls = 0;
  c->callback = [&] {
    ++calls;
    // Runs inside the callback: the object goes back to the pool only after it, so a callback can
    // still use the object as a live one.
    EXPECT_EQ(pool->spawnedCount(), 1);  // still out while the callback runs
  };
  c->Play();
  RunFor(0.6);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pool->spawnedCount(), 0);
  // While the object rests in the pool its two helper points hang under it, so they stay with it
  // for the next flight.
  EXPECT_EQ(c->origin->parent(), &piece->transform());
  EXPECT_EQ(c->mid->parent(), &piece->transform());

  // Flown again from the pool: its helpers stand beside it, so the flight stays within reach of
  // the line and ends on the target (helpers left under the object would drag it away).
  SceneObject* again = pool->Spawn(Vec3{3, 0, 0}, Quat::identity());
  ASSERT_EQ(again, piece);
  c->Play();
  // Play has to take the helpers out again. As children they would move with the object they are
  // meant to steer.
  EXPECT_NE(c->origin->parent(), &piece->transform());
  float worst = 0;
  for (int i = 0; i < 30; ++i) {
    Step();
    // (1.5, 0, 2.5) is the middle between the start (3, 0, 0) and the target (0, 0, 5). Half the
    // straight flight is sqrt(9 + 25) / 2, about 2.92, which is the bound used below.
    worst = std::max(worst, (piece->transform().position() - Vec3{1.5f, 0, 2.5f}).Magnitude());
  }
  EXPECT_LT(worst, 2.0f + 2.92f);  // spread radius plus half the straight flight
  // The callback set before the first flight is still in place after the trip through the pool.
  EXPECT_EQ(calls, 2);

  Transform& other = Make("other", {0, 0, 0});
  CurvyTracing* d = CurvyTracing::Init(other, goal);
  d->destroyOnComplete = true;
  d->Play();
  // The references are taken while everything is alive, since d and its helper pointers can't be
  // read after the flight. They turn false once their objects are destroyed.
  Ref<SceneObject> o = &other.sceneObject(), org = &d->origin->sceneObject(), mid = &d->mid->sceneObject();
  RunFor(0.6);
  EXPECT_FALSE(o);
  EXPECT_FALSE(org);
  EXPECT_FALSE(mid);
}

TEST_F(PathMotion, ThrowRisesToItsHeightAndLandsOnTheOffset) {
  Transform& ball = Make("ball", {1, 0, 0});
  auto* t = ball.sceneObject().AddComponentWith<ThrowMotion>([](ThrowMotion& m) { m.offset = {0, 0, 2}; });
  // The height is left at its default, which the check at 0.3 s shows to be 3; rising and falling
  // take 0.3 s each.
  EXPECT_NEAR(t->Duration(), 0.6f, 1e-5);
  t->Play();  // between frames: the next frame's delta is the throw's first
  // Fifteen frames of 0.02 s are half the duration: y is at its peak, while z, which moves evenly,
  // has covered 1 of 2.
  Step(15, 0.02);  // 0.3 s
  EXPECT_NEAR(ball.position().y, 3, 1e-3);
  EXPECT_NEAR(ball.position().z, 1, 1e-3);
  Step(15, 0.02);
  EXPECT_NEAR(ball.position().y, 0, 1e-3);
  EXPECT_NEAR(ball.position().z, 2, 1e-4);
  EXPECT_NEAR(ball.position().x, 1, 1e-6);
}

TEST_F(PathMotion, ThrowToAnEndAboveItsHeightPeaksAtTheEnd) {
  Transform& ball = Make("ball", {0, 0, 0});
  auto* t = ball.sceneObject().AddComponentWith<ThrowMotion>([](ThrowMotion& m) {
    m.offset = {0, 5, 1};
    m.height = 3;
  });
  // With the end at 5, above the height of 3, there is no falling part, so the duration is the 0.3
  // s of the rise alone.
  EXPECT_NEAR(t->Duration(), 0.3f, 1e-5);
  t->Play();
  RunFor(1);
  EXPECT_TRUE(std::isfinite(ball.position().y));
  EXPECT_NEAR(ball.position().y, 5, 1e-3);
  EXPECT_NEAR(ball.position().z, 1, 1e-4);
}

TEST_F(PathMotion, ThrowCancelStopsInPlaceAndReplayReplaces) {
  Transform& ball = Make("ball", {0, 0, 0});
  auto* t = ball.sceneObject().AddComponentWith<ThrowMotion>([](ThrowMotion& m) { m.offset = {0, 0, 2}; });
  t->Play();
  // A third of the 0.6 s flight, so Cancel catches the ball in mid-air.
  RunFor(0.2);
  t->Cancel();
  const Vec3 at = ball.position();
  RunFor(0.5);
  EXPECT_EQ(ball.position(), at);
  t->Play();  // from here
  RunFor(0.7);
  // The offset counts from where the ball is at Play, so the second throw lands 2 beyond the place
  // of the cancel and at the same height as that place.
  EXPECT_NEAR(ball.position().z, at.z + 2, 1e-4);
  EXPECT_NEAR(ball.position().y, at.y, 1e-3);
}

TEST_F(PathMotion, LerpPointSpringsToItsMidPointWithItsOwnHeight) {
  Transform& a = Make("a", {0, 4, 0});
  Transform& b = Make("b", {10, 0, 0});
  Transform& self = Make("self", {0, 0, 0});
  auto* lp = self.sceneObject().AddComponentWith<LerpPoint>([&](LerpPoint& l) {
    l.startPos = &a;
    l.endPos = &b;
    l.lerpValue = 0.3f;
    l.lerpValue2 = 0.25f;
  });
  EXPECT_FLOAT_EQ(lp->maxY(), 4);
  EXPECT_FLOAT_EQ(lp->minY(), 0);
  Step();
  EXPECT_LT(self.position().x, 2.9f);  // a spring, not a jump
  RunFor(10);
  // lerpValue sets the place between the two ends: 0.3 of the way from 0 to 10.
  EXPECT_NEAR(self.position().x, 3, 1e-2);
  // lerpValue2 sets the height on its own: 4 lowered by 0.25 * (4 - 0) gives 3.
  EXPECT_NEAR(self.position().y, 3, 1e-2);  // from the higher end towards the lower by a quarter
  lp->updating = false;
  b.SetPosition({20, 0, 0});
  // If it were still updating, the point would now head for 0.3 * 20 = 6.
  RunFor(1);
  EXPECT_NEAR(self.position().x, 3, 1e-2);
}

TEST_F(PathMotion, InstantiateChildrenRemovesSurplusOnlyWhileTheGameRuns) {
  SceneObject* tmpl = engine.CreateTemplate("child");
  SceneObject* holder = SceneObject::Create("holder");
  auto* ic = holder->AddComponentWith<InstantiateChildren>([&](InstantiateChildren& c) { c.templateObject = tmpl; });
  ic->SetCount(5);
  EXPECT_EQ(holder->transform().childCount(), 5);
  Application::SetPlaying(false);
  // While the application isn't playing, surplus children are left alone, so the count stays 5
  // even after the next frame.
  ic->SetCount(2);
  Application::SetPlaying(true);
  Step();
  EXPECT_EQ(holder->transform().childCount(), 5);
  ic->validating = true;
  ic->SetCount(2);
  // A call that goes through clears the flag; the call without a template at the end of this test
  // returns before that.
  EXPECT_FALSE(ic->validating);
  EXPECT_EQ(holder->transform().childCount(), 5);  // at the end of the frame
  Step();
  EXPECT_EQ(holder->transform().childCount(), 2);
  ic->SetCount(-3);  // a negative count wants no children
  Step();
  EXPECT_EQ(holder->transform().childCount(), 0);
  ic->SetCount(2);
  // Missing children are created at once, without waiting for a frame as removals do.
  EXPECT_EQ(holder->transform().childCount(), 2);
  ic->templateObject.reset();
  ic->validating = true;
  ic->SetCount(4);  // no template: nothing, and the flag stays
  EXPECT_TRUE(ic->validating);
  EXPECT_EQ(holder->transform().childCount(), 2);
}

TEST_F(PathMotion, PlaceOnSplineLaysChildrenAtEvenDistances) {
  auto [holder, place] = Layout(9, [](PlaceOnSpline& p) { p.count = {1, 1, 4}; });
  place->OnValidate();  // the game runs: nothing
  EXPECT_EQ(holder->transform().childCount(), 0);
  Application::SetPlaying(false);
  place->OnValidate();
  // The playing state is global, so it is set back before the ASSERT, which would leave the test
  // on failure.
  Application::SetPlaying(true);
  ASSERT_EQ(holder->transform().childCount(), 4);
  // Filling the spline puts the first and last child on its two ends: 9 / (4 - 1) = 3, so the
  // children stand at 0, 3, 6 and 9.
  EXPECT_FLOAT_EQ(place->gapInUse().z, 3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(holder->transform().GetChild(i)->position().z, 3.0f * static_cast<float>(i), 1e-4) << i;
  }
}

TEST_F(PathMotion, PlaceOnSplineRoundsCountsAndStacksTheGrid) {
  auto [holder, place] = Layout(4, [](PlaceOnSpline& p) {
    p.count = {2.5f, 1.6f, 0.2f};  // halves to even: 2; 2; at least 1
    // The gaps given below are used as they are instead of being derived from the spline's length.
    p.fillSpline = false;
    p.gapVec3 = {1.5f, 0.5f, 2};
  });
  Application::SetPlaying(false);
  place->OnValidate();
  Application::SetPlaying(true);
  // The rounded counts are written back to the component; their product, 2 * 2 * 1, is the number
  // of children.
  EXPECT_EQ(place->count, (Vec3{2, 2, 1}));
  ASSERT_EQ(holder->transform().childCount(), 4);
  // Children 0..3 on rows 0..3: gy = row % 2, gx = row / 2, all at the spline's start.
  const Vec3 want[] = {{0, 0, 0}, {0, 0.5f, 0}, {1.5f, 0, 0}, {1.5f, 0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = holder->transform().GetChild(i)->position();
    // The path runs along +z: the sample's rotation turns local x to world x.
    EXPECT_NEAR(p.x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(p.y, want[i].y, 1e-4) << i;
    EXPECT_NEAR(p.z, want[i].z, 1e-4) << i;
  }
}

TEST_F(PathMotion, TracingGlidesOntoItsSourceAndStaysOnIt) {
  Transform& self = Make("self", {0, 0, 0});
  Transform& src = Make("source", {4, 0, 0});
  TweenDescr d = TweenExtSystem::TracingTo(self, src);
  EXPECT_FLOAT_EQ(d.duration(), 0.5f);
  auto* tracing = self.sceneObject().GetComponent<Tracing>();
  ASSERT_NE(tracing, nullptr);
  Step();
  EXPECT_GT(self.position().x, 0);  // on its way, not there
  EXPECT_LT(self.position().x, 4);
  RunFor(0.5);
  EXPECT_NEAR(self.position().x, 4, 1e-4);
  src.SetPosition({-2, 1, 0});
  // After the glide the object is held to the source, so a single frame is enough to follow a
  // jump.
  Step();
  EXPECT_NEAR(self.position().x, -2, 1e-4);
  EXPECT_NEAR(self.position().y, 1, 1e-4);

  // Again on the same object: the component and its constraint are reused.
  PositionConstraint* pc = tracing->posConstraint.get();
  Transform& other = Make("other", {0, 0, 9});
  Tracing::To(self, other);
  EXPECT_EQ(self.sceneObject().GetComponent<Tracing>(), tracing);
  EXPECT_EQ(tracing->posConstraint.get(), pc);
  // The second call must replace the old source. Keeping both would leave the object somewhere
  // between them.
  EXPECT_EQ(pc->sourceCount(), 1);
  RunFor(0.6);
  EXPECT_NEAR(self.position().z, 9, 1e-4);
}
