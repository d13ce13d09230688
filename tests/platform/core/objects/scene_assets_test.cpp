// Assets and templates a scene owns go when it unloads; the engine's own stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

struct Data : Asset {
  using Asset::Asset;
  Ref<SceneObject> target;
};

// Points at a part of its own hierarchy, so a copy's reference must be rewritten to the copy.
struct Holder : Component {
  Ref<SceneObject> part;
  Ref<Data> data;
  // Stays null on the template's holder, so only the user object's end is recorded.
  std::vector<std::string>* seen = nullptr;
  void OnDestroy() override {
    // The ref is tested here, during destruction, to learn whether the asset outlived the object.
    if (seen) seen->push_back(std::string("holder gone, data ") + (data ? "alive" : "dead"));
  }
};

// Records what it is told of releases and whether the scene's template was already gone then.
struct ReleaseWatch : EngineSystem {
  std::vector<std::string> released;
  Ref<SceneObject> sceneTemplate;
  void AssetReleased(Asset& a) override {
    released.push_back(a.name() + (sceneTemplate ? " (template alive)" : " (template gone)"));
  }
};

class SceneAssets : public korrin_test::EngineTest {
 protected:
  SceneAssets() {
    watch = &engine.AddSystem<ReleaseWatch>(0);
    // Empty has no builder, so loading it adds nothing and serves to unload the scene before it.
    engine.SetSceneList({{"Built", [this](Scene&) { Build(); }}, {"Empty", nullptr}});
  }

  // What a level builder does: its own material, a template of its effect, and things made once.
  void Build() {
    ++builds;
    // Found by name on later builds, so repeated loads share a single asset; the template below is
    // guarded by its ref instead.
    if (!engine.FindAsset<Data>("shared")) shared = engine.CreateAsset<Data>("shared");
    if (!engineTemplate) engineTemplate = engine.CreateTemplate("engine template");
    // The build number in the name tells which build's asset was released.
    Data* own = engine.CreateSceneAsset<Data>("own " + std::to_string(builds));
    SceneObject* tpl = engine.CreateSceneTemplate("effect");
    SceneObject* part = SceneObject::CreateChild(tpl->transform(), "part");
    tpl->AddComponentWith<Holder>([&](Holder& h) {
      h.part = part;
      h.data = own;
    });
    SceneObject* user = SceneObject::Create("user");
    user->AddComponentWith<Holder>([&](Holder& h) {
      h.data = own;
      h.seen = &seen;
    });
    // Refs do not keep their targets alive, so the fixture and the watch can see them go.
    sceneAsset = own;
    sceneTemplate = tpl;
    watch->sceneTemplate = tpl;
  }

  ReleaseWatch* watch = nullptr;
  int builds = 0;
  Ref<Data> shared, sceneAsset;
  Ref<SceneObject> engineTemplate, sceneTemplate;
  std::vector<std::string> seen;
};

TEST_F(SceneAssets, GoWithTheirSceneAfterItsObjectsTemplatesFirst) {
  // Baselines, so the checks hold whatever the engine already has.
  const size_t assets0 = engine.assetCount(), templates0 = engine.templateCount();
  engine.LoadSceneNow(0);
  // These are shared and the scene's own asset; the two templates likewise are one of each kind.
  EXPECT_EQ(engine.assetCount(), assets0 + 2);
  EXPECT_EQ(engine.templateCount(), templates0 + 2);
  EXPECT_TRUE(sceneAsset->ownedByScene());
  EXPECT_FALSE(shared->ownedByScene());
  // A copy belongs to whoever makes it: made as an engine asset it stays.
  Ref<Data> copy = engine.CreateAsset<Data>(*sceneAsset);
  Ref<SceneObject> templatePart = sceneTemplate->transform().children()[0]->sceneObject();

  engine.LoadSceneNow(1);
  EXPECT_FALSE(sceneAsset);
  EXPECT_FALSE(sceneTemplate);
  EXPECT_FALSE(templatePart) << "the template's hierarchy goes with it";
  EXPECT_TRUE(shared);
  EXPECT_TRUE(engineTemplate);
  EXPECT_TRUE(copy);
  EXPECT_EQ(seen, (std::vector<std::string>{"holder gone, data alive"})) << "the scene's objects go before its assets";
  // The engine's assets are not in the list, and the template was gone before the scene's asset.
  EXPECT_EQ(watch->released, (std::vector<std::string>{"own 1 (template gone)"}));
  EXPECT_EQ(engine.assetCount(), assets0 + 2) << "shared and the copy";
  EXPECT_EQ(engine.templateCount(), templates0 + 1);
}

TEST_F(SceneAssets, ACopyKeptAcrossLoadsOutlivesItsTemplate) {
  engine.LoadSceneNow(0);
  SceneObject* copy = Instantiate(*sceneTemplate);
  // Otherwise the copy, an object of the scene, would go with the next load.
  KeepAcrossLoads(copy);
  Ref<SceneObject> tpl = sceneTemplate;
  engine.LoadSceneNow(1);
  ASSERT_FALSE(tpl);
  Holder* h = copy->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->part.get(), &copy->transform().children()[0]->sceneObject()) << "its reference points into the copy";
  EXPECT_FALSE(h->data) << "the scene's asset is gone; the reference says so instead of dangling";
  Step(2);
}

TEST_F(SceneAssets, RepeatedLoadsLeaveEveryCountFlat) {
  // A warm-up round: the things made once now exist, so the counts taken next can stay equal.
  engine.LoadSceneNow(0);
  engine.LoadSceneNow(1);
  const size_t objects = engine.objectCount(), assets = engine.assetCount(), templates = engine.templateCount();
  const size_t live = detail::LiveObjectCount();
  for (int i = 0; i < 50; ++i) {
    // Even rounds load Built and odd ones Empty: 25 builds here plus the one above give 26.
    Scenes::Load(i % 2);
    Step();
  }
  // The loop already ended on Empty, so this reloads it, again without a build.
  Scenes::Load(1);
  Step();
  EXPECT_EQ(builds, 26);
  EXPECT_EQ(engine.objectCount(), objects);
  EXPECT_EQ(engine.assetCount(), assets);
  EXPECT_EQ(engine.templateCount(), templates);
  EXPECT_EQ(detail::LiveObjectCount(), live);
  // One release per build, the last of them when Empty replaced Built in the loop's final round.
  EXPECT_EQ(watch->released.size(), 26u);
}

TEST_F(SceneAssets, BeforeTheFirstLoadTheyBelongToTheStartingScene) {
  Ref<Data> early = engine.CreateSceneAsset<Data>("early");
  Ref<SceneObject> earlyTemplate = engine.CreateSceneTemplate("early template");
  Ref<Data> kept = engine.CreateAsset<Data>("kept");
  // No scene was loaded before this, yet loading one still clears what was made as a scene's own.
  engine.LoadSceneNow(1);
  EXPECT_FALSE(early);
  EXPECT_FALSE(earlyTemplate);
  EXPECT_TRUE(kept);
}

}  // namespace
