// The cast probes: sphere sweeps with reflection, single and multi-hit rays, the pointer ray, and
// sphere overlaps, each keeping the result of its last query.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/probes/OverlapSphere.hpp"
#include "game/probes/RayCast.hpp"
#include "game/probes/SphereCast.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics_world.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  // The bound is inclusive, so a tolerance of 0 asks for an exact match.
  if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// The game's layers and tags.
constexpr int kDefault = 0, kObstacle = 3, kPlayer = 10;

// Blocks to hit and probes to cast at them, on top of the engine fixture. Tests place the blocks,
// call Step() and only then query.
class Probes : public korrin_test::EngineTest {
 protected:
  // The position is the box's centre and size its full extent: a wall at z = 10 that is 1 deep has
  // its near face at z = 9.5. The layer is what a probe's mask filters on; the tag is what
  // CompareHitResult compares.
  SceneObject* Block(const std::string& name, Vec3 at, Vec3 size, const char* tag, int layer) {
    SceneObject* o = SceneObject::Create(name);
    o->SetTag(tag);
    o->SetLayer(layer);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>(size);
    return o;
  }
  // Adds the probe with its default fields. Fields that matter while the component is being
  // created need AddComponentWith instead, as the castCount tests do.
  template <class P>
  P* Probe(Vec3 at = Vec3::zero()) {
    SceneObject* o = SceneObject::Create("probe");
    o->transform().SetPosition(at);
    return o->AddComponent<P>();
  }
};

// --- SphereCast ---------------------------------------------------------------------------------

TEST_F(Probes, SphereCastDefaultsAndKeptResult) {
  SphereCast* s = Probe<SphereCast>();
  EXPECT_EQ(s->maxDistance, 50);
  EXPECT_EQ(s->radius, 1);
  EXPECT_FALSE(s->hitSomething);
  Block("wall", {0, 0, 10}, {20, 4, 1}, "Obstacle", kObstacle);
  Step();
  s->layerMask = LayerBit(kObstacle);
  s->radius = 0.5f;
  const Vec3 dir{0, 0, 3};  // not unit length
  ASSERT_TRUE(s->CastOne({0, 0, 0}, dir));
  EXPECT_TRUE(s->hitSomething);
  EXPECT_TRUE(Near(s->lastDirection, dir, 0)) << "kept exactly as passed";
  EXPECT_TRUE(Near(s->hitPos(), {0, 0, 9.5f}));
  EXPECT_TRUE(Near(s->hitNormal(), {0, 0, -1}));
  // The distance is how far the sphere's centre travels, not how far away the contact is: the face
  // at 9.5 less the radius 0.5. The length 3 of the direction does not scale it.
  EXPECT_NEAR(s->hitResult.distance, 9.0f, 1e-4f);
  EXPECT_TRUE(s->CompareHitResult("Obstacle"));
  EXPECT_FALSE(s->CompareHitResult("Enemy"));
  // The mask decides: a mask without the wall's layer sees nothing.
  s->layerMask = LayerBit(kPlayer);
  EXPECT_FALSE(s->CastOne({0, 0, 0}, dir));
  // A miss also clears the flag left by the earlier hit.
  EXPECT_FALSE(s->hitSomething);
}

