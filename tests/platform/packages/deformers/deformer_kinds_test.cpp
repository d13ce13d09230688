// Each deformer kind moves points as its formula says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "korrin/deformers/kinds.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

constexpr float kPi = mathf::kPi;

// One row of the table: a deformer to build, one point to feed it and the place where that point
// must end up. Time comes last and defaults to 0, so that rows for still deformers can leave it
// out.
struct Case {
  std::string name;
  // Adds the deformer to the object it is given and sets it up. The object holds the component, so
  // the pointer is not for the caller to delete.
  std::function<Deformer*(SceneObject&)> make;
  Vec3 in;
  Vec3 want;
  float time = 0.0f;
};

// Returns the concrete type, so that a row can call the kind's own setters before the pointer is
// turned into a plain Deformer*.
template <class T>
T* Add(SceneObject& o) {
  return o.AddComponent<T>();
}

// Builds by hand the context that a deformer receives: the time and the box round the points.
// Other fields keep their defaults. The span must not be empty, since the first point is read
// without a check.
DeformContext Context(float time, std::span<const Vec3> pts) {
  DeformContext c;
  c.time = time;
  // Starts from a real point instead of zero. Otherwise points with heights from 2 to 3 would get
  // a box reaching down to 0.
  c.boundsMin = c.boundsMax = pts[0];
  for (Vec3 p : pts) {
    c.boundsMin = Vec3::Min(c.boundsMin, p);
    c.boundsMax = Vec3::Max(c.boundsMax, p);
  }
  return c;
}

class DeformerKinds : public korrin_test::EngineTest {};

}  // namespace

