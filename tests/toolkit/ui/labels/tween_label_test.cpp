// TweenLabel life cycles (enter, hold, exit, end), its setters and origin, and LabelPool's
// spawning and returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "korrin/ui/rect_transform.hpp"
#include "labels_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;
using labels_test::ExpectVec3;

class TweenLabelTest : public labels_test::LabelsTest {
 protected:
  // The label the pool spawned last (its newest child).
  static TweenLabel* Newest(LabelPool& labels) {
    // Spawned labels become the last child of the pool's object, so the last child is the newest.
    // At least one must be there, or the index would be -1.
    korrin::Transform& t = labels.transform();
    return t.GetChild(t.childCount() - 1)->sceneObject().GetComponent<TweenLabel>();
  }
};

TEST_F(TweenLabelTest, PooledLabelSlidesInFromItsOffsetAndGoesBackAfterItsWholeCycle) {
  LabelPool* labels = MakePool([](TweenLabel& l) {
    l.SetEnterOffset({0, -1, 0});
    l.SetExitAlpha(0);  // exit time 0.6
  });
  Step();
  EXPECT_FALSE(templateLabel->sceneObject().activeSelf()) << "the pool hides its template when first active";

  LabelPool::Show({0, 2, 0}, "+25");
  ASSERT_EQ(objectPool->spawnedCount(), 1);
  ASSERT_EQ(labels->transform().childCount(), 1) << "spawned under the pool's object";
  TweenLabel* label = Newest(*labels);
  EXPECT_TRUE(label->despawnOnComplete);
  EXPECT_EQ(label->text(), "+25");

  Step();
  ExpectVec3(label->transform().position(), {0, 1, 0}, 1e-5f, "enters from origin + offset");
  Step(static_cast<int>(0.3 / kFrame));
  ExpectVec3(label->transform().position(), {0, 2, 0}, 1e-4f, "at the origin after enterTime");
  EXPECT_NEAR(label->textMesh->alpha(), 1.0f, 1e-6f);

  // The time already stepped, one frame and 0.3 s, is added to what is left, so back covers the
  // whole cycle: 1.9 s, give or take 50 ms.
  const double back = kFrame + 0.3 + StepUntil([&] { return objectPool->spawnedCount() == 0; });
  EXPECT_NEAR(back, 0.3 + 1.0 + 0.6, 2.5 * kFrame) << "enterTime + showTime + exitTime";
  EXPECT_NEAR(label->textMesh->alpha(), 0.0f, 1e-6f) << "faded out by the exit";
  EXPECT_FALSE(label->sceneObject().activeSelf());
  EXPECT_EQ(objectPool->storedCount(), 1);
}

TEST_F(TweenLabelTest, ReturnedLabelIsReusedAndSeenAgainAfterFadingOut) {
  LabelPool* labels = MakePool([](TweenLabel& l) {
    l.SetShowTime(0.2f);
    // An exit fade is configured but no enter alpha, so no enter fade would lift the alpha from 0
    // again: the second showing has to restore it to 1.
    l.SetExitAlpha(0);
  });
  LabelPool::Show({1, 0, 0}, "a");
  TweenLabel* first = Newest(*labels);
  StepUntil([&] { return objectPool->spawnedCount() == 0; });
  ASSERT_EQ(objectPool->totalCount(), 1);
  ASSERT_NEAR(first->textMesh->alpha(), 0.0f, 1e-6f);

  LabelPool::Show({-1, 0, 0}, "b");
  TweenLabel* second = Newest(*labels);
  EXPECT_EQ(second, first) << "the same copy comes back";
  EXPECT_EQ(objectPool->totalCount(), 1);
  Step(5);
  EXPECT_EQ(second->text(), "b");
  EXPECT_NEAR(second->textMesh->alpha(), 1.0f, 1e-6f) << "a label that only fades out is visible again";
  ExpectVec3(second->transform().position(), {-1, 0, 0}, 1e-6f);
}

