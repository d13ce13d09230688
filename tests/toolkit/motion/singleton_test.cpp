/*
 * Pins down when a self-creating singleton comes into being, how its object is named and when it
 * is replaced. The tests ask a small component for its instance, around scene loads and
 * destruction, and read back the object it sits on. A static counter of init calls, reset by the
 * fixture, tells a newly made instance from one that was merely returned.
 */
#include "motion/MonoSingleton.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "korrin/core/scene.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace Bar {
class Foo : public MonoSingleton<Foo> {
 public:
  static constexpr std::string_view kFullTypeName = "Bar.Foo";
  // Static, so it outlives a single test's engine; the fixture sets it back to 0 before each test.
  static inline int inits = 0;
  void ComponentInit() override { ++inits; }
};
}  // namespace Bar

namespace {

using korrin::SceneObject;

class MonoSingletonTest : public korrin_test::EngineTest {
 protected:
  MonoSingletonTest() {
    Bar::Foo::inits = 0;
    engine.SetSceneList({{"one", nullptr}, {"two", nullptr}});
    engine.LoadSceneNow(0);
  }
  int FooCount() {
    std::vector<Bar::Foo*> all;
    korrin::FindAllOfType(all, true);
    return static_cast<int>(all.size());
  }
};

TEST_F(MonoSingletonTest, FirstUseCreatesOneNamedObjectThatSurvivesLoads) {
  Bar::Foo* a = Bar::Foo::instance();
  Bar::Foo* b = Bar::Foo::instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Bar::Foo::inits, 1);
  EXPECT_EQ(a->sceneObject().name(), "~Bar.Foo");
  EXPECT_EQ(a->transform().position(), korrin::Vec3::zero());
  EXPECT_TRUE(a->sceneObject().survivesSceneLoads());
  EXPECT_EQ(FooCount(), 1);

  korrin::Scenes::Load(1);
  Step();
  EXPECT_EQ(Bar::Foo::instance(), a);
  EXPECT_EQ(Bar::Foo::inits, 1);
}

TEST_F(MonoSingletonTest, HandPlacedComponentDoesNotRegister) {
  SceneObject* placed = SceneObject::Create("placed");
  Bar::Foo* byHand = placed->AddComponent<Bar::Foo>();
  // instance() does not adopt the component placed above: it makes its own, so two are found.
  Bar::Foo* used = Bar::Foo::instance();
  EXPECT_NE(used, byHand);
  EXPECT_EQ(FooCount(), 2);
}

TEST_F(MonoSingletonTest, DestroyedInstanceIsReplacedOnNextUse) {
  // A Ref rather than a raw pointer, since alive() is asked after the Step() that removes the
  // object.
  korrin::Ref<Bar::Foo> first = Bar::Foo::instance();
  korrin::Destroy(&first->sceneObject());
  Bar::Foo* second = Bar::Foo::instance();  // the first is on its way out this frame
  EXPECT_NE(second, first.get());
  Step();
  EXPECT_FALSE(first.alive());
  EXPECT_EQ(Bar::Foo::instance(), second);
  // One init per created instance, first and second; the repeated instance() call adds none.
  EXPECT_EQ(Bar::Foo::inits, 2);
  EXPECT_EQ(second->sceneObject().name(), "~Bar.Foo");
}

TEST_F(MonoSingletonTest, GenericNewSingletonNamesByTheDeclaredTypeName) {
  Bar::Foo* made = GameUtil::NewSingleton<Bar::Foo>();
  EXPECT_EQ(made->sceneObject().name(), "~Bar.Foo");
  EXPECT_TRUE(made->sceneObject().survivesSceneLoads());
  EXPECT_EQ(Bar::Foo::inits, 0) << "only instance() calls ComponentInit";
}

}  // namespace