// Calls Deform directly, without a Deformable or an engine step, so a failure here points at the
// kind's formula and not at spaces, order or update rules.
TEST_F(DeformerKinds, EachKindMovesPointsAsItsFormulaSays) {
  const float e1 = std::exp(-1.0f);
  // Some rows worked through. Twirl at distance 2 lies half way between inner 1 and outer 3, so it
  // turns by 45 of the 90 degrees. Spherify takes (3, 0, 4), of length 5, to length 2; factor 0.5
  // stops half way, at (2.1, 0, 2.8). Squash and stretch with factor 3 makes the height 1 + 3 = 4
  // times as large and the ends 1 / sqrt(4) = 0.5 times as wide. The moving ripple turns its phase
  // by pi in one second, which flips 2 to -2.
  const std::vector<Case> cases = {
      // A rod of height pi/2 bent by 90 degrees becomes a quarter circle of radius 1 round (1, 0).
      {"bend top", [](SceneObject& o) { auto* d = Add<BendDeformer>(o); d->SetAngle(90); d->SetTop(kPi / 2); return d; },
       {0, kPi / 2, 0}, {1, 1, 0}},
      {"bend middle", [](SceneObject& o) { auto* d = Add<BendDeformer>(o); d->SetAngle(90); d->SetTop(kPi / 2); return d; },
       {0, kPi / 4, 0.5f}, {1 - std::cos(kPi / 4), std::sin(kPi / 4), 0.5f}},
      {"bend above the range goes on straight",
       [](SceneObject& o) { auto* d = Add<BendDeformer>(o); d->SetAngle(90); d->SetTop(kPi / 2); return d; },
       {0, kPi / 2 + 1, 0}, {2, 1, 0}},
      {"bend below the range", [](SceneObject& o) { auto* d = Add<BendDeformer>(o); d->SetAngle(90); d->SetTop(kPi / 2); return d; },
       {0.3f, -1, 0}, {0.3f, -1, 0}},
      {"bend outer side", [](SceneObject& o) { auto* d = Add<BendDeformer>(o); d->SetAngle(90); d->SetTop(kPi / 2); return d; },
       {-1, kPi / 2, 0}, {1, 2, 0}},  // radius 2 round (1, 0)
      {"twist top", [](SceneObject& o) { auto* d = Add<TwistDeformer>(o); d->SetEndAngle(90); return d; },
       {0, 1, 1}, {1, 1, 0}},
      {"twist bottom with offset",
       [](SceneObject& o) { auto* d = Add<TwistDeformer>(o); d->SetEndAngle(90); d->SetOffset(90); return d; },
       {0, 0, 1}, {1, 0, 0}},
      {"twist half way", [](SceneObject& o) { auto* d = Add<TwistDeformer>(o); d->SetStartAngle(-90); d->SetEndAngle(90); d->SetTop(2); return d; },
       {1, 1, 0}, {1, 1, 0}},
      {"twirl inside", [](SceneObject& o) { auto* d = Add<TwirlDeformer>(o); d->SetAngle(90); d->SetInner(1); d->SetOuter(3); return d; },
       {0, 0, 0.5f}, {0.5f, 0, 0}},
      {"twirl between turns by half", [](SceneObject& o) { auto* d = Add<TwirlDeformer>(o); d->SetAngle(90); d->SetInner(1); d->SetOuter(3); return d; },
       {0, 0, 2}, {2 * std::sin(kPi / 4), 0, 2 * std::cos(kPi / 4)}},
      {"twirl outside", [](SceneObject& o) { auto* d = Add<TwirlDeformer>(o); d->SetAngle(90); d->SetInner(1); d->SetOuter(3); return d; },
       {0, 5, 4}, {0, 5, 4}},
      {"taper top", [](SceneObject& o) { auto* d = Add<TaperDeformer>(o); d->SetFactor(1); return d; }, {1, 1, 2}, {2, 1, 4}},
      {"taper bottom", [](SceneObject& o) { auto* d = Add<TaperDeformer>(o); d->SetFactor(1); return d; }, {1, 0, 2}, {1, 0, 2}},
      {"taper curved middle", [](SceneObject& o) { auto* d = Add<TaperDeformer>(o); d->SetFactor(1); d->SetCurvature(1); return d; },
       {1, 0.5f, 0}, {1.75f, 0.5f, 0}},
      {"bulge middle", [](SceneObject& o) { auto* d = Add<BulgeDeformer>(o); d->SetFactor(0.5f); return d; }, {2, 0.5f, 0}, {3, 0.5f, 0}},
      {"bulge outside", [](SceneObject& o) { auto* d = Add<BulgeDeformer>(o); d->SetFactor(0.5f); return d; }, {2, 1.5f, 0}, {2, 1.5f, 0}},
      {"spherify", [](SceneObject& o) { auto* d = Add<SpherifyDeformer>(o); d->SetRadius(2); return d; }, {3, 0, 4}, {1.2f, 0, 1.6f}},
      {"spherify half", [](SceneObject& o) { auto* d = Add<SpherifyDeformer>(o); d->SetRadius(2); d->SetFactor(0.5f); return d; },
       {3, 0, 4}, {2.1f, 0, 2.8f}},
      {"cylindrify", [](SceneObject& o) { auto* d = Add<CylindrifyDeformer>(o); return d; }, {3, 7, 4}, {0.6f, 7, 0.8f}},
      {"cubify", [](SceneObject& o) { auto* d = Add<CubifyDeformer>(o); d->SetWidth(2); d->SetHeight(2); d->SetLength(2); return d; },
       {0.5f, 0.25f, 0}, {1, 0.5f, 0}},
      {"cubify flat box", [](SceneObject& o) { auto* d = Add<CubifyDeformer>(o); d->SetWidth(4); d->SetHeight(1); d->SetLength(4); return d; },
       {1, 1, 0}, {0.5f, 0.5f, 0}},
      {"magnet without falloff", [](SceneObject& o) { auto* d = Add<MagnetDeformer>(o); d->SetFalloff(0); d->SetFactor(0.5f); return d; },
       {2, 4, 6}, {1, 2, 3}},
      {"magnet falloff", [](SceneObject& o) { auto* d = Add<MagnetDeformer>(o); d->SetFactor(0.5f); return d; },
       {1, 0, 0}, {1 - 0.5f * e1, 0, 0}},
      {"melt flattens and spreads", [](SceneObject& o) { auto* d = Add<MeltDeformer>(o); d->SetFactor(1); d->SetFalloff(0); return d; },
       {1, 0.7f, 0}, {1.5f, 0, 0}},
      {"melt half way up", [](SceneObject& o) { auto* d = Add<MeltDeformer>(o); d->SetFactor(1); d->SetFalloff(1); d->SetRadius(1); return d; },
       {0, 0.5f, 2}, {0, 0.25f, 2.5f}},
      {"lathe displace bias", [](SceneObject& o) { auto* d = Add<LatheDisplaceDeformer>(o); d->SetBias(1); d->SetCurve({}); return d; },
       {0, 3, 1}, {0, 3, 2}},
      {"lathe displace curve", [](SceneObject& o) { auto* d = Add<LatheDisplaceDeformer>(o); d->SetOffset(0.5f); return d; },
       {2, -0.5f, 0}, {2.5f, -0.5f, 0}},  // the default curve peaks at 0.5
      {"curve scale", [](SceneObject& o) { auto* d = Add<CurveScaleDeformer>(o); d->SetBias(1); d->SetFactor(0.5f); return d; },
       {2, 0, 2}, {3.5f, 0, 3.5f}},  // 1 + 0.5 (1 + 0.5)
      {"curve displace", [](SceneObject& o) { auto* d = Add<CurveDisplaceDeformer>(o); d->SetFactor(2); d->SetOffset(0.5f); return d; },
       {0, 1, 0}, {0, 1.5f, 0}},  // curve(0.5) = 0.25
      {"radial curve", [](SceneObject& o) { auto* d = Add<RadialCurveDeformer>(o); d->SetFalloff(1); d->SetOffset(-1); return d; },
       {1, 0, 0}, {1, 0.5f * e1, 0}},
      {"wave", [](SceneObject& o) { auto* d = Add<WaveDeformer>(o); d->SetWaveLength(2 * kPi); d->SetSteepness(1); return d; },
       {kPi / 2, 0, 0}, {kPi / 2, 1, 0}},
      {"wave moving", [](SceneObject& o) { auto* d = Add<WaveDeformer>(o); d->SetWaveLength(2 * kPi); d->SetSteepness(1); d->SetSpeed(1); return d; },
       {kPi, 0, 0}, {kPi, 1, 0}, kPi / 2},
      {"star", [](SceneObject& o) { auto* d = Add<StarDeformer>(o); d->SetFrequency(4); d->SetMagnitude(0.5f); return d; },
       {std::cos(kPi / 8), 0, std::sin(kPi / 8)}, {1.5f * std::cos(kPi / 8), 0, 1.5f * std::sin(kPi / 8)}},
      {"squash and stretch ends", [](SceneObject& o) { auto* d = Add<SquashAndStretchDeformer>(o); d->SetFactor(3); return d; },
       {1, 1, 0}, {0.5f, 4, 0}},
      {"squash and stretch curved middle",
       [](SceneObject& o) { auto* d = Add<SquashAndStretchDeformer>(o); d->SetFactor(3); d->SetCurvature(0.5f); return d; },
       {1, 0.5f, 0}, {0.25f, 2, 0}},
      {"skew", [](SceneObject& o) { auto* d = Add<SkewDeformer>(o); d->SetFactor(1); return d; }, {0, 0.5f, 0}, {0.5f, 0.5f, 0}},
      {"skew above top", [](SceneObject& o) { auto* d = Add<SkewDeformer>(o); d->SetFactor(1); return d; }, {0, 3, 1}, {1, 3, 1}},
      {"radial skew", [](SceneObject& o) { auto* d = Add<RadialSkewDeformer>(o); d->SetFactor(1); return d; }, {0, 0.5f, 1}, {0, 0.5f, 1.5f}},
      {"sine", [](SceneObject& o) { auto* d = Add<SineDeformer>(o); d->SetAmplitude(1); d->SetFrequency(0.25f); return d; },
       {1, 0, 0}, {1, 1, 0}},
      {"sine falloff", [](SceneObject& o) { auto* d = Add<SineDeformer>(o); d->SetAmplitude(1); d->SetFrequency(0.25f); d->SetFalloff(1); return d; },
       {1, 0, 0}, {1, e1, 0}},
      {"ripple", [](SceneObject& o) { auto* d = Add<RippleDeformer>(o); d->SetAmplitude(2); d->SetFrequency(0.25f); return d; },
       {0, 0, 1}, {0, 2, 1}},
      {"ripple moving", [](SceneObject& o) { auto* d = Add<RippleDeformer>(o); d->SetAmplitude(2); d->SetFrequency(0.25f); d->SetSpeed(kPi); return d; },
       {0, 0, 1}, {0, -2, 1}, 1.0f},
      {"ripple outside the ring", [](SceneObject& o) { auto* d = Add<RippleDeformer>(o); d->SetAmplitude(2); d->SetInnerRadius(2); return d; },
       {0, 0, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    // A new object for each row, so settings and components of one kind cannot reach the next.
    SceneObject* o = SceneObject::Create(c.name);
    Deformer* d = c.make(*o);
    // Deform works in place on a span, so even a single point needs storage that can be written
    // to.
    std::vector<Vec3> pts = {c.in};
    // The context copies its bounds out of the points before Deform changes them. With one point
    // the box has no size, so a kind that takes its range from the bounds needs a test with
    // several points, like the bounded bend below.
    d->Deform(pts, Context(c.time, pts));
    // The row's name goes into the message, because the line number is the same for all rows.
    EXPECT_NEAR(pts[0].x, c.want.x, 1e-5f) << c.name;
    EXPECT_NEAR(pts[0].y, c.want.y, 1e-5f) << c.name;
    EXPECT_NEAR(pts[0].z, c.want.z, 1e-5f) << c.name;
  }
}

// This kind is given an angle but no top. The range to bend over comes from the bounds in the
// context, here heights 0 to pi / 2.
TEST_F(DeformerKinds, BoundedBendUsesThePointsOwnHeight) {
  SceneObject* o = SceneObject::Create("rod");
  auto* d = o->AddComponent<BoundedBendDeformer>();
  d->SetAngle(90);
  // A rod of length pi / 2 bent by a quarter turn has radius (pi / 2) / (pi / 2) = 1, so its top
  // must land on (1, 1) while its foot stays where it is.
  std::vector<Vec3> pts = {{0, 0, 0}, {0, kPi / 4, 0}, {0, kPi / 2, 0}};
  d->Deform(pts, Context(0, pts));
  EXPECT_NEAR(pts[0].x, 0, 1e-6f);
  EXPECT_NEAR(pts[2].x, 1, 1e-5f);
  EXPECT_NEAR(pts[2].y, 1, 1e-5f);
}

// Out-of-range values are pulled to the nearest allowed one instead of being refused, so a setter
// call may store something other than what was passed. Callers who need the real value have to
// read it back.
TEST_F(DeformerKinds, SettingsAreClampedWhereTheKindNeedsIt) {
  SceneObject* o = SceneObject::Create("clamps");
  auto* s = o->AddComponent<SpherifyDeformer>();
  s->SetRadius(-1);
  s->SetFactor(2);
  EXPECT_EQ(s->radius(), 0.0f);
  EXPECT_EQ(s->factor(), 1.0f);
  auto* w = o->AddComponent<WaveDeformer>();
  // The wave's phase is x divided by the wave length, so a small positive floor stands in for 0
  // and keeps the division finite.
  w->SetWaveLength(0);
  w->SetSteepness(3);
  EXPECT_EQ(w->waveLength(), 0.001f);
  EXPECT_EQ(w->steepness(), 1.0f);
  auto* r = o->AddComponent<RippleDeformer>();
  r->SetInnerRadius(-2);
  r->SetFalloff(-1);
  EXPECT_EQ(r->innerRadius(), 0.0f);
  EXPECT_EQ(r->falloff(), 0.0f);
  auto* q = o->AddComponent<SquashAndStretchDeformer>();
  // The height is scaled by 1 + factor and the width by 1 / sqrt(1 + factor). At -1 the height
  // would vanish and the width would have no finite value; -0.99 leaves a hundredth of the height
  // and ten times the width.
  q->SetFactor(-5);
  EXPECT_EQ(q->factor(), -0.99f);
  auto* c = o->AddComponent<CubifyDeformer>();
  c->SetWidth(-3);
  EXPECT_EQ(c->width(), 0.0f);
  // NaN is refused and changes nothing.
  const uint32_t rev = s->revision();
  // NaN needs a rule of its own: comparisons with it are false, so an ordinary clamp would let it
  // through and spoil each point it touches.
  s->SetRadius(std::nanf(""));
  EXPECT_EQ(s->radius(), 0.0f);
  // An unchanged revision matters as much as the unchanged value: a refused setting must not look
  // like a change.
  EXPECT_EQ(s->revision(), rev);
  // Unclamped settings take any value.
  auto* b = o->AddComponent<BendDeformer>();
  // Two full turns backwards are kept as they are, neither wrapped to 0 nor limited to one turn.
  b->SetAngle(-720);
  EXPECT_EQ(b->angle(), -720.0f);
}

// Code that drives a strength without knowing the kind asks for DeformerFactor and has to cope
// with kinds that lack it. Adding the interface to a kind in the second list, or taking it from
// one in the first, fails here.
TEST_F(DeformerKinds, FactorInterfaceOnlyOnKindsWithAStrength) {
  SceneObject* o = SceneObject::Create("factors");
  Deformer* withFactor[] = {o->AddComponent<TaperDeformer>(), o->AddComponent<SpherifyDeformer>(),
                            o->AddComponent<WaveDeformer>(), o->AddComponent<MeltDeformer>(),
                            o->AddComponent<SkewDeformer>()};
  Deformer* without[] = {o->AddComponent<BendDeformer>(), o->AddComponent<TwistDeformer>(),
                         o->AddComponent<StarDeformer>(), o->AddComponent<RippleDeformer>()};
  for (Deformer* d : withFactor) {
    // The arrays hold plain Deformer pointers, so the cast asks the object itself at run time and
    // gives null where the interface is missing.
    auto* f = dynamic_cast<DeformerFactor*>(d);
    // An ASSERT, because the lines below go through the pointer.
    ASSERT_NE(f, nullptr) << d->kindName();
    const uint32_t rev = d->revision();
    // The value has to lie inside the range of all five kinds, or a clamp would change it. It must
    // also differ from their defaults: setting the same value again is no change and would leave
    // the revision where it was.
    f->SetFactor(0.25f);
    EXPECT_EQ(f->factor(), 0.25f) << d->kindName();
    // The setter reached through the interface must count as a change just like a direct call, or
    // a Deformable would go on showing the old shape.
    EXPECT_GT(d->revision(), rev) << d->kindName();
  }
  for (Deformer* d : without) EXPECT_EQ(dynamic_cast<DeformerFactor*>(d), nullptr) << d->kindName();
}

TEST_F(DeformerKinds, CurveInterpolatesLinearlyAndHoldsItsEnds) {
  // Pairs of time and value. Sorted by time they form a tent: 0 at time 0, 10 at time 1 and 0
  // again at time 2.
  DeformCurve c{{1, 10}, {0, 0}, {2, 0}};  // given out of order: sorted
  EXPECT_EQ(c.keys()[0].time, 0.0f);
  // Half way up the first slope: 0 + 0.5 * 10 = 5. The next check is half way down the second one,
  // which gives 5 as well.
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 5);
  EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 5);
  // Outside the keys the nearest end value holds. Carrying the slopes on would give -30 here and
  // -70 at time 9.
  EXPECT_FLOAT_EQ(c.Evaluate(-3), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(9), 0);
  // A curve without keys is valid and reads as 0. The lathe displace row with an empty curve
  // counts on it: the bias alone moves its point from 1 to 2.
  EXPECT_FLOAT_EQ(DeformCurve{}.Evaluate(1), 0);
}