// Labels made outside a pool run one cycle each, for the four combinations of the two end
// switches. Destroying takes precedence, and despawning an object that no pool spawned leaves it
// as it is, so the last two cases end alike.
TEST_F(TweenLabelTest, EndsDestroyedReturnedOrLeftInItsExitState) {
  struct Case {
    const char* name;
    bool destroy, despawn;
  };
  for (const Case c : {Case{"destroy wins over despawn", true, true}, Case{"destroy", true, false},
                       Case{"despawn", false, true}, Case{"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    SceneObject* o = SceneObject::Create("Label");
    o->transform().SetPosition({0, 3, 0});
    MakeLabel(*o, [&](TweenLabel& l) {
      l.SetShowTime(0.1f);
      l.SetExitScale({0.5f, 0.5f, 0.5f});  // exit time 0.6
      l.SetExitOffset({0, 1, 0});
      l.SetDestroyOnComplete(c.destroy);
      l.SetDespawnOnComplete(c.despawn);
    });
    korrin::Ref<SceneObject> ref = o;
    // Not from any pool: a return leaves it where it is.
    if (!LabelPool::instance.get()) MakePool();
    // Enter 0.3, show 0.1 and exit 0.6 make 1.0 s, plus three frames for the start and the end.
    Step(static_cast<int>((0.3 + 0.1 + 0.6) / kFrame) + 3);
    if (c.destroy) {
      EXPECT_EQ(ref.get(), nullptr);
      continue;
    }
    ASSERT_NE(ref.get(), nullptr);
    EXPECT_TRUE(o->activeSelf()) << "left in the scene";
    ExpectVec3(o->transform().localScale(), {0.5f, 0.5f, 0.5f}, 1e-6f, "exit scale");
    ExpectVec3(o->transform().position(), {0, 4, 0}, 1e-5f, "origin + exit offset");
    korrin::Destroy(o);
    Step();
  }
}

// Tries each setter from three starting times. An exit setter turns 0 or -1 into 0.6 but keeps
// 0.2; an enter setter leaves even -1 as it is. The setters that cover both directions count as
// exit setters.
TEST_F(TweenLabelTest, ExitSettersGiveTheDefaultExitTimeOnlyWhenThereIsNone) {
  struct Case {
    const char* name;
    void (*set)(TweenLabel&);
    bool exitSetter;
  };
  const Case cases[] = {
      {"SetExitAlpha", [](TweenLabel& l) { l.SetExitAlpha(0); }, true},
      {"SetExitScale()", [](TweenLabel& l) { l.SetExitScale(); }, true},
      {"SetExitScale(v)", [](TweenLabel& l) { l.SetExitScale({2, 2, 2}); }, true},
      {"SetExitOffset", [](TweenLabel& l) { l.SetExitOffset({0, 1, 0}); }, true},
      {"SetEnterExitAlpha", [](TweenLabel& l) { l.SetEnterExitAlpha(0.5f); }, true},
      {"SetEnterExitScale", [](TweenLabel& l) { l.SetEnterExitScale({0, 0, 0}); }, true},
      {"SetEnterAlpha", [](TweenLabel& l) { l.SetEnterAlpha(0); }, false},
      {"SetEnterScale", [](TweenLabel& l) { l.SetEnterScale(); }, false},
      {"SetEnterOffset", [](TweenLabel& l) { l.SetEnterOffset({0, 1, 0}); }, false},
  };
  for (const Case& c : cases)
    for (float before : {0.0f, -1.0f, 0.2f}) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(before));
      TweenLabel* l = MakeLabel(*SceneObject::Create("Label"));
      l->SetExitTime(before);
      c.set(*l);
      EXPECT_FLOAT_EQ(l->exitTime, c.exitSetter && before <= 0 ? 0.6f : before);
    }
}

TEST_F(TweenLabelTest, SettersSwitchTheirPartOnAndTakeTheOrigin) {
  SceneObject* o = SceneObject::Create("Label");
  // Inactive, so the label has not taken its origin by itself and the snapshots made by the
  // setters can be seen.
  o->SetActive(false);
  o->transform().SetPosition({1, 2, 3});
  o->transform().SetLocalScale({2, 2, 2});
  TweenLabel* l = MakeLabel(*o);
  EXPECT_FALSE(l->originTransform) << "no snapshot before the label is active";

  // The order inside the setter matters: the snapshot is taken before the scale is applied. The
  // other way round the origin would be 0.5, and the enter would have nothing to grow towards.
  l->SetEnterScale({0.5f, 0.5f, 0.5f});
  EXPECT_TRUE(l->hasEnterScale);
  ExpectVec3(o->transform().localScale(), {0.5f, 0.5f, 0.5f}, 0, "shown at the enter scale at once");
  ASSERT_TRUE(l->originTransform) << "taken because there was none";
  ExpectVec3(l->originTransform->localScale, {2, 2, 2}, 0);

  // A new snapshot here would replace the true scale of 2 with the 0.5 now shown.
  l->SetEnterOffset({0, 1, 0});  // a snapshot exists: not taken again
  ExpectVec3(l->originTransform->localScale, {2, 2, 2}, 0);
  EXPECT_TRUE(l->hasEnterPos);

  // Snapshot first, then scale: the origin becomes the 0.5 shown until now, and 0.1 is where the
  // enter will start.
  l->SetScale({0.1f, 0.1f, 0.1f});
  EXPECT_TRUE(l->hasEnterScale);
  ExpectVec3(l->enterScale, {0.1f, 0.1f, 0.1f}, 0);
  ExpectVec3(l->originTransform->localScale, {0.5f, 0.5f, 0.5f}, 0, "SetScale forces a new snapshot");

  // Here the snapshot follows the move, so the label's origin is the new position and not the one
  // it left.
  l->SetPosition({4, 5, 6});
  ExpectVec3(o->transform().position(), {4, 5, 6}, 1e-6f);
  ExpectVec3(l->originTransform->position, {4, 5, 6}, 1e-6f, "SetPosition forces a new snapshot");

  l->SetEnterAlpha(0.25f);
  EXPECT_TRUE(l->hasEnterAlpha);
  EXPECT_FLOAT_EQ(l->enterAlpha, 0.25f);
}

