/*
 * Checks the general helpers of GameUtil and the TryTrue latch. Range, vector, random and colour
 * helpers are compared with worked values and need no engine. The tests on transforms, time and
 * scenes use the engine fixture, where Step runs a frame and so carries out deferred destruction
 * and scene loads and gives the helpers a delta time. Tests that draw random numbers seed the
 * shared source first, so their results repeat.
 */
#include "motion/GameUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "korrin/core/random.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/TryTrue.hpp"

namespace {

using korrin::Color;
using korrin::Quat;
using korrin::SceneObject;
using korrin::Vec2;
using korrin::Vec3;

// The default tolerance absorbs float rounding; exact comparisons are used below where a value
// must not change at all.
constexpr float kTol = 1e-5f;

void ExpectVec(Vec3 got, Vec3 want, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

using GameUtilTest = korrin_test::EngineTest;

TEST(GameUtilRanges, RemapClampsToTheTargetRange) {
  struct Case {
    Vec2 range;
    float input;
    Vec2 toRange;
    float want;
  };
  // The input becomes a fraction of the source range, which is then applied to the target: 2.5 in
  // 0..10 is 0.25, giving 125 in 100..200. For the source 10..0 it is (2.5 - 10) / (0 - 10) =
  // 0.75. The reversed target works out at 175, which is below its x of 200, so the clamp returns
  // 200.
  const Case cases[] = {
      {{0, 10}, -5, {100, 200}, 100},   // below
      {{0, 10}, 2.5f, {100, 200}, 125},  // inside
      {{0, 10}, 15, {100, 200}, 200},   // above
      {{3, 3}, 7, {100, 200}, 100},     // empty source range
      {{0, 10}, 2.5f, {200, 100}, 200},  // reversed target: Clamp's lower test wins
      {{10, 0}, 2.5f, {0, 1}, 0.75f},    // reversed source range maps backwards
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(GameUtil::Remap(c.range, c.input, c.toRange), c.want)
        << "range (" << c.range.x << ", " << c.range.y << ") input " << c.input;
}

TEST(GameUtilRanges, BoundsAreReadNotCompared) {
  // Min is simply x and Max is y, whatever their order. Clamp therefore sees 3 below the "minimum"
  // 5 and returns 5, although 3 lies between the two numbers.
  const Vec2 reversed{5, 2};
  EXPECT_EQ(GameUtil::Max(reversed), 2);
  EXPECT_EQ(GameUtil::Min(reversed), 5);
  EXPECT_EQ(GameUtil::Clamp(reversed, 3), 5) << "the lower test runs first";
  EXPECT_FLOAT_EQ(GameUtil::Lerp({0, 10}, 1.5f), 10) << "percent clamped";
  EXPECT_FLOAT_EQ(GameUtil::ClampLerp({0, 10}, 0.3f), 3);
}

TEST(GameUtilRanges, StrictComparisons) {
  EXPECT_FALSE(GameUtil::InRangeX(1, 1, 3));
  EXPECT_FALSE(GameUtil::InRangeX(3, 1, 3));
  EXPECT_TRUE(GameUtil::InRangeX(2, 1, 3));
  // The distance is exactly 0.5, and these values have no rounding in binary, so this tests the
  // edge itself: a distance equal to the limit is not near.
  EXPECT_FALSE(GameUtil::IsNear(1, 1.5f, 0.5f));
  EXPECT_TRUE(GameUtil::IsNear(1, 1.4f, 0.5f));
  // Only y counts. The second point is larger in x and z and still the first is higher; below, an
  // equal y is not lower.
  EXPECT_TRUE(GameUtil::HigherThan({0, 2, 0}, {9, 1, 9}));
  EXPECT_FALSE(GameUtil::LowerThan({0, 2, 0}, {-9, 2, -9}));
}

TEST(GameUtilRanges, RandomInRangeIncludesBothEndsAndFollowsTheRangeOrder) {
  korrin::Random::Seed(7);
  for (int i = 0; i < 200; ++i) {
    // The range is given from high to low, so the bounds below are swapped: results must still lie
    // in 2..4.
    float v = GameUtil::Random(Vec2{4, 2});
    EXPECT_GE(v, 2);
    EXPECT_LE(v, 4);
  }
}

TEST(GameUtilVectors, RotatePicksTheAxisFromTheExactDirection) {
  struct Case {
    Vec3 direction;
    Vec3 input;
    Vec3 want;  // turned by 90 degrees
  };
  // For forward, back, up and down the inputs are chosen so that the quarter turn ends on the
  // direction itself. The direction is matched exactly: (0, 0, 2) points forward but is not the
  // unit vector, so it gets the fallback axis right. That is the same axis forward uses, hence the
  // same result.
  const Case cases[] = {
      {Vec3::forward(), {0, 1, 0}, {0, 0, 1}},  // about right
      {Vec3::back(), {0, 1, 0}, {0, 0, -1}},    // about left
      {Vec3::up(), {1, 0, 0}, {0, 1, 0}},       // about forward
      {Vec3::down(), {1, 0, 0}, {0, -1, 0}},    // about back
      {Vec3::right(), {1, 0, 0}, {0, 0, -1}},   // about up
      {Vec3::left(), {1, 0, 0}, {0, 0, 1}},     // about down
      {{0, 0, 2}, {0, 1, 0}, {0, 0, 1}},        // not a unit direction: about right
      {{0.7f, 0.7f, 0}, {0, 1, 0}, {0, 0, 1}},  // not one of the six: about right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction.x << "," << c.direction.y << "," << c.direction.z);
    ExpectVec(GameUtil::Rotate(c.input, c.direction, 90), c.want);
    // The shortcut has to agree with the general form on the whole table, fallback rows included.
    ExpectVec(GameUtil::Rotate90(c.input, c.direction), c.want);
  }
}

TEST(GameUtilVectors, SettersAndZeroTest) {
  ExpectVec(GameUtil::SetY({1, 2, 3}, 9), {1, 9, 3});
  // A length of 1e-8 still counts as zero and 1e-7 does not, so the cut-off lies in that small
  // span.
  EXPECT_FALSE(GameUtil::NotZeroMagnitue(Vec3{1e-8f, 0, 0}));
  EXPECT_TRUE(GameUtil::NotZeroMagnitue(Vec3{1e-7f, 0, 0}));
  EXPECT_FALSE(GameUtil::NotZeroMagnitue(Vec2{0, 0}));
}

TEST(GameUtilRandom, CirclePointsStayInTheirPlane) {
  korrin::Random::Seed(3);
  // The plane forms are the quarter turns of the xy point that Rotate makes.
  Vec3 xzOnce = GameUtil::RandomInCircleXZ(1);
  // Seeding again makes the next call draw the same point, so the two forms can be compared.
  // Turning (x, y, 0) about right gives (x, 0, y); turning it about up, as for the YZ form, gives
  // (0, y, -x).
  korrin::Random::Seed(3);
  ExpectVec(xzOnce, GameUtil::Rotate(GameUtil::RandomInCircleXY(1), Vec3::forward(), 90));
  korrin::Random::Seed(3);
  Vec3 yzOnce = GameUtil::RandomInCircleYZ(1);
  korrin::Random::Seed(3);
  ExpectVec(yzOnce, GameUtil::Rotate(GameUtil::RandomInCircleXY(1), Vec3::right(), 90));

  for (int i = 0; i < 100; ++i) {
    Vec3 xz = GameUtil::RandomInCircleXZ(2);
    // The flat coordinate must be exactly 0. A real quarter turn in floats can leave a tiny
    // remainder, which is why the comparison with Rotate above has a tolerance and this one has
    // none.
    EXPECT_EQ(xz.y, 0);
    EXPECT_LE(xz.Magnitude(), 2 + kTol);
    Vec3 yz = GameUtil::RandomInCircleYZ(2);
    EXPECT_EQ(yz.x, 0);
    EXPECT_LE(yz.Magnitude(), 2 + kTol);
    Vec3 xy = GameUtil::RandomInCircleXY(0.5f);
    EXPECT_EQ(xy.z, 0);
    EXPECT_LE(xy.Magnitude(), 0.5f + kTol);
  }
}

TEST(GameUtilRandom, PicksCoverTheListAndRefuseAnEmptyOne) {
  korrin::Random::Seed(5);
  const std::vector<int> list{1, 2, 3};
  const int array[] = {7, 8};
  // The drawn value is used directly as the index, so there are four slots for the values 1 to 3.
  // Slot 0 must stay empty, because 0 is not in the list.
  std::vector<int> seen(4, 0);
  for (int i = 0; i < 100; ++i) {
    ++seen[static_cast<size_t>(GameUtil::Random(list))];
    int a = GameUtil::Random(array);
    EXPECT_TRUE(a == 7 || a == 8);
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
  // There is no element to return, so an empty list is refused with an exception instead of a
  // default value.
  EXPECT_THROW(GameUtil::Random(std::vector<int>{}), std::out_of_range);
}

TEST(GameUtilColors, NegetiveTurnsTheHueAndIsOpaque) {
  // Half a turn of the hue takes red (0 degrees) to cyan (180 degrees). The input alpha of 0.2 is
  // not carried over; the result has alpha 1.
  Color n = GameUtil::Negetive(Color{1, 0, 0, 0.2f});
  EXPECT_NEAR(n.r, 0, kTol);
  EXPECT_NEAR(n.g, 1, kTol);
  EXPECT_NEAR(n.b, 1, kTol);
  EXPECT_EQ(n.a, 1);
}

TEST(GameUtilColors, GradientKeysByIndex) {
  korrin::Gradient g;
  // Colour and alpha keys are separate lists with their own times and lengths. SetKeys takes both,
  // so changing one colour means handing back the alpha keys too.
  g.SetKeys({{Color::red(), 0.0f}, {Color::green(), 0.4f}, {Color::blue(), 1.0f}}, {{1.0f, 0.0f}, {0.5f, 1.0f}});
  EXPECT_EQ(GameUtil::GetColor(g, 1), Color::green());
  EXPECT_EQ(GameUtil::GetStart(g), Color::red());
  EXPECT_EQ(GameUtil::GetEnd(g), Color::blue());

  GameUtil::SetColor(g, 1, Color::yellow());
  GameUtil::SetEnd(g, Color::white());
  ASSERT_EQ(g.colorKeys().size(), 3u);
  EXPECT_EQ(g.colorKeys()[1].color, Color::yellow());
  EXPECT_EQ(g.colorKeys()[1].time, 0.4f) << "the key's time is kept";
  EXPECT_EQ(g.colorKeys()[2].color, Color::white());
  EXPECT_EQ(g.alphaKeys()[1].alpha, 0.5f) << "alpha keys are written back unchanged";

  // Index 3 is one past the last of three keys.
  EXPECT_THROW(GameUtil::GetColor(g, 3), std::out_of_range);
  EXPECT_THROW(GameUtil::SetColor(g, -1, Color::black()), std::out_of_range);
  // Both calls above threw, and the gradient must be as it was: key 0 is still red.
  EXPECT_EQ(g.colorKeys()[0].color, Color::red());
}

TEST_F(GameUtilTest, SnapshotAndLocalRestore) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  SceneObject* child = SceneObject::CreateChild(parent->transform(), "child");
  child->transform().SetLocalPosition({1, 2, 3});
  child->transform().SetLocalEulerAngles({0, 90, 0});
  child->transform().SetLocalScale({2, 2, 2});

  TransformData saved = GameUtil::Copy(child->transform());
  ExpectVec(saved.position, {11, 2, 3});
  ExpectVec(saved.localPosition, {1, 2, 3});
  EXPECT_EQ(saved.localRotation, Quat::Euler(0, 90, 0));

  child->transform().SetLocalPosition({0, 0, 0});
  child->transform().SetLocalRotation(Quat::identity());
  child->transform().SetLocalScale({1, 1, 1});
  // Moving the parent separates local from world values. Restoring local x = 1 puts the child at
  // -5 + 1 = -4, while restoring the saved world position would have put it back at 11.
  parent->transform().SetPosition({-5, 0, 0});
  GameUtil::RestoreLocal(child->transform(), saved);
  ExpectVec(child->transform().localPosition(), {1, 2, 3});
  SCOPED_TRACE("only the local fields are restored");
  ExpectVec(child->transform().position(), {-4, 2, 3});
  ExpectVec(child->transform().localScale(), {2, 2, 2});
}

TEST_F(GameUtilTest, ToLocalPosNeedsAParent) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({1, 0, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  SceneObject* child = SceneObject::CreateChild(parent->transform(), "child");
  // The world point is taken relative to the parent and divided by its scale: x is (5 - 1) / 2 = 2
  // and y is 4 / 2 = 2. Writing this back as the local position lands on the world point again.
  Vec3 local = GameUtil::ToLocalPos(child->transform(), {5, 4, 0});
  ExpectVec(local, {2, 2, 0});
  child->transform().SetLocalPosition(local);
  ExpectVec(child->transform().position(), {5, 4, 0});
  // The parent object has no parent of its own, so there is no space to convert into and the call
  // throws.
  EXPECT_THROW(GameUtil::ToLocalPos(parent->transform(), {0, 0, 0}), korrin::MissingReference);
}

TEST_F(GameUtilTest, SetAsChildResetsTheLocalPlacement) {
  SceneObject* holder = SceneObject::Create("holder");
  holder->transform().SetPosition({3, 3, 3});
  holder->transform().SetEulerAngles({0, 45, 0});
  SceneObject* go = SceneObject::Create("go");
  go->transform().SetPosition({-1, 0, 0});
  go->transform().SetLocalScale({5, 5, 5});
  // The world position, rotation and scale that go had before are dropped: it takes on the
  // holder's placement and a local scale of 1.
  GameUtil::SetAsChild(*go, holder->transform());
  EXPECT_EQ(go->transform().parent(), &holder->transform());
  ExpectVec(go->transform().position(), {3, 3, 3});
  EXPECT_EQ(go->transform().rotation(), holder->transform().rotation());
  ExpectVec(go->transform().localScale(), {1, 1, 1});
}

TEST_F(GameUtilTest, DestroyAllChildrenAtTheEndOfTheFrameWhilePlaying) {
  SceneObject* parent = SceneObject::Create("parent");
  GameUtil::DestroyAllChildren(parent->transform());  // no children: nothing happens
  EXPECT_EQ(parent->transform().childCount(), 0);

  for (int i = 0; i < 3; ++i) SceneObject::CreateChild(parent->transform(), "c");
  // The Ref reports whether its object still exists, which a raw pointer could not do after the
  // destruction.
  korrin::Ref<SceneObject> first = &parent->transform().GetChild(0)->sceneObject();
  GameUtil::DestroyAllChildren(parent->transform());
  EXPECT_TRUE(first.alive()) << "deferred while playing";
  Step();
  EXPECT_FALSE(first.alive());
  EXPECT_EQ(parent->transform().childCount(), 0);

  for (int i = 0; i < 2; ++i) SceneObject::CreateChild(parent->transform(), "c");
  // The play flag is shared by the engine, so its value is saved and put back straight after the
  // call, before the result is checked.
  const bool playing = korrin::Application::isPlaying();
  korrin::Application::SetPlaying(false);
  GameUtil::DestroyAllChildren(parent->transform());
  korrin::Application::SetPlaying(playing);
  EXPECT_EQ(parent->transform().childCount(), 0) << "at once outside play";
}

TEST_F(GameUtilTest, ScaleAboutAPivot) {
  SceneObject* go = SceneObject::Create("go");
  go->transform().SetLocalPosition({3, 1, 0});
  go->transform().SetLocalScale({1, 2, 1});
  // The third argument is the new scale, not a factor. The offset from the pivot grows by new over
  // old: x is 2 / 1 = 2, so the offset 3 - 1 = 2 becomes 4. In y the factor is 1 / 2, but the
  // offset is 0 and nothing moves.
  GameUtil::ScaleAround(go->transform(), {1, 1, 0}, {2, 1, 3});
  ExpectVec(go->transform().localPosition(), {5, 1, 0});  // x: 1 + 2 * 2; y on the pivot
  ExpectVec(go->transform().localScale(), {2, 1, 3});

  // Here the last argument is a factor on the current scale: 2, 1, 3 becomes 1, 2, 3. The position
  // follows with the same factors: x is 1 + (5 - 1) * 0.5 = 3 and y is 0 + 1 * 2 = 2.
  GameUtil::ScaleAroundRelative(go->transform(), {1, 0, 0}, {0.5f, 2, 1});
  ExpectVec(go->transform().localPosition(), {3, 2, 0});
  ExpectVec(go->transform().localScale(), {1, 2, 3});
}

TEST_F(GameUtilTest, LerpHelpersStepByDeltaTimeTimesSpeed) {
  SceneObject* go = SceneObject::Create("go");
  // The helpers read the frame's delta time, so a frame has to run first. The share of the way is
  // delta times speed: 0.02 * 5 = 0.1.
  Step();  // a 0.02 s frame
  GameUtil::LerpPosition(go->transform(), {10, 0, 0}, 5);  // a tenth of the way
  ExpectVec(go->transform().position(), {1, 0, 0});
  // 0.02 * 100 = 2 would overshoot to x = 5; the share is limited to 1.
  GameUtil::LerpScale(go->transform(), {3, 1, 1}, 100);  // clamped to the whole way
  ExpectVec(go->transform().localScale(), {3, 1, 1});
  GameUtil::LerpRotation(go->transform(), Vec3{1, 0, 0}, 1000);
  EXPECT_EQ(go->transform().rotation(), Quat::LookRotation({1, 0, 0}));
}

TEST_F(GameUtilTest, SmoothDampFollowsTheShorterWayAndSettles) {
  const Quat target = Quat::Euler(0, 120, 0);
  // Negating all four components gives the same rotation. Damping towards it component by
  // component would go the long way round, so the helper has to pick the nearer sign.
  const Quat negated{-target.x, -target.y, -target.z, -target.w};

  // The derivative is state that SmoothDamp updates and needs again in the next call. Each damped
  // rotation has its own and keeps it across frames; sharing one would mix two motions.
  Quat rot = Quat::identity(), deriv{0, 0, 0, 0};
  Quat rotNeg = rot, derivNeg{0, 0, 0, 0};
  float lastAngle = Quat::Angle(rot, target);
  for (int frame = 0; frame < 100; ++frame) {
    Step();
    rot = GameUtil::SmoothDamp(rot, target, deriv, 0.2f, korrin::mathf::kInfinity);
    rotNeg = GameUtil::SmoothDamp(rotNeg, negated, derivNeg, 0.2f, korrin::mathf::kInfinity);
    // Damping the four components separately leaves the unit sphere, so the result must have been
    // normalised to pass this check.
    EXPECT_NEAR(Quat::Dot(rot, rot), 1, 1e-5f);
    // What is left of the velocity is tangent to the unit sphere at the result.
    EXPECT_NEAR(Quat::Dot(deriv, rot), 0, 1e-4f);
    EXPECT_EQ(rotNeg, rot) << "q and -q are the same target";
    float angle = Quat::Angle(rot, target);
    // The angle may not grow from frame to frame: the motion approaches the target without
    // overshooting. The small allowance is for rounding.
    EXPECT_LE(angle, lastAngle + 1e-3f) << "frame " << frame;
    lastAngle = angle;
  }
  // 100 frames of 0.02 s are 2 s, ten times the smooth time of 0.2 s.
  EXPECT_LT(lastAngle, 0.5f);
}

TEST_F(GameUtilTest, SmoothDampWithoutElapsedTimeChangesNothing) {
  // Before the first frame no time has passed.
  Quat deriv{0.1f, 0.2f, 0.3f, 0.4f};
  // No Step runs in this test, so the delta time is 0. A velocity computed as change over time
  // would not be finite, so both the rotation and the derivative must come back as they were.
  Quat rot = Quat::Euler(10, 0, 0);
  Quat out = GameUtil::SmoothDamp(rot, Quat::Euler(0, 90, 0), deriv, 0.1f, 100);
  EXPECT_EQ(out.x, rot.x);
  EXPECT_EQ(out.w, rot.w);
  EXPECT_EQ(deriv.x, 0.1f);
  EXPECT_EQ(deriv.w, 0.4f);
}

// About a point: a turn by a whole number of degrees about a random axis through the point, which
// carries the position along; the angles differ from call to call (seeded source). Without a
// point: a uniformly random rotation, whose angle from the identity averages pi / 2 + 2 / pi.
TEST_F(GameUtilTest, RandomRotationTurnsByWholeDegrees) {
  korrin::Random::Seed(2024);
  korrin::Transform& tf = SceneObject::Create("go")->transform();
  tf.SetPosition({3, 0, 0});
  const Vec3 center{1, 0, 0};
  std::set<long> angles;
  for (int i = 0; i < 60; ++i) {
    const Quat before = tf.rotation();
    const Vec3 offset = tf.position() - center;
    GameUtil::RandomRotation(tf, center);
    // Undoing the earlier rotation leaves only this call's turn. With the inverse on the right,
    // the turn is in world axes and can be applied directly to the world offset below.
    const Quat turn = tf.rotation() * before.Inverse();
    // The turn's angle, the short way (0..180): whole when the angle drawn was whole.
    const float sine = Vec3{turn.x, turn.y, turn.z}.Magnitude();
    // The absolute value of w folds angles above 180 back: a turn of 270 degrees reads as 90,
    // which is still whole. Unlike acos, atan2 stays accurate for small angles.
    const float degrees = 2 * std::atan2(sine, std::fabs(turn.w)) * korrin::mathf::kRad2Deg;
    EXPECT_NEAR(degrees, std::round(degrees), 0.01f) << "call " << i;
    // Rounding removes the float error, so equal angles count once in the set.
    angles.insert(std::lround(degrees));
    const Vec3 moved = tf.position() - center;
    const Vec3 expected = turn * offset;
    EXPECT_NEAR(moved.x, expected.x, 1e-3f);
    EXPECT_NEAR(moved.y, expected.y, 1e-3f);
    EXPECT_NEAR(moved.z, expected.z, 1e-3f);
  }
  // A fixed angle would leave one entry in the set. Repeats are expected among 60 draws, so the
  // limit is 40 and not 60.
  EXPECT_GT(angles.size(), 40u) << "the angle is drawn anew each call";

  // Each component of a uniformly turned vector is uniform on -1..1: mean 0, mean square 1/3.
  double angleSum = 0;
  Vec3 forwardSum, squares;
  // With 2000 draws the mean forward vector of a uniform source is typically about 1 / sqrt(2000)
  // = 0.022 long, so the limit of 0.06 below leaves room for chance. Fewer draws would need wider
  // limits.
  constexpr int kDraws = 2000;
  for (int i = 0; i < kDraws; ++i) {
    GameUtil::RandomRotation(tf);
    const Quat q = tf.rotation();
    EXPECT_NEAR(Quat::Dot(q, q), 1, 1e-5f);
    // Rounding can push |w| slightly above 1, where acos returns NaN and would spoil the whole
    // sum; min prevents that.
    angleSum += 2 * std::acos(std::min(1.0f, std::fabs(q.w)));
    const Vec3 f = q * Vec3::forward();
    forwardSum = forwardSum + f;
    squares = squares + Vec3{f.x * f.x, f.y * f.y, f.z * f.z};
  }
  // The expected mean is 1.571 + 0.637 = 2.207 radians, about 126 degrees. Drawing the angle
  // evenly from 0..180 would average only 90.
  EXPECT_NEAR(angleSum / kDraws, 3.14159265 / 2 + 2 / 3.14159265, 0.05);
  EXPECT_LT((forwardSum / static_cast<float>(kDraws)).Magnitude(), 0.06f) << "every direction alike";
  // The mean vector alone could not tell an even spread from one that favours both ends of an
  // axis, since opposite directions cancel; the squares do not.
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(squares[axis] / kDraws, 1.0f / 3, 0.025f) << "axis " << axis;
}

TEST_F(GameUtilTest, PhysicsStepFollowsTheTimeScale) {
  struct Case {
    float scale;
    float step;
  };
  // The step is 0.02 s times the scale. The order matters: the case with scale 2 must come last,
  // because the paused check below expects its 0.04 to remain.
  for (Case c : {Case{0.5f, 0.01f}, Case{1.0f, 0.02f}, Case{2.0f, 0.04f}}) {
    korrin::Time::SetTimeScale(c.scale);
    GameUtil::UpdatePhysicsTimeScale();
    EXPECT_FLOAT_EQ(korrin::Time::fixedDeltaTime(), c.step) << "time scale " << c.scale;
  }
  // Paused: no game time passes, so the last usable step stays.
  korrin::Time::SetTimeScale(0);
  GameUtil::UpdatePhysicsTimeScale();
  EXPECT_FLOAT_EQ(korrin::Time::fixedDeltaTime(), 0.04f);
}

TEST_F(GameUtilTest, NamedSingletonSurvivesLoads) {
  // The scenes have no build function, since only the change from one to the other matters here.
  engine.SetSceneList({{"a", nullptr}, {"b", nullptr}});
  engine.LoadSceneNow(0);
  SceneObject* go = GameUtil::NewSingleton("Keeper");
  korrin::Ref<SceneObject> ref = go;
  EXPECT_EQ(go->name(), "Keeper");
  ExpectVec(go->transform().position(), {0, 0, 0});
  korrin::Scenes::Load(1);
  // The load is carried out during the frame, so the active scene and the survivor are checked
  // after it.
  Step();
  EXPECT_EQ(korrin::Scenes::activeIndex(), 1);
  EXPECT_TRUE(ref.alive());
}

TEST_F(GameUtilTest, SceneHelpersLoadByName) {
  // Each build function counts its own runs. The first scene is built once by LoadSceneNow; the
  // second is built once by OpenScene and again by ReloadScene, which must pick the active scene
  // and not the first in the list.
  int builds[2] = {0, 0};
  engine.SetSceneList({{"first", [&](korrin::Scene&) { ++builds[0]; }}, {"second", [&](korrin::Scene&) { ++builds[1]; }}});
  engine.LoadSceneNow(0);
  GameUtil::OpenScene("second");
  Step();
  EXPECT_EQ(korrin::Scenes::activeName(), "second");
  GameUtil::ReloadScene();
  Step();
  EXPECT_EQ(builds[0], 1);
  EXPECT_EQ(builds[1], 2);
}

TEST(TryTrue, FirstTryIsFalseThenAlwaysTrue) {
  TryTrue latch;
  // Reading the latch does not set it, so the first Try after this still returns false. Try
  // returns the value from before the call and then leaves it true.
  EXPECT_FALSE(latch);
  EXPECT_FALSE(latch.Try());
  EXPECT_TRUE(latch.Try());
  EXPECT_TRUE(latch.Try());
  EXPECT_TRUE(latch);

  latch = false;  // a new value starts it again
  EXPECT_FALSE(latch.Try());
  // A latch that starts as true has no false first try.
  TryTrue set = true;
  EXPECT_TRUE(set.Try());
}

}  // namespace
