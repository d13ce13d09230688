// Scene labels: registration, projection in front of and behind the camera, following after the
// camera moved, and what goes when an agent or a manager goes.
#include <gtest/gtest.h>

#include <cmath>

#include "korrin_test/engine_fixture.hpp"
#include "scene_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;
using scene_test::LabelScene;

class SceneLabels : public korrin_test::EngineTest {
 protected:
  SceneLabels() { scene.Build(engine); }
  ~SceneLabels() override { korrin::Screen::Reset(); }

  // The label copies under the manager that are not on their way out.
  size_t LiveCopies() const {
    size_t n = 0;
    for (korrin::Transform* c : scene.manager->transform().children())
      if (!c->sceneObject().markedForDestroy()) ++n;
    return n;
  }

  LabelScene scene;
};

TEST_F(SceneLabels, TwoAgentsInOneFrameGetTheirOwnCopiesInRegistrationOrder) {
  SceneLabelAgent* a = LabelScene::Agent("first", {0, 0, 10});
  SceneLabelAgent* b = LabelScene::Agent("second", {1, 0, 10});
  Step();
  ASSERT_EQ(scene.manager->list.size(), 2u);
  EXPECT_EQ(scene.manager->list[0].get(), a);
  EXPECT_EQ(scene.manager->list[1].get(), b);
  ASSERT_TRUE(a->label && b->label);
  EXPECT_NE(a->label.get(), b->label.get());
  EXPECT_NE(a->label.get(), scene.prefab);
  EXPECT_EQ(a->label->text(), "first");
  EXPECT_EQ(b->label->text(), "second");
  EXPECT_EQ(scene.prefab->text(), "prefab text");
  EXPECT_EQ(a->label->transform().parent(), &scene.manager->transform());
  EXPECT_TRUE(a->label->sceneObject().activeInHierarchy());
  EXPECT_TRUE(SceneLabelManager::hasSceneLabel());
}

// Where the label of an agent at `at` ends up (camera at the origin looking along +z, 1080 x 1920).
struct ProjectionCase {
  const char* name;
  Vec3 at;
  bool shown;
  Vec3 expected;  // when shown
};

TEST_F(SceneLabels, ProjectionInFrontOfAndBehindTheCamera) {
  const float t = std::tan(scene.cam->fieldOfView * 0.5f * korrin::mathf::kDeg2Rad);
  const float aspect = 1080.0f / 1920.0f;
  const ProjectionCase cases[] = {
      {"10 units ahead at the centre", {0, 0, 10}, true, {540, 960, 10}},
      {"up and right of the centre", {1, 2, 5}, true,
       {540 + 540 * 1 / (5 * t * aspect), 960 + 960 * 2 / (5 * t), 5}},
      {"behind the camera", {0, 0, -10}, false, {}},
      {"behind and off centre (would mirror onto the screen)", {-1, -2, -5}, false, {}},
      {"between the camera and its near plane", {0, 0, 0.1f}, false, {}},
  };
  for (const ProjectionCase& c : cases) {
    SceneLabelAgent* agent = LabelScene::Agent(c.name, c.at);
    Step();
    korrin::Label& label = *agent->label;
    EXPECT_EQ(label.sceneObject().activeInHierarchy(), c.shown) << c.name;
    if (c.shown) {
      const Vec3 p = label.transform().position();
      EXPECT_NEAR(p.x, c.expected.x, 0.05f) << c.name;
      EXPECT_NEAR(p.y, c.expected.y, 0.05f) << c.name;
      EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.name;
    }
    Destroy(&agent->sceneObject());
    Step();
  }
}

TEST_F(SceneLabels, ALabelComesBackWhenItsObjectIsInFrontAgain) {
  SceneLabelAgent* agent = LabelScene::Agent("walker", {0, 0, -4});
  Step();
  EXPECT_FALSE(agent->label->sceneObject().activeSelf());
  agent->transform().SetPosition({0.5f, 0, 4});
  Step();
  ASSERT_TRUE(agent->label->sceneObject().activeSelf());
  EXPECT_EQ(agent->label->transform().position(), scene.cam->WorldToScreenPoint({0.5f, 0, 4}));
  EXPECT_EQ(agent->label->text(), "walker");
}

TEST_F(SceneLabels, AnInactiveOrDisabledAgentHidesItsLabel) {
  SceneLabelAgent* agent = LabelScene::Agent("pooled", {0, 0, 6});
  Step();
  agent->sceneObject().SetActive(false);
  Step();
  EXPECT_FALSE(agent->label->sceneObject().activeSelf());
  agent->sceneObject().SetActive(true);
  Step();
  EXPECT_TRUE(agent->label->sceneObject().activeSelf());
  agent->SetEnabled(false);
  Step();
  EXPECT_FALSE(agent->label->sceneObject().activeSelf());
}