TEST_F(TweenLabelTest, EnterTweensRunToTheOriginWithTheirEasingsAndAlpha) {
  SceneObject* o = SceneObject::Create("Label");
  o->transform().SetPosition({0, 1, 0});
  o->transform().SetLocalScale({2, 2, 2});
  TweenLabel* l = MakeLabel(*o, [](TweenLabel& t) {
    // Switched on directly rather than through SetEnterScale(), so the enter scale keeps its
    // default.
    t.hasEnterScale = true;  // from (0, 0, 0)
    t.enterScaleEase = korrin::TweenEase::OutBack;
    t.SetEnterAlpha(0.2f);
    t.SetEnterTime(0.4f);
  });
  // This frame starts the enter, so alpha and scale still have their starting values; the 20
  // frames below then cover the 0.4 s of enterTime.
  Step();
  EXPECT_NEAR(l->textMesh->alpha(), 0.2f, 1e-6f) << "starts at the enter alpha";
  ExpectVec3(o->transform().localScale(), {0, 0, 0}, 1e-6f, "starts at the enter scale");
  float peak = 0;
  for (int i = 0; i < 20; ++i) {
    Step();
    peak = std::max(peak, o->transform().localScale().x);
  }
  ExpectVec3(o->transform().localScale(), {2, 2, 2}, 1e-5f, "at the origin scale after enterTime");
  EXPECT_NEAR(l->textMesh->alpha(), 1.0f, 1e-6f);
  // Out-back with overshoot 3 passes its end by about 20 %; with the library's default of 1 by 10 %.
  EXPECT_GT(peak, 2.3f) << "the label's overshoot is used";
}

TEST_F(TweenLabelTest, EnabledInTheMiddleOfAFrameEntersTowardsWhereItStoodThen) {
  // Made and moved inside an update: the enter starts at that frame's end, before the label's start.
  SceneObject* spawner = SceneObject::Create("Spawner");
  TweenLabel* made = nullptr;
  auto* rec = spawner->AddComponent<korrin_test::Recorder>(&log, "spawner");
  rec->onUpdate = [&](korrin_test::Recorder&) {
    // onUpdate is called again in later frames; one label is enough.
    if (made) return;
    SceneObject* o = SceneObject::Create("Label");
    o->transform().SetPosition({3, 0, 0});
    // Added after the position is set, because the label takes the place it stands in when it is
    // enabled as its origin.
    made = MakeLabel(*o, [](TweenLabel& t) { t.SetEnterOffset({0, -2, 0}); });
  };
  Step();
  ASSERT_NE(made, nullptr);
  ExpectVec3(made->transform().position(), {3, -2, 0}, 1e-6f, "the enter began in the frame it was made");
  Step(static_cast<int>(0.3 / kFrame) + 1);
  ExpectVec3(made->transform().position(), {3, 0, 0}, 1e-5f, "and ends where the label stood");
}

TEST_F(TweenLabelTest, DisablingStopsTheCycleAndEnablingStartsItOver) {
  SceneObject* o = SceneObject::Create("Label");
  MakeLabel(*o, [](TweenLabel& t) {
    t.SetEnterOffset({0, -1, 0});
    t.SetDestroyOnComplete(true);
  });
  korrin::Ref<SceneObject> ref = o;
  // 30 frames are 0.6 s: past the enter of 0.3 s and within the hold.
  Step(30);
  o->SetActive(false);
  // Longer than the whole 1.3 s cycle, so a timer still running would have destroyed the object by
  // now.
  Step(static_cast<int>(3.0 / kFrame));
  ASSERT_NE(ref.get(), nullptr) << "a disabled label never ends";

  o->SetActive(true);
  Step();
  ExpectVec3(o->transform().position(), {0, -1, 0}, 1e-6f, "the enter plays again");
  const double end = kFrame + StepUntil([&] { return ref.get() == nullptr; });
  // No exit setter was called, so the exit time stays 0 and enter plus hold make 1.3 s. The 0.6 s
  // played before disabling do not shorten it.
  EXPECT_NEAR(end, 0.3 + 1.0 + 0.0, 2.5 * kFrame) << "a whole cycle from the new enabling";
}

