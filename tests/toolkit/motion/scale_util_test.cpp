/*
 * Checks the arithmetic of stretching a scale while its volume x * y * z stays the same, and the
 * StretchTween state built on it. The To forms take the new length of an axis and the By forms a
 * factor on its present length. First come the pure functions on vectors, then the forms that
 * write to a transform, and last how a lock selects a mode and how binding remembers a scale to
 * restore.
 */
#include "motion/ScaleUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::Vec3;
using Axis = StretchTween::Axis;

// Compares within a few float steps, so expected values must be what the float arithmetic yields,
// not rounded decimals.
void ExpectVec(Vec3 got, Vec3 want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(ScaleUtil, StretchExamples) {
  struct Case {
    const char* name;
    Vec3 (*fn)(Vec3, float);
    Vec3 basis;
    float value;
    Vec3 want;
  };
  // One-axis modes share the change equally: ToX with 6 on (2, 3, 4) leaves 24 / 6 = 4 for the
  // other two, so each is sqrt(4) = 2. Two-axis modes keep the third: ToXY with 0.4 on (1, 2, 1)
  // gives y = 2 / 0.4 = 5. A value or factor of zero or less returns the basis unchanged.
  const Case cases[] = {
      {"ToX", ScaleUtil::StretchToX, {2, 3, 4}, 6, {6, 2, 2}},
      {"ToX unit", ScaleUtil::StretchToX, {1, 1, 1}, 4, {4, 0.5f, 0.5f}},
      {"ToY", ScaleUtil::StretchToY, {2, 3, 4}, 1.5f, {4, 1.5f, 4}},
      {"ToZ", ScaleUtil::StretchToZ, {2, 3, 4}, 24, {1, 1, 24}},
      {"ToXZ", ScaleUtil::StretchToXZ, {2, 3, 4}, 4, {4, 3, 2}},
      {"ToXY", ScaleUtil::StretchToXY, {1, 2, 1}, 0.4f, {0.4f, 5, 1}},
      {"ToZX", ScaleUtil::StretchToZX, {2, 3, 4}, 8, {1, 3, 8}},
      {"ToYX", ScaleUtil::StretchToYX, {2, 3, 4}, 6, {1, 6, 4}},
      {"ToYZ", ScaleUtil::StretchToYZ, {2, 3, 4}, 6, {2, 6, 2}},
      {"ToZY", ScaleUtil::StretchToZY, {2, 3, 4}, 2, {2, 6, 2}},
      {"ByYX", ScaleUtil::StretchByYX, {2, 3, 4}, 0.5f, {4, 1.5f, 4}},
      {"ByX", ScaleUtil::StretchByX, {2, 3, 4}, 3, {6, 2, 2}},
      {"ByZY", ScaleUtil::StretchByZY, {2, 3, 4}, 0.5f, {2, 6, 2}},
      {"ToX zero", ScaleUtil::StretchToX, {2, 3, 4}, 0, {2, 3, 4}},
      {"ToYZ negative", ScaleUtil::StretchToYZ, {2, 3, 4}, -1, {2, 3, 4}},
      {"ByZ negative", ScaleUtil::StretchByZ, {2, 3, 4}, -1, {2, 3, 4}},
      {"ByXY zero", ScaleUtil::StretchByXY, {2, 3, 4}, 0, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 got = c.fn(c.basis, c.value);
    ExpectVec(got, c.want);
    EXPECT_FLOAT_EQ(got.x * got.y * got.z, c.basis.x * c.basis.y * c.basis.z) << "volume kept";
  }
}

TEST(ScaleUtil, ModesOfTheOtherKindLeaveTheBasis) {
  const Vec3 basis{2, 3, 4};
  // The 3D functions act on a single axis and the 2D functions on a pair. D2 is accepted by
  // neither, and Is2D denies it too.
  for (Axis mode : {Axis::NONE, Axis::D2, Axis::XY, Axis::ZY}) ExpectVec(ScaleUtil::StretchTo3D(basis, 6, mode), basis);
  for (Axis mode : {Axis::NONE, Axis::X, Axis::Z, Axis::D2}) ExpectVec(ScaleUtil::StretchTo2D(basis, 6, mode), basis);
  ExpectVec(ScaleUtil::StretchBy3D(basis, 2, Axis::YX), basis);
  ExpectVec(ScaleUtil::StretchBy2D(basis, 2, Axis::Y), basis);
  EXPECT_FALSE(ScaleUtil::Is2D(Axis::D2));
  EXPECT_TRUE(ScaleUtil::Is2D(Axis::XY));
  EXPECT_TRUE(ScaleUtil::Is2D(Axis::ZY));
}

TEST(ScaleUtil, CompensatingFactor) {
  const Vec3 basis{2, 3, 4};
  EXPECT_FLOAT_EQ(ScaleUtil::StretchTo(basis, 6, Axis::X), 2);
  EXPECT_FLOAT_EQ(ScaleUtil::StretchTo(basis, 6, Axis::NONE), 2);  // sqrt(4)
  // For X, Y and Z the factor is the product of the other two components over the value, with no
  // square root: 2 * 4 / 6 here. NONE and XY give sqrt(volume / value). With X both formulas
  // happen to give 2, so the Y and Z lines are the ones that tell them apart.
  EXPECT_FLOAT_EQ(ScaleUtil::StretchTo(basis, 6, Axis::Y), 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(ScaleUtil::StretchTo(basis, 6, Axis::Z), 1);
  EXPECT_FLOAT_EQ(ScaleUtil::StretchTo(basis, 1, Axis::XY), std::sqrt(24.0f));
}

TEST(ScaleUtil, ZeroBasisComponentGivesANonFiniteCompensation) {
  // The volume and the kept z are both 0, so y comes from 0 / 0 and not from 1 * 1 / 2. A basis
  // must have no zero component if the result is to be usable.
  Vec3 got = ScaleUtil::StretchToXY({1, 1, 0}, 2);
  EXPECT_FALSE(std::isfinite(got.y));
}

using ScaleUtilTransform = korrin_test::EngineTest;

TEST_F(ScaleUtilTransform, InPlaceFormsWriteTheLocalScale) {
  korrin::SceneObject* go = korrin::SceneObject::Create("go");
  go->transform().SetLocalScale({2, 3, 4});
  ScaleUtil::StretchToX(go->transform(), 6);
  ExpectVec(go->transform().localScale(), {6, 2, 2});
  // Works on the scale left by the line before: y = 2 * 0.5 = 1 and x = 6 * 2 / 1 = 12, with z
  // kept.
  ScaleUtil::StretchByYX(go->transform(), 0.5f);  // y 1, x compensates
  ExpectVec(go->transform().localScale(), {12, 1, 2});
  ScaleUtil::StretchToZ(go->transform(), -3);
  // The negative length was refused, so the scale from the step before remains.
  ExpectVec(go->transform().localScale(), {12, 1, 2});
}

TEST(StretchTween, LockPicksTheMode) {
  struct Case {
    Axis primary, lock, mode;
  };
  // Locking one of the other two axes leaves the third to compensate: primary X with Y locked
  // gives XZ. Locking the primary itself, or passing NONE, a pair or D2, falls back to the
  // one-axis mode, where both others compensate.
  const Case cases[] = {
      {Axis::X, Axis::X, Axis::X},   {Axis::X, Axis::Y, Axis::XZ},  {Axis::X, Axis::Z, Axis::XY},
      {Axis::X, Axis::NONE, Axis::X}, {Axis::X, Axis::YZ, Axis::X},
      {Axis::Y, Axis::X, Axis::YZ},  {Axis::Y, Axis::Y, Axis::Y},   {Axis::Y, Axis::Z, Axis::YX},
      {Axis::Y, Axis::D2, Axis::Y},
      {Axis::Z, Axis::X, Axis::ZY},  {Axis::Z, Axis::Y, Axis::ZX},  {Axis::Z, Axis::Z, Axis::Z},
      {Axis::Z, Axis::NONE, Axis::Z},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StretchTween::ModeFor(c.primary, c.lock), c.mode)
        << "primary " << static_cast<int>(c.primary) << " lock " << static_cast<int>(c.lock);
}

TEST(StretchTween, FreshValues) {
  StretchTween plain;
  EXPECT_TRUE(plain.sceneObject.unset());
  // Before binding, the remembered scale is the neutral (1, 1, 1).
  ExpectVec(plain.orgScale, {1, 1, 1});
  EXPECT_EQ(plain.lockAxis, Axis::NONE);
  EXPECT_EQ(StretchTween::LockX().lockAxis, Axis::X);
  EXPECT_EQ(StretchTween::LockY().lockAxis, Axis::Y);
  EXPECT_EQ(StretchTween::LockZ().lockAxis, Axis::Z);
  plain.Lock(Axis::Y);
  EXPECT_EQ(plain.lockAxis, Axis::Y);
  plain.Reset();  // unbound: nothing happens
}

TEST_F(ScaleUtilTransform, BindCapturesAndResetRestores) {
  korrin::SceneObject* go = korrin::SceneObject::Create("go");
  go->transform().SetLocalScale({1, 2, 3});
  StretchTween stretch = StretchTween::LockZ();
  stretch.BindTo(*go);
  ExpectVec(stretch.orgScale, {1, 2, 3});
  go->transform().SetLocalScale({5, 5, 5});
  ExpectVec(stretch.localScale(), {5, 5, 5});
  stretch.Reset();
  // Reset writes the captured scale at once; no frame has to run.
  ExpectVec(go->transform().localScale(), {1, 2, 3});
  stretch.Destroy();
  EXPECT_FALSE(stretch.sceneObject.alive());
  EXPECT_TRUE(go != nullptr && !go->markedForDestroy()) << "the object itself stays";
  go->transform().SetLocalScale({5, 5, 5});
  stretch.Reset();
  // Destroy has cut the link, so this Reset must not write (1, 2, 3) to the object any more.
  ExpectVec(go->transform().localScale(), {5, 5, 5});
}

}  // namespace
