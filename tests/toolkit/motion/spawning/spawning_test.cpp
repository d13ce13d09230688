/*
 * Runs the piece spawner, the ragdoll and the point-following line in a test engine and checks
 * them by stepping frames. The spawner tests share one rig: pieces leave a pool, fly to a goal 8
 * units along z and go back to the pool, while each return raises a pitch that the tests read back
 * as a sound count. The ragdoll tests link limbs to one body, then freeze and release them. Links
 * and flights advance with the engine's frames, so the lengths passed to Step and RunFor decide
 * what a check sees.
 */
#include <gtest/gtest.h>

#include "effects/AudioNode.hpp"
#include "effects/RisingPitch.hpp"
#include "korrin/audio/audio.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/Spawning.hpp"

using namespace korrin;

class Erupting : public korrin_test::EngineTest {
 protected:
  Erupting() {
    SceneObject* tmpl = engine.CreateTemplate("piece");
    pool = SceneObject::Create("pool")->AddComponent<ObjectPool>();
    pool->SetTemplate(tmpl);
    goal = &SceneObject::Create("goal")->transform();
    goal->SetPosition({0, 0, 8});
    SceneObject* src = SceneObject::Create("source");
    SceneObject* sfx = SceneObject::Create("sfx");
    sfx->AddComponent<AudioSource>()->playOnAwake = false;
    pitch = sfx->AddComponent<RisingPitch>();
    // Longer than the pauses between sounds in these tests, so the pitch keeps climbing and
    // plays() can count from it.
    pitch->resetDelay = 10;
    auto* node = sfx->AddComponent<AudioNode>();
    node->audioClip = AudioClip::Create("pop", synth::Sine(600, 0.02f, 0.5f, 48000), 1, 48000);
    erupt = src->AddComponentWith<ObjectErupt>([&](ObjectErupt& e) {
      e.objectPool = pool;
      e.target = goal;
      e.audioCom = node;
    });
    Step();
  }
  // Counts sounds from the pitch, which starts at 1 and climbs 0.1 a sound: 1.5 gives 5. Rounding
  // is needed because the float division can land just below the whole number.
  int plays() const { return static_cast<int>(std::lround((pitch->currentPitch() - 1.0f) / 0.1f)); }

  ObjectPool* pool = nullptr;
  Transform* goal = nullptr;
  RisingPitch* pitch = nullptr;
  ObjectErupt* erupt = nullptr;
};

TEST_F(Erupting, SpreadSendsEveryObjectAndSoundsOncePerLanding) {
  erupt->Spread(5, 0.3f);
  EXPECT_EQ(pool->spawnedCount(), 5);
  ASSERT_TRUE(erupt->spawnGroupObject());
  EXPECT_EQ(erupt->spawnGroupObject()->name(), "ObjectSpawnGroup");
  // Each piece with its flight's origin and bend point beside it.
  EXPECT_EQ(erupt->spawnGroupObject()->transform().childCount(), 15);
  RunFor(0.48);  // no landing before moveTime
  EXPECT_EQ(plays(), 0);
  EXPECT_EQ(pool->spawnedCount(), 5);
  RunFor(0.34);  // all landed by 0.3 + 0.5
  EXPECT_EQ(plays(), 5);
  EXPECT_EQ(pool->spawnedCount(), 0);
}

TEST_F(Erupting, EruptStreamsOneObjectPerGapEachBackAfterItsFlight) {
  erupt->Erupt(3, 0.2f);
  struct Mark {
    int frame;  // 20 ms frames
    int out;
  };
  // Spawns at 0, 0.2 and 0.4 s; each returns 0.5 s after it left.
  EXPECT_EQ(pool->spawnedCount(), 1);
  int frame = 0;
  // The marks lie just beside the changes: frame 9 is 180 ms, before the second spawn, and 11 is
  // 220 ms, after it. At 26 (520 ms) the first piece is back, so 2 of 3 are out; at 46 (920 ms)
  // the third has returned too. Frame 80 shows that nothing more follows.
  for (Mark m : {Mark{9, 1}, Mark{11, 2}, Mark{21, 3}, Mark{26, 2}, Mark{36, 1}, Mark{46, 0}, Mark{80, 0}}) {
    // Marks count from the start, so the difference is stepped: 9, then 2, then 10.
    Step(m.frame - frame);
    frame = m.frame;
    EXPECT_EQ(pool->spawnedCount(), m.out) << "at " << frame * 20 << " ms";
  }
  EXPECT_EQ(plays(), 3);
}

TEST_F(Erupting, StreamedObjectIsPulledOntoTheTarget) {
  // The 1 s gap keeps the second piece unspawned for the whole test, so child 0 is the one in
  // flight.
  erupt->Erupt(2, 1.0f);
  ASSERT_TRUE(erupt->spawnGroupObject());
  ASSERT_EQ(erupt->spawnGroupObject()->transform().childCount(), 1);
  SceneObject* first = &erupt->spawnGroupObject()->transform().GetChild(0)->sceneObject();
  // Ease in cubic over moveTime: an eighth of the way at half time.
  Step(12);
  Step(1, 0.01);  // 0.25 s
  EXPECT_NEAR(first->transform().position().z, 1, 1e-3);
  Step(11);  // 0.47 s
  // 0.47 s of 0.5 s is 0.94 of the flight; cubed and times 8 that is about 6.64.
  EXPECT_NEAR(first->transform().position().z, 8 * 0.94f * 0.94f * 0.94f, 1e-3);
}

