/*
 * Checks what Instantiate copies and where the copy ends up. Components and children are
 * duplicated, references between them are redirected to the duplicates, and references that lead
 * out of the hierarchy are kept. Templates serve as originals that never run themselves, so hook
 * logs and update counters tell the two apart. The last test compares world poses for the
 * different ways of giving a parent.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/recorder.hpp"

using namespace korrin;

namespace {
// Holds references inside and outside its own hierarchy; copies must rewrite the inner ones.
struct Linker : Component {
  Ref<SceneObject> self;
  Ref<Transform> child;
  Ref<Linker> sibling;
  // Points at an object that is not under the copied root, so a copy has to keep the same target.
  Ref<SceneObject> outside;
  // Mixes inner and outer targets, so references inside a container must be handled one element at
  // a time.
  std::vector<Ref<Transform>> list;
  int counter = 0;
  void OnUpdate() override { ++counter; }
};
}  // namespace

class Instantiate_ : public korrin_test::EngineTest {};

// Builds a root with one child whose components refer to each other, copies the root, and compares
// each reference with the matching object in the copy.
TEST_F(Instantiate_, RemapsInnerReferencesAndKeepsOuterOnes) {
  SceneObject* outside = SceneObject::Create("outside");
  SceneObject* root = SceneObject::Create("root");
  SceneObject* kid = SceneObject::CreateChild(root->transform(), "kid");
  Linker* a = root->AddComponent<Linker>();
  Linker* b = kid->AddComponent<Linker>();
  a->self = root;
  a->child = &kid->transform();
  a->sibling = b;
  a->outside = outside;
  a->list = {&kid->transform(), &outside->transform()};
  // The two components now refer to each other, so neither copy can get its final reference until
  // both exist.
  b->sibling = a;
  root->transform().SetPosition({1, 2, 3});

  SceneObject* copy = Instantiate(*root);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->transform().childCount(), 1);
  // Fetched from the copy's own hierarchy, so the comparisons below do not depend on the
  // references under test.
  SceneObject* copyKid = &copy->transform().GetChild(0)->sceneObject();
  Linker* ca = copy->GetComponent<Linker>();
  Linker* cb = copyKid->GetComponent<Linker>();
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->self.get(), copy);
  EXPECT_EQ(ca->child.get(), &copyKid->transform());
  EXPECT_EQ(ca->sibling.get(), cb);
  EXPECT_EQ(cb->sibling.get(), ca);
  EXPECT_EQ(ca->outside.get(), outside);
  // The same list yields a redirected element and a kept one.
  EXPECT_EQ(ca->list[0].get(), &copyKid->transform());
  EXPECT_EQ(ca->list[1].get(), &outside->transform());
  EXPECT_EQ(copy->name(), "root");
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
  // The original is untouched.
  EXPECT_EQ(a->sibling.get(), b);
  EXPECT_EQ(a->self.get(), root);
}

// Update counters show who runs: after three steps the template's component is still at 0, while
// the copies, including the one on a child, are at 3.
TEST_F(Instantiate_, TemplatesAreNeverUpdatedAndCopiesAre) {
  SceneObject* tpl = engine.CreateTemplate("Block");
  Linker* inTemplate = tpl->AddComponent<Linker>();
  SceneObject* part = SceneObject::CreateChild(tpl->transform(), "part");
  part->AddComponent<Linker>();
  EXPECT_TRUE(part->isTemplate());
  EXPECT_FALSE(tpl->activeInHierarchy());

  SceneObject* c1 = Instantiate(*tpl, Vec3{0, 0, 5}, Quat::identity());
  SceneObject* c2 = Instantiate(*tpl, Vec3{0, 0, 6}, Quat::identity());
  Step(3);
  EXPECT_EQ(inTemplate->counter, 0);
  EXPECT_EQ(c1->GetComponent<Linker>()->counter, 3);
  EXPECT_EQ(c2->transform().GetChild(0)->sceneObject().GetComponent<Linker>()->counter, 3);
  EXPECT_FALSE(c1->isTemplate());
  EXPECT_EQ(c2->transform().position(), (Vec3{0, 0, 6}));
  // The copy keeps the name, and Find passes over the template that shares it.
  EXPECT_EQ(SceneObject::Find("Block"), c1);
}

TEST_F(Instantiate_, CopyUnderParentAndHooksRun) {
  SceneObject* tpl = engine.CreateTemplate("T");
  tpl->AddComponent<korrin_test::Recorder>(&log, "t");
  EXPECT_TRUE(log.calls.empty()) << "templates get no hooks";
  SceneObject* holder = SceneObject::Create("holder");
  holder->transform().SetPosition({10, 0, 0});
  SceneObject* copy = Instantiate(*tpl, &holder->transform());
  EXPECT_EQ(copy->transform().parent(), &holder->transform());
  // The template was never moved, so ending up at the holder's position shows that this call keeps
  // local values rather than the world pose.
  EXPECT_EQ(copy->transform().position(), (Vec3{10, 0, 0}));
  // No step has run, so both hooks are called within Instantiate itself.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"t.OnCreate", "t.OnEnable"}));
  // An inactive original gives an inactive copy with no hooks yet.
  tpl->SetActive(false);
  // Cleared after the template is deactivated, so that the log holds just what the next copy
  // causes.
  log.Clear();
  SceneObject* sleeping = Instantiate(*tpl);
  EXPECT_FALSE(sleeping->activeSelf());
  EXPECT_TRUE(log.calls.empty());
  sleeping->SetActive(true);
  // The hooks held back from the inactive copy arrive on its first activation, as many as an
  // active copy gets at once.
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(Instantiate_, NonCopyableComponentIsLeftOutWithALogLine) {
  // The unique_ptr member makes the type non-copyable. The object is still copied, just without
  // this component, and the error line reports the gap.
  struct Unique : Component {
    std::unique_ptr<int> p = std::make_unique<int>(1);
  };
  LogCapture capture;
  SceneObject* o = SceneObject::Create("o");
  o->AddComponent<Unique>();
  SceneObject* copy = Instantiate(*o);
  EXPECT_EQ(copy->GetComponent<Unique>(), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error, "cannot be copied"), 1);
}

namespace {
::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}
}  // namespace

// The child gets a rotated, scaled parent so that its local and world values differ in position,
// rotation and scale. A copy that took local values for world ones would be caught.
TEST_F(Instantiate_, CopyOfAChildStandsWhereTheOriginalStands) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({4, -2, 7});
  parent->transform().SetEulerAngles({10, 35, -20});
  parent->transform().SetLocalScale({2, 2, 2});
  SceneObject* child = SceneObject::CreateChild(parent->transform(), "child");
  child->transform().SetLocalPosition({1, 2, 3});
  child->transform().SetLocalEulerAngles({0, 90, 15});
  child->transform().SetLocalScale({1, 0.5f, 3});
  const Transform& from = child->transform();

  SceneObject* elsewhere = SceneObject::Create("elsewhere");
  elsewhere->transform().SetPosition({-5, 0, 1});
  elsewhere->transform().SetEulerAngles({0, -60, 0});
  // Both parents are scaled uniformly, so their rotations add no shear and the same world pose can
  // be reached under either.
  elsewhere->transform().SetLocalScale({0.5f, 0.5f, 0.5f});

  struct Case {
    const char* what;
    Transform* parent;
    // Matters under a parent. The null parent case passes false and still expects the world pose.
    bool worldPositionStays;
  };
  for (const Case& c : {Case{"without a parent", nullptr, false}, Case{"under a parent, world pose kept",
                                                                       &elsewhere->transform(), true}}) {
    SCOPED_TRACE(c.what);
    SceneObject* copy = Instantiate(*child, c.parent, c.worldPositionStays);
    ASSERT_NE(copy, nullptr);
    const Transform& to = copy->transform();
    EXPECT_EQ(to.parent(), c.parent);
    EXPECT_TRUE(Near(to.position(), from.position()));
    EXPECT_TRUE(Near(to.lossyScale(), from.lossyScale()));
    // The parent's 2 times the child's {1, 0.5, 3} gives {2, 1, 6}. Under elsewhere, scaled by
    // 0.5, the copy needs a local scale of {4, 2, 12} to match.
    EXPECT_TRUE(Near(to.lossyScale(), {2, 1, 6}));
    // Same pose: every local point lands on the same world point.
    for (Vec3 p : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{-2, 3, 0.5f}})
      EXPECT_TRUE(Near(to.TransformPoint(p), from.TransformPoint(p), 1e-3f));
  }
  // Placed at a given pose without a parent: the original's world scale.
  SceneObject* placed = Instantiate(*child, Vec3{9, 9, 9}, Quat::identity());
  EXPECT_TRUE(Near(placed->transform().position(), {9, 9, 9}));
  EXPECT_TRUE(Near(placed->transform().lossyScale(), {2, 1, 6}));
  // Under a parent without keeping the world pose: the original's local values.
  SceneObject* local = Instantiate(*child, &elsewhere->transform(), false);
  // Here the world pose is free to change, since the unchanged local values are now applied under
  // a different parent.
  EXPECT_TRUE(Near(local->transform().localPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(local->transform().localScale(), {1, 0.5f, 3}));
}