// A shake moves the camera in the camera rig's late update, after the fixed steps and the
// components' updates; frames of 1/60 s include some without a fixed step. The label must sit
// where that frame's camera shows the object, every frame.
TEST_F(SceneLabels, FollowsWhereTheCameraHasMovedToThisFrame) {
  SceneLabelAgent* agent = LabelScene::Agent("target", {0.8f, -0.5f, 7});
  Step(1, 1.0 / 60);
  ScreenShake::HeavyShake();
  float moved = 0;
  Vec3 last = agent->label->transform().position();
  for (int i = 0; i < 30; ++i) {
    // The object moves too, in its own update.
    agent->transform().SetPosition({0.8f + 0.02f * static_cast<float>(i), -0.5f, 7});
    Step(1, 1.0 / 60);
    const Vec3 now = scene.cam->WorldToScreenPoint(agent->transform().position());
    const Vec3 at = agent->label->transform().position();
    EXPECT_NEAR(at.x, now.x, 1e-3) << "frame " << i;
    EXPECT_NEAR(at.y, now.y, 1e-3) << "frame " << i;
    moved = std::max(moved, std::abs(at.x - last.x) + std::abs(at.y - last.y));
    last = at;
  }
  EXPECT_GT(moved, 2.0f) << "the shake did not move the picture";
}

TEST_F(SceneLabels, AGoneAgentTakesItsCopyWithIt) {
  SceneLabelAgent* a = LabelScene::Agent("a", {0, 0, 5});
  SceneLabelAgent* b = LabelScene::Agent("b", {0, 1, 5});
  Step();
  ASSERT_EQ(LiveCopies(), 2u);
  Destroy(&a->sceneObject());
  Step();
  EXPECT_EQ(LiveCopies(), 1u);
  ASSERT_EQ(scene.manager->list.size(), 1u);
  EXPECT_EQ(scene.manager->list[0].get(), b);
}

TEST_F(SceneLabels, UnRegisterOutsideTheListStillTakesTheLabel) {
  SceneLabelAgent* a = LabelScene::Agent("a", {0, 0, 5});
  Step();
  scene.manager->list.clear();
  scene.manager->UnRegister(*a);
  Step();
  EXPECT_EQ(a->label.get(), nullptr);
  EXPECT_EQ(LiveCopies(), 0u);

  // A label from elsewhere loses its text component only; its object stays.
  SceneObject* own = korrin::CreateUiObject("own", &scene.canvas->transform());
  own->AddComponent<korrin::Label>();
  SceneLabelAgent* b = LabelScene::Agent("b", {0, 0, 5});
  Step();
  b->SetLabel(*own->GetComponent<korrin::Label>());
  scene.manager->UnRegister(*b);
  Step();
  EXPECT_FALSE(own->markedForDestroy());
  EXPECT_EQ(own->GetComponent<korrin::Label>(), nullptr);
}

TEST_F(SceneLabels, AgentsWithoutAManagerGetNoLabelLater) {
  Destroy(scene.manager);
  Step();
  EXPECT_FALSE(SceneLabelManager::hasSceneLabel());
  SceneLabelAgent* early = LabelScene::Agent("early", {0, 0, 5});
  Step();
  EXPECT_FALSE(early->label);
  SceneLabelManager* later = scene.MakeManager();
  Step(3);
  EXPECT_FALSE(early->label);
  EXPECT_TRUE(later->list.empty());
  Destroy(&early->sceneObject());
  Step();  // no manager had it: nothing to take away, nothing breaks
}

TEST_F(SceneLabels, TheNewestManagerWinsAndTheOlderOnesLabelsGo) {
  SceneLabelAgent* a = LabelScene::Agent("a", {0, 0, 5});
  Step();
  korrin::Ref<SceneLabelManager> older(scene.manager);
  korrin::Label* oldCopy = a->label.get();
  ASSERT_NE(oldCopy, nullptr);
  SceneLabelManager* newer = scene.MakeManager();
  EXPECT_EQ(SceneLabelManager::instance.get(), newer);
  Step();
  EXPECT_EQ(older.get(), nullptr);
  EXPECT_EQ(a->label.get(), nullptr) << "a label nothing places any more stays frozen on screen";
  SceneLabelAgent* b = LabelScene::Agent("b", {0, 0, 5});
  Step();
  ASSERT_EQ(newer->list.size(), 1u);
  EXPECT_EQ(newer->list[0].get(), b);
}

}  // namespace