TEST_F(Erupting, CountOfOneSpawnsOnceAndBelowOneNothing) {
  erupt->Erupt(1, 0.1f);
  RunFor(2);
  EXPECT_EQ(plays(), 1);
  erupt->Erupt(0, 0.1f);
  RunFor(1);
  EXPECT_EQ(plays(), 1);
}

TEST_F(Erupting, RemovingTheGroupStopsTheStreamAndReturnsEverything) {
  erupt->Erupt(10, 0.1f);
  RunFor(0.25);
  // Spawned at 0, 0.1 and 0.2 s.
  EXPECT_EQ(pool->spawnedCount(), 3);
  Ref<SceneObject> group = erupt->spawnGroupObject();
  erupt->RemoveSpawnGroup();
  EXPECT_EQ(pool->spawnedCount(), 0);
  RunFor(1);
  EXPECT_EQ(pool->spawnedCount(), 0);
  EXPECT_FALSE(group);
  // None of the three had flown its full 0.5 s, yet each return made its sound; the seven
  // unspawned pieces add nothing.
  EXPECT_EQ(plays(), 3);
}

TEST_F(Erupting, DestroyingTheComponentRemovesTheGroup) {
  erupt->Spread(3, 0);
  Ref<SceneObject> group = erupt->spawnGroupObject();
  Destroy(erupt);
  Step();
  EXPECT_FALSE(group);
  EXPECT_EQ(pool->spawnedCount(), 0);
}

TEST_F(Erupting, NoTargetFailsWhenSpawning) {
  erupt->target.reset();
  // The missing target surfaces in the call itself, as the first piece is spawned, not when the
  // field is cleared.
  EXPECT_THROW(erupt->Spread(1, 0), MissingReference);
  EXPECT_THROW(erupt->Erupt(1, 0), MissingReference);
}

class Ragdolls : public korrin_test::EngineTest {
 protected:
  RagdollComponent* Limb(Vec3 at) {
    SceneObject* o = SceneObject::Create("limb");
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>();
    o->AddComponent<RigidBody>();
    return o->AddComponent<RagdollComponent>();
  }
};

TEST_F(Ragdolls, FrozenUntilAHitReleasesEveryLimb) {
  RagdollComponent* a = Limb({0, 5, 0});
  RagdollComponent* b = Limb({3, 5, 0});
  auto* body = SceneObject::Create("ragdoll")->AddComponentWith<RagdollBody>([&](RagdollBody& r) {
    r.components = {a, b};
  });
  EXPECT_THROW(a->OnHit(), MissingReference);  // before the body is active: no body yet
  Step();
  // Activating the body links it into its limbs; until then OnHit() has no body to pass the hit
  // to.
  EXPECT_EQ(a->body.get(), body);
  body->Freeze();
  // Read after the first Step, in which gravity may already have moved the limbs slightly below 5.
  const float ya = a->transform().position().y, yb = b->transform().position().y;
  RunFor(1);
  EXPECT_NEAR(a->transform().position().y, ya, 1e-5);
  EXPECT_NEAR(b->transform().position().y, yb, 1e-5);
  // The hit goes to limb a, but the release runs through the shared body, so it is checked on b.
  a->OnHit({0, 0, 10});
  EXPECT_EQ(b->rigidbody().constraints(), BodyConstraints::None);
  RunFor(0.5);
  EXPECT_LT(b->transform().position().y, 4.5f);  // both fall
  EXPECT_GT(a->transform().position().z, 1);    // and the hit limb was pushed
}

// The holder is shifted by 10 and turned by 90 degrees, so world points stored unconverted would
// not come back from TransformPoint() as a and b.
TEST_F(Ragdolls, ShapeLineFollowsItsPointsInTheLinesOwnSpace) {
  SceneObject* holder = SceneObject::Create("line");
  holder->transform().SetPosition({10, 0, 0});
  holder->transform().SetRotation(Quat::Euler(0, 90, 0));
  auto* line = holder->AddComponent<Line>();
  Transform& a = SceneObject::Create("a")->transform();
  Transform& b = SceneObject::Create("b")->transform();
  a.SetPosition({1, 2, 3});
  b.SetPosition({-4, 0, 1});
  holder->AddComponentWith<ShapeLine>([&](ShapeLine& s) {
    s.line = line;
    s.pointA = &a;
    s.pointB = &b;
  });
  Step();
  const Vec3 start = holder->transform().TransformPoint(line->start());
  const Vec3 end = holder->transform().TransformPoint(line->end());
  EXPECT_NEAR((start - a.position()).Magnitude(), 0, 1e-4);
  EXPECT_NEAR((end - b.position()).Magnitude(), 0, 1e-4);
  b.SetPosition({0, 7, 0});
  // The points are read again while running; a line set once at the start would still end at (-4,
  // 0, 1).
  Step();
  EXPECT_NEAR((holder->transform().TransformPoint(line->end()) - b.position()).Magnitude(), 0, 1e-4);
}

// Renumbering a layer or renaming a tag fails here.
TEST(ToolkitConstants, LayersAndTags) {
  EXPECT_EQ(Layer::Default, 0);
  EXPECT_EQ(Layer::Obstacle, 3);
  EXPECT_EQ(Layer::Player, 10);
  EXPECT_EQ(Tag::Player, "Player");
  EXPECT_EQ(Tag::Obstacle, "Obstacle");
  EXPECT_EQ(Tag::Enemy, "Enemy");
}
