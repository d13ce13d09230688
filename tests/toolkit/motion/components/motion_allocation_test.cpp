// Steady frames of the followers, tracers, springs and pooled eruptions allocate nothing once warm.
#include <gtest/gtest.h>

#include "korrin/pool/object_pool.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/Followers.hpp"
#include "motion/PathMotion.hpp"
#include "motion/Spawning.hpp"

using namespace korrin;
using MotionAllocations = korrin_test::EngineTest;

TEST_F(MotionAllocations, FollowersTracersAndEruptionsAllocateNothingOnceWarm) {
  Transform& goal = SceneObject::Create("goal")->transform();
  goal.SetPosition({0, 0, 8});
  Transform& mover = SceneObject::Create("mover")->transform();

  SceneObject* follower = SceneObject::Create("follower");
  follower->AddComponentWith<FollowPosition>([&](FollowPosition& f) {
    f.target = &mover;
    f.properties = FollowPosition::Property::PositionX | FollowPosition::Property::PositionY |
                   FollowPosition::Property::PositionZ;
  });
  follower->AddComponentWith<FollowRotation>([&](FollowRotation& f) { f.target = &mover; });
  follower->AddComponent<LookForward>();
  SceneObject* spring = SceneObject::Create("spring");
  spring->AddComponentWith<LerpPoint>([&](LerpPoint& l) {
    l.startPos = &mover;
    l.endPos = &goal;
  });
  auto* line = SceneObject::Create("line")->AddComponent<Line>();
  line->sceneObject().AddComponentWith<ShapeLine>([&](ShapeLine& s) {
    s.line = line;
    s.pointA = &mover;
    s.pointB = &goal;
  });

  SceneObject* tmpl = engine.CreateTemplate("piece");
  auto* pool = SceneObject::Create("pool")->AddComponent<ObjectPool>();
  pool->SetTemplate(tmpl);
  auto* erupt = SceneObject::Create("erupt")->AddComponentWith<ObjectErupt>([&](ObjectErupt& e) {
    e.objectPool = pool;
    e.target = &goal;
  });

  float t = 0;
  // One round asks for six pieces with Spread and four with Erupt, then runs 60 frames. That must
  // be long enough for the pieces to finish their flights and return, because the next round
  // reuses them.
  auto round = [&] {
    erupt->Spread(6, 0.2f);
    erupt->Erupt(4, 0.1f);
    for (int i = 0; i < 60; ++i) {
      t += 0.02f;
      // The mover changes place in every frame, so whatever tracks it has real work to do; with a
      // target at rest, an allocating path could go unvisited.
      mover.SetPosition({std::sin(t) * 3, std::cos(t), t});
      Step();
    }
  };
  // Warm: every pool copy has flown both kinds of flight, so it carries both tracers, a constraint
  // and its flight helpers.
  for (int i = 0; i < 12; ++i) round();
  // The size is read after the twelve warm rounds, so the last check compares with a pool that has
  // already grown to its working size.
  const int copies = pool->totalCount();
  // The window opens only here: the setup and warm rounds above may allocate, the two rounds below
  // may not.
  korrin_test::AllocationWindow window;
  round();
  round();
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // A piece still out here could not be reused by the next round, which would then need a new
  // copy.
  EXPECT_EQ(pool->spawnedCount(), 0);
  EXPECT_EQ(pool->totalCount(), copies);  // the pool did not grow either
}
