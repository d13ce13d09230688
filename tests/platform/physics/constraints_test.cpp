// Position and parent constraints: weighted sources, overall weight, rest, offset, locked, active,
// applied after the frame's updates and routines.
#include <stdexcept>

#include "korrin/core/routine.hpp"
#include "korrin/physics/constraints.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

// Checks that constraints place their objects from weighted sources once a frame. The two helpers
// build the usual scene: plain transforms to act as sources, and an object whose rest pose equals
// its starting position. A test then changes sources, weights or flags, calls Step() so the
// constraint is applied, and compares the resulting transform with a blend worked out by hand.
class Constraints : public PhysicsTest {
 protected:
  Transform* Point(const std::string& name, Vec3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    return &o->transform();
  }
  // The rest is set to the spawn position explicitly, so a test that falls back to rest expects
  // the object exactly where it was created.
  PositionConstraint* Follower(Vec3 at) {
    SceneObject* o = SceneObject::Create("follower");
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<PositionConstraint>();
    c->SetTranslationAtRest(at);
    return c;
  }
};

// The result is rest + weight * (source + offset - rest), with the weight held to 0..1. Weight
// 0.25 towards x = 10 gives 2.5, while 2 and -1 give the same poses as 1 and 0.
TEST_F(Constraints, OverallWeightBlendsFromRestToTheSources) {
  Transform* source = Point("source", {10, 0, 0});
  PositionConstraint* c = Follower({0, 0, 0});
  c->AddSource({source, 1});
  struct Case {
    float weight;
    Vec3 expect;
  } cases[] = {{0, {0, 0, 0}}, {0.25f, {2.5f, 0, 0}}, {1, {10, 0, 0}}, {2, {10, 0, 0}}, {-1, {0, 0, 0}}};
  for (const Case& k : cases) {
    c->SetWeight(k.weight);
    Step();
    EXPECT_TRUE(Near(c->transform().position(), k.expect, 1e-5f)) << k.weight;
  }
  // The offset is added to the source side before blending, so at weight 0.5 only half of it
  // shows: halfway from (0, 0, 0) to (10, 1, 0) is (5, 0.5, 0).
  c->SetTranslationOffset({0, 1, 0});
  c->SetWeight(0.5f);
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {5, 0.5f, 0}, 1e-5f));
}

// Source weights count relative to their sum. Three weights of 0.2 act as a third each, giving
// (8/3, 4/3, 0), and 0, 1, 1 gives the midpoint of mid and target, (4, 2, 0).
TEST_F(Constraints, SourcesBlendByTheirWeightsAndAreFollowedLive) {
  Transform* origin = Point("origin", {0, 0, 0});
  Transform* mid = Point("mid", {0, 4, 0});
  Transform* target = Point("target", {8, 0, 0});
  PositionConstraint* c = Follower({0, 0, 0});
  c->SetSources({{origin, 1}, {mid, 0}, {target, 0}});
  struct Case {
    float w0, w1, w2;
    Vec3 expect;
  } cases[] = {
      {1, 0, 0, {0, 0, 0}},  {0, 0, 1, {8, 0, 0}},  {0.5f, 0, 0.5f, {4, 0, 0}},
      {0, 1, 1, {4, 2, 0}},  {0.2f, 0.2f, 0.2f, {8 / 3.0f, 4 / 3.0f, 0}},
  };
  for (const Case& k : cases) {
    c->SetSource(0, {origin, k.w0});
    c->SetSource(1, {mid, k.w1});
    c->SetSource(2, {target, k.w2});
    Step();
    EXPECT_TRUE(Near(c->transform().position(), k.expect, 1e-5f)) << k.w0 << " " << k.w1 << " " << k.w2;
  }
  c->SetSources({{origin, 0}, {mid, 0}, {target, 1}});
  // Only the source moves here, with no call on the constraint, so the pose must be read from the
  // source again on each application.
  target->SetPosition({8, 0, 3});
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {8, 0, 3}, 1e-5f));
}

// A null or destroyed source drops out together with its weight: (2 + 6) / 2 = 4, where counting
// the null's weight would give 8 / 3. The rest has z = 1 and the sources z = 0, so the final
// fallback to rest can't be mistaken for a leftover pose.
TEST_F(Constraints, MissingSourcesAreIgnored) {
  Transform* a = Point("a", {2, 0, 0});
  Transform* b = Point("b", {6, 0, 0});
  PositionConstraint* c = Follower({0, 0, 1});
  c->SetSources({{a, 1}, {b, 1}, {nullptr, 1}});
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {4, 0, 0}, 1e-5f));
  DestroyNow(&b->sceneObject());
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {2, 0, 0}, 1e-5f));
  DestroyNow(&a->sceneObject());
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {0, 0, 1}, 1e-5f)) << "no usable source: at rest";
}

