// Object pools: reuse without growth, placement, listeners, delayed and bulk despawns, limits.
#include "korrin/pool/object_pool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/recorder.hpp"

using namespace korrin;
using korrin_test::CallLog;
using korrin_test::Recorder;

namespace {

// Records its hooks and its pool notifications into the same log.
struct Spark : Recorder, PoolListener {
  Spark(CallLog* log, std::string who) : Recorder(log, std::move(who)), log_(log) {}
  void OnSpawn(ObjectPool&) override { log_->Add(who(), "OnSpawn"); }
  void OnDespawn(ObjectPool&) override { log_->Add(who(), "OnDespawn"); }
  CallLog* log_;
};

class ObjectPoolTest : public korrin_test::EngineTest {
 protected:
  // The template gets two listeners, one on the root and one on the child, so every copy logs as
  // "spark" and "glow" and the tests can check the order through a hierarchy. Position (0, 1, 0)
  // and scale 2 differ from the identity, so a copy reset to the template's placement can be told
  // from one reset to plain defaults.
  void SetUp() override {
    tmpl = engine.CreateTemplate("spark");
    tmpl->transform().SetLocalPosition({0, 1, 0});
    tmpl->transform().SetLocalScale({2, 2, 2});
    tmpl->AddComponent<Spark>(&log, "spark");
    SceneObject* child = SceneObject::CreateChild(tmpl->transform(), "glow");
    child->AddComponent<Spark>(&log, "glow");
    pool = SceneObject::Create("pool")->AddComponent<ObjectPool>();
    pool->SetTemplate(tmpl);
  }
  SceneObject* tmpl = nullptr;
  ObjectPool* pool = nullptr;
};

}  // namespace

TEST_F(ObjectPoolTest, PreloadStoresCopiesWithoutRunningTheirHooks) {
  // The field is set before the first frame has run, and the copies are expected after that one
  // Step. The total counts stored and spawned copies together, here 3 + 0.
  pool->preload = 3;
  Step();
  EXPECT_EQ(pool->totalCount(), 3);
  EXPECT_EQ(pool->storedCount(), 3);
  EXPECT_EQ(pool->spawnedCount(), 0);
  // The fixture's template carries the same recorders, so an empty log shows that neither it nor
  // the stored copies ran a hook.
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(pool->templateObject(), tmpl);
}

TEST_F(ObjectPoolTest, ReusesCopiesWithoutGrowing) {
  SceneObject* a = pool->Spawn({1, 0, 0}, Quat::identity());
  pool->Despawn(a);
  SceneObject* b = pool->Spawn({2, 0, 0}, Quat::identity());
  EXPECT_EQ(a, b);
  EXPECT_EQ(pool->totalCount(), 1);
  pool->Despawn(b);

  // Many rounds of three at a time never need a fourth copy.
  std::vector<SceneObject*> out;
  // The first round finds the one copy left from above and makes two more; the other 49 rounds
  // must live off those three.
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 3; ++i) out.push_back(pool->Spawn());
    Step();
    for (SceneObject* o : out) pool->Despawn(o);
    // Without the clear, the next round would despawn this round's pointers a second time.
    out.clear();
  }
  EXPECT_EQ(pool->totalCount(), 3);
  EXPECT_EQ(pool->spawnedCount(), 0);
}

TEST_F(ObjectPoolTest, SpawnPlacesUnderTheParentAndResetsScale) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  // The pose is in world space even with a parent: the parent stands at x = 10, so reading back x
  // = 3 means a local x of -7.
  SceneObject* o = pool->Spawn({3, 4, 5}, Quat::AngleAxis(90, Vec3::up()), &parent->transform());
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->activeInHierarchy());
  EXPECT_EQ(o->transform().parent(), &parent->transform());
  EXPECT_EQ(o->transform().position(), Vec3(3, 4, 5));
  EXPECT_EQ(o->transform().rotation(), Quat::AngleAxis(90, Vec3::up()));
  o->transform().SetLocalScale({9, 9, 9});  // a tween squashed it while it was out
  pool->Despawn(o);
  EXPECT_FALSE(o->activeInHierarchy());
  // Without a pose: the template's local placement under the parent.
  SceneObject* again = pool->Spawn(&parent->transform());
  EXPECT_EQ(again, o);
  EXPECT_EQ(again->transform().localPosition(), Vec3(0, 1, 0));
  // The scale of 9 left on the stored copy must give way to the template's 2, not to 1.
  EXPECT_EQ(again->transform().localScale(), Vec3(2, 2, 2));
  // A null parent puts it at the root of the scene.
  pool->Despawn(again);
  SceneObject* root = pool->Spawn({0, 0, 0}, Quat::identity());
  EXPECT_EQ(root->transform().parent(), nullptr);
}