TEST_F(Probes, SphereCastSquareOnReflectsStraightBack) {
  Block("far wall", {0, 0, 10}, {20, 4, 1}, "Obstacle", kObstacle);
  Block("near wall", {0, 0, -10}, {20, 4, 1}, "Obstacle", kObstacle);
  Step();
  SphereCast* s = Probe<SphereCast>();
  s->layerMask = kAllLayers;
  s->radius = 0.3f;
  ASSERT_TRUE(s->CastOne({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(Near(s->relectDirection(), {0, 0, -1}, 1e-6f));
  ASSERT_TRUE(s->CastReflect());
  EXPECT_EQ(s->hitResult.transform->sceneObject().name(), "near wall");
  EXPECT_TRUE(Near(s->hitPos(), {0, 0, -9.5f}));
  EXPECT_TRUE(Near(s->lastDirection, {0, 0, -1}, 1e-6f));
  // From the hit point the sphere overlaps the near wall; it moves on to the far one.
  ASSERT_TRUE(s->CastReflect());
  EXPECT_EQ(s->hitResult.transform->sceneObject().name(), "far wall");
  // The sweep starts with its centre on the hit point at z = -9.5, so the centre covers the 19
  // units to the far face at 9.5 less the radius.
  EXPECT_NEAR(s->hitResult.distance, 19 - 0.3f, 1e-4f);
}

TEST_F(Probes, SphereCastPreviewChainBouncesThroughAWalledBox) {
  for (auto [name, at, size] : {std::tuple{"+x", Vec3{6, 0, 0}, Vec3{1, 4, 13}}, {"-x", Vec3{-6, 0, 0}, Vec3{1, 4, 13}},
                                 {"+z", Vec3{0, 0, 6}, Vec3{13, 4, 1}}, {"-z", Vec3{0, 0, -6}, Vec3{13, 4, 1}}})
    Block(name, at, size, "Obstacle", kObstacle);
  Block("enemy", {2, 0, 2}, {1, 1, 1}, "Enemy", kObstacle);
  Step();
  SphereCast* s = Probe<SphereCast>();
  s->layerMask = LayerBit(kObstacle);
  s->radius = 0.3f;
  ASSERT_TRUE(s->CastOne({0, 0, -4}, Quat::Euler(0, 27, 0) * Vec3::forward()));
  // The opening cast counts as the first bounce, so the loop makes 11 reflections.
  int bounces = 1;
  while (bounces < 12 && (s->CompareHitResult("Obstacle") || s->CompareHitResult("Enemy"))) {
    const Vec3 from = s->hitPos();
    ASSERT_TRUE(s->CastReflect()) << "a closed box always has a next wall";
    EXPECT_GT(s->hitResult.distance, 0.1f) << "moved on from the surface it started on";
    EXPECT_GT((s->hitPos() - from).Magnitude(), 0.1f);
    // Every hit point lies on a surface: inside the box's walls' inner faces.
    EXPECT_LE(std::fabs(s->hitPos().x), 5.5f + 1e-4f);
    EXPECT_LE(std::fabs(s->hitPos().z), 5.5f + 1e-4f);
    ++bounces;
  }
  // Fewer would mean that the chain ended on a hit with neither tag.
  EXPECT_EQ(bounces, 12);
}

TEST_F(Probes, SphereCastCompareAfterAMissFails) {
  Step();
  SphereCast* s = Probe<SphereCast>();
  s->layerMask = kAllLayers;
  EXPECT_FALSE(s->CastOne({0, 0, 0}, {1, 0, 0}));
  // After a miss there is no hit object whose tag could be compared, so the call throws rather
  // than returning false.
  EXPECT_THROW(s->CompareHitResult("Obstacle"), MissingReference);
}

// --- RayCast ------------------------------------------------------------------------------------

class RayProbes : public Probes {
 protected:
  // Near faces stand at z = 1.75, 3.75 and 5.75. Only the last block is on the player layer, so a
  // mask can pick it out from behind the other two.
  void ThreeInARow() {
    Block("first", {0, 0, 2}, {1, 1, 0.5f}, "Enemy", kObstacle);
    Block("second", {0, 0, 4}, {1, 1, 0.5f}, "Enemy", kObstacle);
    Block("player", {0, 0, 6}, {1, 1, 0.5f}, "Player", kPlayer);
    Step();
  }
};

TEST_F(RayProbes, DefaultsAndTheArrayMadeAtCreation) {
  RayCast* r = Probe<RayCast>();
  EXPECT_EQ(r->castCount, 2);
  EXPECT_EQ(r->maxDistance, 50);
  EXPECT_EQ(r->hitResult.size(), 2u);
  LogCapture captured;
  // The array was sized to 2 when the component was created, so a cast is capped at the smaller of
  // the two numbers: 2 here, and 0 once castCount is set to 0 below.
  r->castCount = 5;
  ThreeInARow();
  r->layerMask = kAllLayers;
  EXPECT_TRUE(r->Cast({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(r->Cast({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(r->hitResult.size(), 2u) << "not resized";
  EXPECT_EQ(r->hitCount, 2);
  EXPECT_EQ(captured.Count(LogLevel::Warning, "castCount 5 was set after creation"), 1) << "said once";
  // A smaller count set late is still the most a cast keeps.
  r->castCount = 0;
  EXPECT_FALSE(r->Cast({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(r->hitCount, 0);
}

TEST_F(RayProbes, CastCountSetBeforeCreationSizesTheArray) {
  ThreeInARow();
  SceneObject* o = SceneObject::Create("probe");
  // The initialiser runs before the array is made, so all three blocks fit.
  RayCast* r = o->AddComponentWith<RayCast>([](RayCast& p) { p.castCount = 3; });
  ASSERT_EQ(r->hitResult.size(), 3u);
  r->layerMask = kAllLayers;
  EXPECT_TRUE(r->Cast({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(r->hitCount, 3);
}

TEST_F(RayProbes, CastCountOneIsASingleHitRay) {
  ThreeInARow();
  // Set up the way a scene does: the field is set before the component is created.
  RayCast* r = SceneObject::Create("probe")->AddComponentWith<RayCast>([](RayCast& p) { p.castCount = 1; });
  ASSERT_EQ(r->hitResult.size(), 1u);
  r->layerMask = kAllLayers;
  EXPECT_TRUE(r->Cast({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(r->hitCount, 1);
  EXPECT_EQ(r->hitResult[0].transform->sceneObject().name(), "first") << "the nearest";
  // Nothing lies behind the origin; the count has to fall back to 0 from the earlier hit.
  EXPECT_FALSE(r->Cast({0, 0, 0}, {0, 0, -1}));
  EXPECT_EQ(r->hitCount, 0);
}

TEST_F(RayProbes, CastCountTwoKeepsTwoOfTheHits) {
  ThreeInARow();
  RayCast* r = Probe<RayCast>();
  r->layerMask = kAllLayers;
  EXPECT_TRUE(r->Cast({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(r->hitCount, 2);
  // Not sorted by distance, so check each kept hit against the row's geometry: the near face of
  // a block at z, half a unit deep, is at z - 0.25.
  const std::map<std::string, float> faces{{"first", 1.75f}, {"second", 3.75f}, {"player", 5.75f}};
  // A set, so the same block kept twice would leave one name and fail the size check.
  std::set<std::string> kept;
  for (int i = 0; i < 2; ++i) {
    const CastHit& h = r->hitResult[static_cast<size_t>(i)];
    ASSERT_TRUE(h.transform);
    const std::string& name = h.transform->sceneObject().name();
    ASSERT_TRUE(faces.count(name)) << name;
    EXPECT_NEAR(h.distance, faces.at(name), 1e-3f) << name;
    EXPECT_TRUE(Near(h.point, {0, 0, faces.at(name)}, 1e-3f)) << name;
    kept.insert(name);
  }
  EXPECT_EQ(kept.size(), 2u) << "two different blocks";
  const std::vector<Vec3> points = r->list();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(Near(points[1], r->GetPoint(1), 0));
  EXPECT_TRUE(Near(r->GetNormal(0), {0, 0, -1}));
  EXPECT_THROW(r->GetPoint(2), std::out_of_range);
  // The look-ahead of an enemy: only the player's layer.
  r->layerMask = LayerBit(kPlayer);
  // The player is found although two blocks stand in front of it, because the mask leaves them out
  // of the query.
  EXPECT_EQ(r->CastOne({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(r->hitResult[0].transform->sceneObject().tag(), "Player");
}

TEST_F(RayProbes, SingleMissWritesTheEmptyRecord) {
  ThreeInARow();
  RayCast* r = Probe<RayCast>();
  r->layerMask = kAllLayers;
  // Fills the record first, so the checks after the miss prove that it was overwritten and not
  // just never written.
  ASSERT_EQ(r->CastOne({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(r->CastOne({0, 0, 0}, {0, 1, 0}), 0);
  EXPECT_FALSE(r->hitSomethings());
  EXPECT_TRUE(Near(r->hitPos(), Vec3::zero(), 0));
  EXPECT_TRUE(Near(r->hitNormal(), Vec3::zero(), 0));
  EXPECT_FALSE(r->hitResult[0].transform);
}

TEST_F(RayProbes, ReflectUsesTheLastDirectionCastFromAPoint) {
  Block("wall", {0, 0, 5}, {20, 4, 1}, "Obstacle", kObstacle);
  Block("side", {5, 0, 0}, {1, 4, 20}, "Obstacle", kObstacle);
  Step();
  RayCast* r = Probe<RayCast>();
  r->layerMask = kAllLayers;
  // From a point, at 45 degrees into the wall.
  ASSERT_EQ(r->CastOne({0, 0, 0}, {1, 0, 1}), 1);
  // Kept to show that casting with a Ray leaves it alone, while casting from a point and direction
  // sets it.
  const Vec3 fromPoint = r->lastDirection;
  // A ray cast does not change lastDirection...
  ASSERT_EQ(r->CastOne(Ray({0, 0, 0}, {0, 0, 1})), 1);
  EXPECT_TRUE(Near(r->lastDirection, fromPoint, 0));
  // ...so the reflection mirrors (1, 0, 1), from the ray's hit point (0, 0, 4.5).
  EXPECT_TRUE(Near(r->Reflect(r->lastDirection), Vec3{1, 0, -1}.Normalized(), 1e-6f));
  // Starting at (0, 0, 4.5), x grows as fast as z falls, so the side block's face at x = 4.5 is
  // met at z = 0.
  ASSERT_EQ(r->CastReflect(), 1);
  EXPECT_EQ(r->hitResult[0].transform->sceneObject().name(), "side");
  EXPECT_TRUE(Near(r->hitPos(), {4.5f, 0, 0}));
  EXPECT_TRUE(Near(r->lastDirection, Vec3{1, 0, -1}.Normalized(), 1e-6f)) << "CastReflect casts from a point";
}

TEST_F(RayProbes, TouchRayComesFromTheMainCamera) {
  Block("target", {3, 2, 10}, {1, 1, 1}, "Enemy", kObstacle);
  Step();
  RayCast* r = Probe<RayCast>();
  r->layerMask = kAllLayers;
  Step();  // started without a camera
  // Through the provider set below, this pixel becomes the origin (3, 2, 0), straight in front of
  // the target, whose near face is at z = 9.5.
  input.SetPointer({300, 200}, false);
  Step();
  EXPECT_THROW(r->touchRay(), MissingReference);
  EXPECT_THROW(r->CastTouch(), MissingReference);
  // A stand-in for the render layer's camera: pixels / 100 on a plane, looking forward.
  Physics::SetScreenRayProvider([](Vec2 p) { return Ray({p.x / 100, p.y / 100, 0}, Vec3::forward()); });
  EXPECT_THROW(r->touchRay(), MissingReference) << "taken at the start, not yet updated";
  // The probe looks for the camera when it starts and here; installing a provider later does not
  // reach it by itself.
  r->UpdateCamera();
  EXPECT_TRUE(Near(r->touchRay().origin, {3, 2, 0}, 1e-6f));
  EXPECT_TRUE(r->CastTouch());
  EXPECT_TRUE(Near(r->hitPos(), {3, 2, 9.5f}));
  // A probe that starts after the camera exists takes it by itself.
  RayCast* late = Probe<RayCast>();
  late->layerMask = kAllLayers;
  // Lets the new probe start, which is when it takes the camera.
  Step();
  EXPECT_TRUE(late->CastTouch());
}

// --- OverlapSphere ------------------------------------------------------------------------------

TEST_F(Probes, OverlapSphereFindsWithinItsRadius) {
  // Odd blocks are on the obstacle layer and even ones on the default layer, which gives the mask
  // checks below something to separate.
  for (int i = 1; i <= 6; ++i) Block("block", {float(i), 0, 0}, {0.5f, 0.5f, 0.5f}, "Enemy", i % 2 ? kObstacle : kDefault);
  OverlapSphere* o = Probe<OverlapSphere>();
  EXPECT_EQ(o->resultMax, 20);
  EXPECT_EQ(o->radius, 5);
  EXPECT_THROW(o->Overlap(), MissingReference) << "the array is made at the start";
  Step();
  EXPECT_EQ(o->hitResult.size(), 20u);
  o->layerMask = kAllLayers;
  EXPECT_TRUE(o->Overlap());
  EXPECT_EQ(o->overlapCount, 5) << "blocks 1..5 reach within 5 (faces at i - 0.25)";
  EXPECT_TRUE(o->hasOverlaped());
  // Overlap(3) keeps the radius for later calls.
  EXPECT_TRUE(o->Overlap(3));
  // Block 3 begins at 2.75 and block 4 at 3.75, outside the radius.
  EXPECT_EQ(o->overlapCount, 3);
  EXPECT_EQ(o->radius, 3);
  EXPECT_TRUE(o->Overlap());
  EXPECT_EQ(o->overlapCount, 3);
  o->layerMask = LayerBit(kObstacle);
  EXPECT_TRUE(o->Overlap());
  EXPECT_EQ(o->overlapCount, 2) << "blocks 1 and 3";
  o->layerMask = LayerBit(kPlayer);
  EXPECT_FALSE(o->Overlap());
  EXPECT_FALSE(o->hasOverlaped());
  // Moving the probe moves the sphere; resultMax changes do not resize.
  o->transform().SetPosition({10, 0, 0});
  // Changed after the start, so the array keeps its 20 places and both hits still fit.
  o->resultMax = 1;
  o->layerMask = kAllLayers;
  Step();
  EXPECT_TRUE(o->Overlap(5));
  // The sphere reaches back to x = 5: block 5 ends at 5.25, block 4 already at 4.25.
  EXPECT_EQ(o->overlapCount, 2) << "blocks 5 and 6";
  EXPECT_EQ(o->hitResult.size(), 20u);
}

TEST_F(Probes, OverlapSphereCapacityBoundsTheResult) {
  for (int i = 0; i < 8; ++i) Block("block", {float(i) * 0.1f, 0, 0}, {0.2f, 0.2f, 0.2f}, "Enemy", kDefault);
  OverlapSphere* o = Probe<OverlapSphere>();
  // Set before the step that starts the probe, so it does size the array, unlike the late change
  // in the test above.
  o->resultMax = 3;
  o->layerMask = kAllLayers;
  Step();
  // All eight blocks are within reach, and the three places bound the count.
  EXPECT_TRUE(o->Overlap(2));
  EXPECT_EQ(o->overlapCount, 3);
  for (const auto& c : o->hitResult) EXPECT_TRUE(c);
}

}  // namespace
