/*
 * Drives an engine by hand, frame by frame, and checks which component hooks run, on which objects
 * and in which order. Add puts a Recorder on an object, and its hook calls end up as strings like
 * "a.OnStart" in a log that the test compares as a whole or counts. On an active object, creation
 * and enabling show up at once, while starts and updates need a Step. Many tests clear the log
 * first, so the expected list covers only what follows.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/recorder.hpp"

using namespace korrin;
using korrin_test::CallLog;
using korrin_test::Recorder;
using Calls = std::vector<std::string>;

class Lifecycle : public korrin_test::EngineTest {
 protected:
  // Hands each recorder the same log, so the order between objects can be compared too; `who`
  // becomes the prefix that tells their entries apart.
  Recorder* Add(SceneObject* o, const std::string& who) { return o->AddComponent<Recorder>(&log, who); }
};

TEST_F(Lifecycle, OrderOnCreate) {
  SceneObject* o = SceneObject::Create("a");
  Add(o, "a");
  EXPECT_EQ(log.calls, (Calls{"a.OnCreate", "a.OnEnable"}));
  Step();  // one frame of exactly one fixed step
  EXPECT_EQ(log.calls, (Calls{"a.OnCreate", "a.OnEnable", "a.OnStart", "a.OnFixedUpdate", "a.OnUpdate"}));
}

TEST_F(Lifecycle, StartComesBeforeFirstUpdateWhenNoFixedStepRuns) {
  Add(SceneObject::Create("a"), "a");
  log.Clear();
  Step(1, 0.005);  // shorter than a fixed step
  EXPECT_EQ(log.calls, (Calls{"a.OnStart", "a.OnUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivation) {
  SceneObject* parent = SceneObject::Create("parent");
  // Switched off before the child and the recorders exist, so neither component is added under an
  // active hierarchy.
  parent->SetActive(false);
  SceneObject* child = SceneObject::CreateChild(parent->transform(), "child");
  Add(parent, "p");
  Add(child, "c");
  Step(3);
  EXPECT_TRUE(log.calls.empty());
  // The child's own flag stays true; it is inactive only through its parent.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  // Runs the held-back hooks within the call, create and enable for the parent's component before
  // the child's.
  parent->SetActive(true);
  EXPECT_EQ(log.calls, (Calls{"p.OnCreate", "p.OnEnable", "c.OnCreate", "c.OnEnable"}));
  log.Clear();
  Step();
  // Frames go phase by phase, not object by object: both starts, both fixed updates, then both
  // updates.
  EXPECT_EQ(log.calls, (Calls{"p.OnStart", "c.OnStart", "p.OnFixedUpdate", "c.OnFixedUpdate", "p.OnUpdate", "c.OnUpdate"}));

  log.Clear();
  parent->SetActive(false);
  EXPECT_EQ(log.calls, (Calls{"p.OnDisable", "c.OnDisable"}));
  log.Clear();
  parent->SetActive(true);  // no second OnCreate or OnStart
  Step();
  EXPECT_EQ(log.calls, (Calls{"p.OnEnable", "c.OnEnable", "p.OnFixedUpdate", "c.OnFixedUpdate", "p.OnUpdate", "c.OnUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  SceneObject* o = SceneObject::Create("a");
  Recorder* a = Add(o, "a");
  bool added = false;
  // The callback runs on each update, so without the flag the second frame would add another
  // component.
  a->onUpdate = [&](Recorder&) {
    if (!added) {
      added = true;
      Add(o, "late");
    }
  };
  Step();
  log.Clear();
  // Added during the first frame's update: created at once, started before the next fixed step.
  Step();
  // late.OnStart comes even before a.OnFixedUpdate: the pending start is run ahead of the fixed
  // step, not in the object's turn within it.
  EXPECT_EQ(log.calls, (Calls{"late.OnStart", "a.OnFixedUpdate", "late.OnFixedUpdate", "a.OnUpdate", "late.OnUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedDuringFixedStepStartsBeforeUpdate) {
  SceneObject* o = SceneObject::Create("a");
  Recorder* a = Add(o, "a");
  a->onFixedUpdate = [&](Recorder& r) {
    r.onFixedUpdate = nullptr;
    Add(o, "late");
  };
  Step();
  // The newcomer misses the fixed step it was added in, so there is no late.OnFixedUpdate, yet it
  // starts in time for the same frame's update.
  EXPECT_EQ(log.calls, (Calls{"a.OnCreate", "a.OnEnable", "a.OnStart", "a.OnFixedUpdate", "late.OnCreate",
                              "late.OnEnable", "late.OnStart", "a.OnUpdate", "late.OnUpdate"}));
}

TEST_F(Lifecycle, DuplicateRemovingItselfAtCreationNeverStarts) {
  SceneObject* first = SceneObject::Create("first");
  Add(first, "first");
  // A newcomer that destroys itself from OnCreate (the keep-the-first rule).
  struct SelfRemover : Recorder {
    using Recorder::Recorder;
    void OnCreate() override {
      Recorder::OnCreate();
      Destroy(this);
    }
  };
  SceneObject* third = SceneObject::Create("third");
  third->AddComponent<SelfRemover>(&log, "newcomer");
  Step(2);
  EXPECT_EQ(log.Count("newcomer.OnCreate"), 1);
  // Marked during OnCreate, the component is not enabled, though the object it sits on is active.
  EXPECT_EQ(log.Count("newcomer.OnEnable"), 0);
  EXPECT_EQ(log.Count("newcomer.OnStart"), 0);
  EXPECT_EQ(log.Count("newcomer.OnUpdate"), 0);
  EXPECT_EQ(log.Count("newcomer.OnDisable"), 0);  // never enabled
  // OnDestroy still pairs with the OnCreate that ran, even without an enable in between.
  EXPECT_EQ(log.Count("newcomer.OnDestroy"), 1);
  EXPECT_EQ(third->GetComponent<SelfRemover>(), nullptr);
  EXPECT_EQ(log.Count("first.OnUpdate"), 2);
}

TEST_F(Lifecycle, ObjectDestroyedDuringAHookGetsOnlyDisableAndDestroy) {
  SceneObject* killer = SceneObject::Create("killer");
  SceneObject* victim = SceneObject::Create("victim");
  Recorder* k = Add(killer, "k");
  Add(victim, "v");
  Ref<SceneObject> ref = victim;
  k->onUpdate = [&](Recorder& r) {
    r.onUpdate = nullptr;
    Destroy(victim);
    EXPECT_TRUE(ref) << "destruction waits for the end of the step";
    EXPECT_TRUE(victim->markedForDestroy());
  };
  log.Clear();
  Step();
  // v.OnUpdate is missing although v was started and had its fixed update in this frame: once
  // marked, the object gets no further update, only its closing hooks.
  EXPECT_EQ(log.calls, (Calls{"k.OnStart", "v.OnStart", "k.OnFixedUpdate", "v.OnFixedUpdate", "k.OnUpdate",
                              "v.OnDisable", "v.OnDestroy"}));
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DisableAndEnableDoNotRestart) {
  Recorder* a = Add(SceneObject::Create("a"), "a");
  Step();
  log.Clear();
  a->SetEnabled(false);
  Step(2);
  a->SetEnabled(true);
  Step();
  // The two frames spent disabled leave no entries, and enabling again brings no second OnStart.
  EXPECT_EQ(log.calls, (Calls{"a.OnDisable", "a.OnEnable", "a.OnFixedUpdate", "a.OnUpdate"}));
}

TEST_F(Lifecycle, DisabledBeforeStartStartsWhenEnabled) {
  Recorder* a = Add(SceneObject::Create("a"), "a");
  a->SetEnabled(false);
  Step(2);
  EXPECT_FALSE(a->started());
  a->SetEnabled(true);
  // Cleared after enabling, so OnEnable is not in the list below.
  log.Clear();
  Step();
  EXPECT_EQ(log.calls, (Calls{"a.OnStart", "a.OnFixedUpdate", "a.OnUpdate"}));
}

TEST_F(Lifecycle, DestroyingAParentRunsHooksOfTheWholeHierarchyOnce) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* child = SceneObject::CreateChild(parent->transform(), "child");
  Add(parent, "p");
  Add(child, "c");
  Ref<SceneObject> childRef = child;
  log.Clear();
  Destroy(parent);
  Destroy(child);  // already marked with its parent: no second round
  Step();
  // Here the hooks go object by object, parent first: its disable and destroy both run before the
  // child's begin.
  EXPECT_EQ(log.calls, (Calls{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyAfterDelayUsesGameTime) {
  SceneObject* o = SceneObject::Create("timed");
  Ref<SceneObject> ref = o;
  Destroy(o, 0.5);
  // Frames last 0.02 s, so 0.48 s is still short of the 0.5 s delay; two more frames bring the
  // clock to 0.52 s.
  RunFor(0.48);
  EXPECT_TRUE(ref);
  Step(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyNowIsImmediate) {
  SceneObject* o = SceneObject::Create("now");
  Recorder* r = Add(o, "n");
  Ref<Recorder> ref = r;
  // No step follows, so both closing hooks must have run inside this call.
  DestroyNow(r);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.calls, (Calls{"n.OnCreate", "n.OnEnable", "n.OnDisable", "n.OnDestroy"}));
  EXPECT_EQ(o->components().size(), 1u);  // the transform stays
}

TEST_F(Lifecycle, GuardLogsTheHookAndTheFrameGoesOn) {
  LogCapture capture;
  SceneObject* broken = SceneObject::Create("Broken Thing");
  Recorder* b = Add(broken, "b");
  Recorder* after = Add(SceneObject::Create("after"), "after");
  (void)after;
  b->onUpdate = [](Recorder&) {
    Ref<SceneObject> empty;
    empty->SetName("never");  // throws MissingReference
  };
  b->onFixedUpdate = [](Recorder&) { (void)std::vector<int>{}.at(3); };
  Step(2);
  // This object was created after the broken one, so its full count shows that a throw does not
  // cut the update pass short.
  EXPECT_EQ(log.Count("after.OnUpdate"), 2);
  // A throwing hook is not switched off: the component is called again in the next frame.
  EXPECT_EQ(log.Count("b.OnUpdate"), 2);
  // Each distinct error in full once; the second frame's repeats are counted (see ErrorFloods).
  EXPECT_EQ(capture.Count(LogLevel::Error, "OnUpdate on 'Broken Thing'"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "MissingReference"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "OnFixedUpdate on 'Broken Thing'"), 1);
}

TEST_F(Lifecycle, FindByTypeNameAndTag) {
  SceneObject* a = SceneObject::Create("alpha");
  SceneObject* b = SceneObject::Create("beta");
  b->SetTag("Enemy");
  Recorder* rb = Add(b, "b");
  SceneObject* hidden = SceneObject::Create("hidden");
  hidden->SetTag("Enemy");
  Add(hidden, "h");
  hidden->SetActive(false);
  EXPECT_EQ(SceneObject::Find("beta"), b);
  EXPECT_EQ(SceneObject::Find("hidden"), nullptr);
  // Two objects carry the tag; the inactive one is passed over.
  EXPECT_EQ(SceneObject::FindWithTag("Enemy"), b);
  EXPECT_EQ(FindFirstOfType<Recorder>(), rb);
  std::vector<Recorder*> all;
  FindAllOfType<Recorder>(all, true);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  Recorder* added = a->GetOrAddComponent<Recorder>(&log, "a");
  EXPECT_EQ(a->GetComponent<Recorder>(), added);
  EXPECT_EQ(a->GetOrAddComponent<Recorder>(&log, "again"), added);
  EXPECT_THROW(a->SetLayer(32), std::out_of_range);
  a->SetLayer(10);
  EXPECT_EQ(a->layer(), 10);
}

TEST_F(Lifecycle, ComponentsInParentAndChildren) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* mid = SceneObject::CreateChild(root->transform(), "mid");
  SceneObject* leaf = SceneObject::CreateChild(mid->transform(), "leaf");
  Recorder* top = Add(root, "top");
  Recorder* low = Add(leaf, "low");
  // The search starts at the object itself, so leaf finds its own recorder, while mid has none and
  // gets the one on root.
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), low);
  EXPECT_EQ(mid->GetComponentInParent<Recorder>(), top);
  EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), low);
  leaf->SetActive(false);
  // With leaf inactive, the default search skips it; passing true brings it back.
  EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), low);
  std::vector<Recorder*> found;
  root->GetComponentsInChildren(found, true);
  // root's own component counts too, and comes before that of its descendant.
  EXPECT_EQ(found, (std::vector<Recorder*>{top, low}));
}

namespace {
// The overrides are private, so outside code cannot call them through this type; the counts in the
// test show that the engine runs them all the same.
class PrivateHooks : public Component {
 public:
  int updates = 0, fixed = 0;

 private:
  void OnUpdate() override { ++updates; }
  void OnFixedUpdate() override { ++fixed; }
};
struct OnlyFixed : Component {
  int fixed = 0;
  void OnFixedUpdate() override { ++fixed; }
};
}  // namespace

TEST_F(Lifecycle, HooksAreFoundWhateverTheirAccess) {
  auto* p = SceneObject::Create("p")->AddComponent<PrivateHooks>();
  auto* f = SceneObject::Create("f")->AddComponent<OnlyFixed>();
  // Copied before the first step, so the copy goes through the same three frames and must reach
  // the same count from zero.
  SceneObject* copy = Instantiate(p->sceneObject());
  Step(3);
  EXPECT_EQ(p->updates, 3);
  EXPECT_EQ(p->fixed, 3);
  EXPECT_EQ(f->fixed, 3);
  EXPECT_EQ(copy->GetComponent<PrivateHooks>()->updates, 3);
}

namespace {
// Reads its scene-set field where game components do: in its creation hook.
struct SizedAtCreate : Component {
  int count = 0;
  // -1 means OnCreate has not run, which 0, the default of count, could not tell.
  int seenAtCreate = -1;
  void OnCreate() override { seenAtCreate = count; }
};
}  // namespace

TEST_F(Lifecycle, AddComponentWithSetsFieldsBeforeCreate) {
  SceneObject* o = SceneObject::Create("a");
  auto* late = o->AddComponent<SizedAtCreate>();
  late->count = 5;  // too late: OnCreate already ran
  EXPECT_EQ(late->seenAtCreate, 0);

  // The callback runs between attaching the component and its OnCreate, so the 5 set here is what
  // OnCreate reads.
  auto* early = o->AddComponentWith<SizedAtCreate>([](SizedAtCreate& c) {
    EXPECT_NE(c.sceneObject().GetComponent<SizedAtCreate>(), nullptr);  // attached while set up
    c.count = 5;
  });
  EXPECT_EQ(early->seenAtCreate, 5);
}

TEST_F(Lifecycle, AddComponentWithThatThrowsLeavesNothingBehind) {
  SceneObject* o = SceneObject::Create("a");
  // Not zero, as the object's transform is in the list as well; the check below therefore compares
  // with this size.
  size_t before = o->components().size();
  EXPECT_THROW(o->AddComponentWith<SizedAtCreate>([](SizedAtCreate&) { throw std::runtime_error("bad"); }),
               std::runtime_error);
  EXPECT_EQ(o->components().size(), before);
  Step(2);  // the engine never saw it
}

TEST_F(Lifecycle, RequireComponentThrowsMissingReferenceNamingObjectAndType) {
  SceneObject* o = SceneObject::Create("Player");
  try {
    o->RequireComponent<SizedAtCreate>();
    FAIL() << "no throw";
  } catch (const MissingReference& e) {
    EXPECT_NE(std::string(e.what()).find("'Player'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("SizedAtCreate"), std::string::npos) << e.what();
  }
  o->AddComponent<SizedAtCreate>();
  EXPECT_NO_THROW(o->RequireComponent<SizedAtCreate>());
}

TEST_F(Lifecycle, MissingLookupsStopTheHookNotTheFrame) {
  SceneObject* target = SceneObject::Create("Target");
  target->SetTag("Boss");
  // One failing lookup per case: `use` looks something up and goes on to use the result, and
  // `logged` is text the error must contain.
  struct Case {
    const char* lookup;
    std::function<void()> use;
    const char* logged;  // what the log line names
  };
  const std::vector<Case> cases = {
      {"RequireFind", [] { SceneObject::RequireFind("Nobody").SetActive(false); }, "'Nobody'"},
      {"RequireFindWithTag", [] { SceneObject::RequireFindWithTag("Ghost").SetActive(false); }, "'Ghost'"},
      {"RequireComponent", [target] { target->RequireComponent<SizedAtCreate>().count = 1; }, "SizedAtCreate"},
      {"RequireFirstOfType", [] { RequireFirstOfType<SizedAtCreate>().count = 1; },
       "SizedAtCreate in the loaded scenes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookup);
    LogCapture capture;
    log.Clear();
    SceneObject* caller = SceneObject::Create("Caller");
    Recorder* r = Add(caller, "caller");
    SceneObject* after = SceneObject::Create("after");
    Add(after, "after");
    int reachedEnd = 0;
    // The callback refers to this round's locals, so the caller has to be gone before the round
    // ends; the Destroy and Step below see to that.
    r->onUpdate = [&](Recorder&) {
      c.use();
      ++reachedEnd;
    };
    Step();
    EXPECT_EQ(reachedEnd, 0) << "the call stopped at the lookup";
    EXPECT_EQ(log.Count("after.OnUpdate"), 1) << "the frame went on";
    EXPECT_EQ(capture.Count(LogLevel::Error, "OnUpdate on 'Caller'"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, c.logged), 1);
    EXPECT_TRUE(target->activeSelf());
    Destroy(caller);
    Destroy(after);
    Step();
  }
  // Found: the same calls go through.
  EXPECT_EQ(&SceneObject::RequireFind("Target"), target);
  EXPECT_EQ(&SceneObject::RequireFindWithTag("Boss"), target);
  SizedAtCreate* added = target->AddComponent<SizedAtCreate>();  // first: argument order is unspecified
  EXPECT_EQ(&RequireFirstOfType<SizedAtCreate>(), added);
}