TEST_F(ObjectPoolTest, ListenersHearSpawnsAndDespawnsAfterTheirHooks) {
  SceneObject* o = pool->Spawn();
  pool->Despawn(o);
  pool->Spawn();
  // Parents come before children within each kind of call. OnSpawn waits until the whole copy is
  // enabled, and OnDespawn comes before any OnDisable, so listeners still find the copy active.
  // The second spawn reuses the copy, hence no second OnCreate.
  const std::vector<std::string> want = {
      "spark.OnCreate", "spark.OnEnable", "glow.OnCreate", "glow.OnEnable", "spark.OnSpawn", "glow.OnSpawn",
      "spark.OnDespawn", "glow.OnDespawn", "spark.OnDisable", "glow.OnDisable",
      "spark.OnEnable", "glow.OnEnable", "spark.OnSpawn", "glow.OnSpawn"};
  EXPECT_EQ(log.calls, want);
}

TEST_F(ObjectPoolTest, DelayedDespawnWaitsAndIsDroppedByARespawn) {
  SceneObject* o = pool->Spawn();
  pool->Despawn(o, 0.5);
  // 0.46 s stops short of the 0.5 s delay; the next 0.06 s brings the total to 0.52 s, just past
  // it.
  RunFor(0.46);
  EXPECT_TRUE(o->activeInHierarchy());
  RunFor(0.06);
  EXPECT_FALSE(o->activeInHierarchy());

  // Despawned early and handed out again: the old delayed despawn must not take it back.
  SceneObject* p = pool->Spawn();
  ASSERT_EQ(p, o);
  // Here o, p and q are one object, so the pointer alone cannot tell the old request from the new
  // use. The 0.5 s run below goes well past the 0.3 s deadline.
  pool->Despawn(p, 0.3);
  pool->Despawn(p);
  SceneObject* q = pool->Spawn();
  ASSERT_EQ(q, o);
  RunFor(0.5);
  EXPECT_TRUE(q->activeInHierarchy());
}

TEST_F(ObjectPoolTest, DespawnAllReturnsEveryCopyAndDropsPendingDespawns) {
  SceneObject* a = pool->Spawn();
  SceneObject* b = pool->Spawn();
  pool->Despawn(a, 1.0);
  pool->DespawnAll();
  EXPECT_EQ(pool->spawnedCount(), 0);
  EXPECT_FALSE(b->activeInHierarchy());
  SceneObject* again = pool->Spawn();
  // 1.5 s runs past the 1.0 s deadline set for a, so a request that survived DespawnAll would have
  // had time to fire.
  RunFor(1.5);
  EXPECT_TRUE(again->activeInHierarchy());
}

TEST_F(ObjectPoolTest, CapacityRefusesOrRecyclesTheOldest) {
  LogCapture logs;
  pool->capacity = 2;
  SceneObject* a = pool->Spawn();
  SceneObject* b = pool->Spawn();
  EXPECT_EQ(pool->Spawn(), nullptr);
  EXPECT_EQ(pool->Spawn(), nullptr);
  // Two refused spawns leave a single warning, so a full pool does not flood the log.
  EXPECT_EQ(logs.Count(LogLevel::Warning, "capacity"), 1);
  pool->whenFull = PoolFull::RecycleOldest;
  // The earlier spawns are cleared away so that the counts below cover the recycling alone.
  log.Clear();
  // Recycling takes the copy through a full despawn and spawn, so its listeners can drop state
  // from the previous use. It then counts as the newest, which makes b next in line.
  SceneObject* c = pool->Spawn();
  EXPECT_EQ(c, a);
  EXPECT_EQ(log.Count("spark.OnDespawn"), 1);
  EXPECT_EQ(log.Count("spark.OnSpawn"), 1);
  EXPECT_EQ(pool->Spawn(), b);  // now b is the oldest
  EXPECT_EQ(pool->totalCount(), 2);
}