TEST_F(TweenLabelTest, PoolCallsWithoutALivePoolDoNothingAndTheNewestPoolWins) {
  // No pool exists yet, so the static calls have to cope with an empty instance: there is no label
  // to hand out, and the loose object stays active.
  EXPECT_EQ(LabelPool::GetLabel(), nullptr);
  LabelPool::Show({0, 0, 0}, "x");
  SceneObject* loose = SceneObject::Create("loose");
  LabelPool::Despawn(*loose);
  EXPECT_TRUE(loose->activeSelf());

  LabelPool* first = MakePool();
  korrin::ObjectPool* firstObjects = objectPool;
  LabelPool* second = MakePool();
  korrin::Ref<LabelPool> firstRef = first;
  // Gives the destruction of the older component a frame to take effect. Its ObjectPool sits on
  // another object and lives on, so its count can still be read below.
  Step();
  EXPECT_EQ(firstRef.get(), nullptr) << "the older component is destroyed";
  EXPECT_EQ(LabelPool::instance.get(), second);
  TweenLabel* l = LabelPool::GetLabel();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(objectPool->spawnedCount(), 1);
  EXPECT_EQ(firstObjects->spawnedCount(), 0);
  EXPECT_TRUE(l->despawnOnComplete);
  EXPECT_EQ(l->transform().parent(), &second->transform());
  LabelPool::Despawn(l->sceneObject());
  // No Step in between: the return does not wait for the label's cycle to finish.
  EXPECT_EQ(objectPool->spawnedCount(), 0) << "returned at once";
}

TEST_F(TweenLabelTest, ScreenSpaceLabelsFromATemplateInTheSceneEnterWhereTheyAreSpawned) {
  // The template is a label on the interface, placed in the scene (so it was active and took its
  // own origin); the pool sits under the canvas and positions are screen pixels.
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  SceneObject* tmpl = korrin::CreateUiObject("Figure", &canvas->transform());
  tmpl->transform().SetPosition({100, 100, 0});
  auto* text = tmpl->AddComponent<korrin::RichLabel>();
  tmpl->AddComponentWith<TweenLabel>([&](TweenLabel& l) {
    l.textMesh = text;
    l.SetEnterOffset({0, -40, 0});
  });
  // Activates the template before the pool gets it, so it has already recorded its own origin at
  // (100, 100).
  Step();
  auto* objects = SceneObject::Create("Pool")->AddComponent<korrin::ObjectPool>();
  objects->SetTemplate(tmpl);
  SceneObject* holder = korrin::CreateUiObject("Labels", &canvas->transform());
  holder->AddComponentWith<LabelPool>([&](LabelPool& p) { p.pool = objects; });
  EXPECT_FALSE(tmpl->activeSelf());

  TweenLabel* got = LabelPool::GetLabel();
  ASSERT_NE(got, nullptr);
  const Vec3 spawnedAt = got->transform().position();
  // The copy comes from a template that already has an origin. If that were kept, the enter would
  // pull the label to (100, 100), so a spawned label must take a snapshot of its own.
  ExpectVec3(got->originTransform->position, spawnedAt, 1e-4f, "its own origin, not the template's");
  // 15 frames of enter, with two more for its start and for a truncated division.
  Step(static_cast<int>(0.3 / kFrame) + 2);
  ExpectVec3(got->transform().position(), spawnedAt, 1e-3f, "entered to where it was spawned");

  LabelPool::Show({540, 1200, 0}, "pixels");
  TweenLabel* shown = Newest(*holder->GetComponent<LabelPool>());
  Step();
  // The offset counts in screen pixels here: the enter starts at 1200 - 40 = 1160 and ends at
  // 1200.
  ExpectVec3(shown->transform().position(), {540, 1160, 0}, 1e-3f);
  Step(static_cast<int>(0.3 / kFrame));
  ExpectVec3(shown->transform().position(), {540, 1200, 0}, 1e-3f);
}

}  // namespace
