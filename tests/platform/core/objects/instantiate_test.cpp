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
  Ref<SceneObject> outside;
  std::vector<Ref<Transform>> list;
  int counter = 0;
  void OnUpdate() override { ++counter; }
};
}  // namespace

class Instantiate_ : public korrin_test::EngineTest {};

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
  b->sibling = a;
  root->transform().SetPosition({1, 2, 3});

  SceneObject* copy = Instantiate(*root);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->transform().childCount(), 1);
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
  EXPECT_EQ(ca->list[0].get(), &copyKid->transform());
  EXPECT_EQ(ca->list[1].get(), &outside->transform());
  EXPECT_EQ(copy->name(), "root");
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
  // The original is untouched.
  EXPECT_EQ(a->sibling.get(), b);
  EXPECT_EQ(a->self.get(), root);
}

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
  EXPECT_EQ(copy->transform().position(), (Vec3{10, 0, 0}));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"t.OnCreate", "t.OnEnable"}));
  // An inactive original gives an inactive copy with no hooks yet.
  tpl->SetActive(false);
  log.Clear();
  SceneObject* sleeping = Instantiate(*tpl);
  EXPECT_FALSE(sleeping->activeSelf());
  EXPECT_TRUE(log.calls.empty());
  sleeping->SetActive(true);
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(Instantiate_, NonCopyableComponentIsLeftOutWithALogLine) {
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