TEST_F(Constraints, InactiveOrDisabledConstraintsPlaceNothing) {
  Transform* source = Point("source", {5, 0, 0});
  PositionConstraint* c = Follower({0, 0, 0});
  c->AddSource({source, 1});
  c->SetConstraintActive(false);
  Step();
  EXPECT_TRUE(Near(c->transform().position(), Vec3::zero(), 0));
  c->SetConstraintActive(true);
  c->SetEnabled(false);
  Step();
  EXPECT_TRUE(Near(c->transform().position(), Vec3::zero(), 0));
  // Disabling the component also takes it out of the system's count, and enabling it registers it
  // again.
  EXPECT_EQ(ConstraintSystem::Of(engine).count(), 0);
  c->SetEnabled(true);
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {5, 0, 0}, 1e-6f));
}

// Moves its object during OnUpdate and its source from a routine; the constraint has the last word.
struct Mover : Component {
  Transform* source = nullptr;
  void OnUpdate() override { transform().SetPosition({-100, 0, 0}); }
  // Never finishes by itself, and source must be set before the first resume, since it is
  // dereferenced without a check.
  Routine Drag() {
    for (;;) {
      co_await WaitFrames{1};
      source->SetPosition(source->position() + Vec3{1, 0, 0});
    }
  }
};

TEST_F(Constraints, ApplyAfterUpdatesAndRoutines) {
  Transform* source = Point("source", {0, 0, 0});
  PositionConstraint* c = Follower({0, 0, 0});
  c->AddSource({source, 1});
  Mover* m = c->sceneObject().AddComponent<Mover>();
  m->source = source;
  m->StartRoutine(m->Drag());
  Step(3);
  // Equality with the source's current position shows that the constraint ran after both the -100
  // written in OnUpdate and the routine's latest move in the same frame.
  EXPECT_TRUE(Near(c->transform().position(), source->position(), 1e-6f));
  EXPECT_GT(source->position().x, 1.5f);
}

// At weight 0.5 between rest 0 and source 10 the object sits at x = 5. Locked, an outside move is
// overwritten; unlocked, it is absorbed, so the object keeps y = 3 and then moves 1 when the
// source moves 2.
TEST_F(Constraints, UnlockedKeepsMovesMadeElsewhere) {
  Transform* source = Point("source", {10, 0, 0});
  PositionConstraint* c = Follower({0, 0, 0});
  c->AddSource({source, 1});
  c->SetWeight(0.5f);
  Step();
  ASSERT_TRUE(Near(c->transform().position(), {5, 0, 0}, 1e-6f));
  // Locked (the default): a move by other code is undone at the next application.
  c->transform().SetPosition({5, 3, 0});
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {5, 0, 0}, 1e-6f));
  // Unlocked: the move stays, and the object follows the source from there.
  c->SetLocked(false);
  c->transform().SetPosition({5, 3, 0});
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {5, 3, 0}, 1e-5f));
  source->SetPosition({12, 0, 0});
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {6, 3, 0}, 1e-5f)) << "half the source's move, at weight 0.5";
  // At weight 0 a move becomes the new rest.
  c->SetWeight(0);
  // This step applies weight 0 before the object is moved, so the move to (1, 1, 1) is the only
  // change left to be taken up as the new rest.
  Step();
  c->transform().SetPosition({1, 1, 1});
  Step();
  EXPECT_TRUE(Near(c->translationAtRest(), {1, 1, 1}, 1e-6f));
}

TEST_F(Constraints, OnlyTheChosenAxesAreDriven) {
  Transform* source = Point("source", {4, 5, 6});
  PositionConstraint* c = Follower({0, 0, 0});
  c->AddSource({source, 1});
  c->SetTranslationAxes(Axes::X | Axes::Z);
  c->transform().SetPosition({1, 2, 3});
  Step();
  // The undriven y keeps the 2 set by code; it is not pulled to the rest value 0.
  EXPECT_TRUE(Near(c->transform().position(), {4, 2, 6}, 1e-6f));
}

