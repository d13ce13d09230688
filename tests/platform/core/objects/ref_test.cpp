/*
 * Checks what a Ref says about its target over time: usable while the target lives, null and
 * throwing on use once it is gone, and not fooled when a new object takes over the old slot.
 * Destroy takes effect with the next Step, DestroyNow within the call.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

class Ref_ : public korrin_test::EngineTest {};

namespace {
struct Marker : Component {
  int value = 7;
};
}  // namespace

TEST_F(Ref_, DeadAfterDestroy) {
  SceneObject* o = SceneObject::Create("o");
  Marker* m = o->AddComponent<Marker>();
  Ref<SceneObject> obj = o;
  Ref<Marker> comp = m;
  EXPECT_TRUE(obj);
  EXPECT_EQ(comp->value, 7);
  Destroy(o);
  EXPECT_TRUE(comp) << "alive until the end of the step";
  Step();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(comp);
  EXPECT_EQ(comp.get(), nullptr);
  // Dead is not the same as never set: this ref once had a target.
  EXPECT_FALSE(comp.unset());
  EXPECT_THROW((void)comp->value, MissingReference);
  EXPECT_THROW((void)*obj, MissingReference);
}

TEST_F(Ref_, EmptyRefThrowsOnUse) {
  Ref<Marker> none;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none.unset());
  EXPECT_TRUE(none == nullptr);
  try {
    (void)none->value;
    FAIL() << "expected MissingReference";
  } catch (const MissingReference& e) {
    EXPECT_NE(std::string(e.what()).find("not set"), std::string::npos);
  }
}

TEST_F(Ref_, StaleAfterManySlotReuses) {
  SceneObject* first = SceneObject::Create("first");
  Ref<SceneObject> stale = first;
  const uint32_t index = stale.id().index;
  DestroyNow(first);
  // Reuse slots many times over; the stale ref must never see a newcomer.
  int reusedSameSlot = 0;
  for (int i = 0; i < 100000; ++i) {
    SceneObject* o = SceneObject::Create("churn");
    Ref<SceneObject> r = o;
    // The bool adds 0 or 1, counting the newcomers that got the old index.
    reusedSameSlot += r.id().index == index;
    ASSERT_FALSE(stale);
    ASSERT_TRUE(r);
    DestroyNow(o);
    ASSERT_FALSE(r);
  }
  EXPECT_GT(reusedSameSlot, 0) << "the test must actually recycle the slot";
}

TEST_F(Ref_, CastAndCompare) {
  SceneObject* o = SceneObject::Create("o");
  Marker* m = o->AddComponent<Marker>();
  Ref<Component> base = m;
  Ref<Marker> back = RefCast<Marker>(base);
  EXPECT_EQ(back.get(), m);
  // A cast to the wrong type gives a null ref, not an exception.
  EXPECT_FALSE(RefCast<Transform>(base));
  EXPECT_TRUE(back == m);
  Ref<Marker> copy = back;
  EXPECT_TRUE(copy == back);
}