TEST_F(ObjectPoolTest, ForeignObjectsAreLeftAlone) {
  LogCapture logs;
  SceneObject* stranger = SceneObject::Create("stranger");
  pool->Despawn(stranger);
  EXPECT_TRUE(stranger->activeInHierarchy());
  EXPECT_EQ(logs.Count(LogLevel::Warning, "'stranger' was not made by this pool"), 1);
  EXPECT_FALSE(ObjectPool::DespawnToPool(stranger));

  // Another pool's copy is foreign too; its own pool takes it through the marker.
  ObjectPool* other = SceneObject::Create("other")->AddComponent<ObjectPool>();
  // Both pools copy one template, so ownership has to rest on which pool made the copy, not on
  // what it was copied from.
  other->SetTemplate(tmpl);
  SceneObject* theirs = other->Spawn();
  pool->Despawn(theirs);
  EXPECT_TRUE(theirs->activeInHierarchy());
  EXPECT_EQ(ObjectPool::PoolOf(theirs), other);
  EXPECT_TRUE(ObjectPool::DespawnToPool(theirs));
  EXPECT_FALSE(theirs->activeInHierarchy());
}

TEST_F(ObjectPoolTest, DestroyedCopiesAreDroppedAndReplaced) {
  SceneObject* a = pool->Spawn();
  Destroy(a);
  Step();
  // The dead copy leaves the total after the frame, so the next Spawn has to make a new one
  // instead of handing out a dangling pointer.
  EXPECT_EQ(pool->totalCount(), 0);
  SceneObject* b = pool->Spawn();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool->totalCount(), 1);
  EXPECT_TRUE(pool->Owns(b));
}

TEST_F(ObjectPoolTest, NoTemplateIsAnErrorNamingThePool) {
  LogCapture logs;
  pool->SetTemplate(nullptr);
  EXPECT_EQ(pool->Spawn(), nullptr);
  EXPECT_EQ(logs.Count(LogLevel::Error, "ObjectPool on 'pool': no template"), 1);
}

TEST_F(ObjectPoolTest, CopiedPoolStartsEmptyWithTheSameTemplate) {
  pool->Preload(2);
  // The spawn takes one of the two preloaded copies, so the source pool's total stays at 2 with
  // one stored and one out.
  pool->Spawn();
  SceneObject* copyObj = Instantiate(pool->sceneObject());
  ObjectPool* copy = copyObj->GetComponent<ObjectPool>();
  Step();
  EXPECT_EQ(copy->templateObject(), tmpl);
  EXPECT_EQ(copy->totalCount(), 0);
  EXPECT_EQ(pool->totalCount(), 2);
  SceneObject* fromCopy = copy->Spawn();
  EXPECT_TRUE(copy->Owns(fromCopy));
  EXPECT_FALSE(pool->Owns(fromCopy));
}

TEST_F(ObjectPoolTest, DelayOfWholeFramesNeverSlipsAFrame) {
  // Clock rounding after many frames must not make a 0.5 s despawn take 26 frames of 0.02 s.
  for (int start = 0; start < 400; start += 37) {
    // 0.5 s is 25 frames of 0.02 s: the copy must survive 24 and go on the 25th.
    SceneObject* o = pool->Spawn();
    pool->Despawn(o, 0.5);
    Step(24);
    EXPECT_TRUE(o->activeInHierarchy()) << "started after " << start << " frames";
    Step();
    EXPECT_FALSE(o->activeInHierarchy()) << "started after " << start << " frames";
    // The 12 remaining frames fill each round up to 37, which keeps the clock in step with
    // `start`. The eleven rounds therefore begin at frames 0, 37 and so on up to 370, each with a
    // different amount of accumulated rounding.
    Step(37 - 25);
  }
}