TEST_F(Constraints, BadIndexNamesTheObjectAndChangesNothing) {
  Transform* source = Point("source", {5, 0, 0});
  PositionConstraint* c = Follower({0, 0, 1});
  c->sceneObject().SetName("Tracer");
  c->AddSource({});
  EXPECT_FALSE(c->GetSource(0).sourceTransform);
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {0, 0, 1}, 1e-6f)) << "an empty source leaves it at rest";
  // Weights are divided by their sum, so a lone source at 0.5 counts in full. The separate overall
  // weight is what blends towards rest.
  c->SetSource(0, {source, 0.5f});
  EXPECT_EQ(c->GetSource(0).sourceTransform.get(), source);
  EXPECT_EQ(c->GetSource(0).weight, 0.5f);
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {5, 0, 0}, 1e-6f)) << "one source, whatever its weight";
  try {
    c->SetSource(3, {});
    FAIL() << "no throw";
  } catch (const std::out_of_range& e) {
    // The message must carry the component type, the object's name, the bad index and the source
    // count, so that the faulty call can be found from the text alone.
    EXPECT_NE(std::string(e.what()).find("PositionConstraint on 'Tracer': source 3 is outside the 1 sources"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(c->RemoveSource(-1), std::out_of_range);
  EXPECT_THROW(c->GetSource(1), std::out_of_range);
  // The failed calls left the source and the pose alone.
  EXPECT_EQ(c->sourceCount(), 1);
  // Moving the source after the failed calls shows that the constraint still follows it, not
  // merely that the old pose was left standing.
  source->SetPosition({7, 0, 0});
  Step();
  EXPECT_TRUE(Near(c->transform().position(), {7, 0, 0}, 1e-6f));
}

TEST_F(Constraints, CopiesRegisterOnTheirOwn) {
  Transform* source = Point("source", {3, 0, 0});
  PositionConstraint* c = Follower({0, 0, 0});
  c->AddSource({source, 1});
  // The copy follows the same outside source but has its own entry in the system, which therefore
  // outlives the original's removal at the end of the frame.
  SceneObject* copy = Instantiate(c->sceneObject());
  EXPECT_EQ(ConstraintSystem::Of(engine).count(), 2);
  Step();
  EXPECT_TRUE(Near(copy->transform().position(), {3, 0, 0}, 1e-6f));
  Destroy(&c->sceneObject());
  Step();
  EXPECT_EQ(ConstraintSystem::Of(engine).count(), 1);
}

TEST_F(Constraints, ParentConstraintCarriesTheObjectWithItsSource) {
  Transform* carrier = Point("carrier", {0, 0, 0});
  SceneObject* o = SceneObject::Create("rider");
  o->transform().SetPositionAndRotation({0, 1, 2}, Quat::Euler(0, 10, 0));
  auto* c = o->AddComponent<ParentConstraint>();
  c->AddSource({carrier, 1});
  c->SetTranslationAtRest({0, 1, 2});
  c->SetRotationAtRest(Quat::Euler(0, 10, 0));
  // Called once the source is present and the rider is posed, this records the rider's pose
  // relative to the carrier, so the first application leaves it in place.
  c->CaptureOffsets();
  Step();
  EXPECT_TRUE(Near(o->transform().position(), {0, 1, 2}, 1e-5f)) << "captured offsets keep it in place";
  // Turned a quarter about y and moved: the rider turns and moves with it, as a child would.
  carrier->SetPositionAndRotation({5, 0, 0}, Quat::Euler(0, 90, 0));
  Step();
  // The quarter turn about y carries the offset's z = 2 onto x, giving 5 + 2, and the rotation
  // adds up to 90 + 10 = 100 degrees.
  EXPECT_TRUE(Near(o->transform().position(), {5 + 2, 1, 0}, 1e-5f));
  EXPECT_TRUE(o->transform().rotation() == Quat::Euler(0, 100, 0));
  // Half weight: halfway between rest and the carried pose.
  c->SetWeight(0.5f);
  Step();
  // Rest (0, 1, 2) and carried pose (7, 1, 0) meet at (3.5, 1, 1); the angles 10 and 100 meet at
  // 55.
  EXPECT_TRUE(Near(o->transform().position(), {3.5f, 1, 1}, 1e-5f));
  EXPECT_TRUE(o->transform().rotation() == Quat::Euler(0, 55, 0));
  // Only the position: rotation left as it is.
  c->SetWeight(1);
  c->SetRotationAxes(Axes::None);
  o->transform().SetRotation(Quat::identity());
  Step();
  EXPECT_TRUE(o->transform().rotation() == Quat::identity());
  c->RemoveSource(0);
  EXPECT_EQ(c->sourceCount(), 0);
  // Offsets are kept per source, so removing the last source leaves no valid offset index.
  EXPECT_THROW(c->GetOffset(0), std::out_of_range);
}

}  // namespace
}  // namespace physics_test
