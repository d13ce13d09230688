/*
 * Owns the scene objects, assets and systems of a running game and drives them one frame at a time
 * through Step. Hooks may create, disable or destroy things in the middle of a walk, so the
 * component lists are walked by index, a component that goes away leaves a null in its slot, and
 * Destroy only marks its target, which is freed later in the frame. Flags on each component keep
 * its hooks in order: OnCreate, OnEnable, OnStart, then updates. The free functions and static
 * facades at the end act on the current engine.
 */
#include "korrin/core/engine.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "detail_errors.hpp"
#include "detail_routines.hpp"
#include "korrin/core/detail/registry.hpp"
#include "korrin/core/input.hpp"

namespace korrin {
namespace {
// Top of a stack of engines linked through previous_. Each destructor puts its predecessor back,
// so engines have to go away in the reverse order of their creation.
Engine* gCurrent = nullptr;
bool gPlaying = false;
}  // namespace

namespace detail {
// With an engine running, repeats of the same failure are counted and not logged; without one
// every failure is logged. A null subject stands for work that belongs to no object, such as
// building a scene.
void LogHookFailure(const Object* subject, const char* hook, const char* what) {
  if (Engine* e = Engine::TryCurrent()) {
    // typeid on the dereferenced object gives its most derived type, so two component classes
    // failing in the same hook count as separate sites.
    const bool full = e->errorRepeats().Admit(subject ? &typeid(*subject) : nullptr, hook, what,
                                              subject ? subject->id() : ObjectId{}, e->clock().realTime,
                                              [&] { return subject ? subject->TypeName() : std::string(); });
    if (!full) return;
  }
  if (subject) {
    std::string_view name = subject->DisplayName();
    log::Error("%s.%s on '%.*s': %s", subject->TypeName().c_str(), hook, static_cast<int>(name.size()), name.data(),
               what);
  } else {
    log::Error("%s: %s", hook, what);
  }
}

void ThrowNoneOfType(const char* typeName) {
  throw MissingReference("no active " + Demangle(typeName) + " in the loaded scenes");
}

void LogSystemFailure(const EngineSystem& system, const char* hook, const char* what) {
  const std::type_info& type = typeid(system);
  if (Engine* e = Engine::TryCurrent()) {
    if (!e->errorRepeats().Admit(&type, hook, what, ObjectId{}, e->clock().realTime,
                                 [&] { return Demangle(type.name()); }))
      return;
  }
  log::Error("%s.%s: %s", Demangle(type.name()).c_str(), hook, what);
}
}  // namespace detail

// The first scene has index -1, which matches no entry of the scene list, so reloading it before
// any load only logs an error.
Engine::Engine()
    : input_(std::make_unique<Input>()),
      routines_(std::make_unique<detail::RoutineScheduler>(clock_)),
      errors_(std::make_unique<detail::ErrorRepeats>()),
      activeScene_(new Scene(-1, "", Scene::Kind::Regular)),
      persistentScene_(new Scene(-1, "SurvivesLoads", Scene::Kind::Persistent)),
      templates_(new Scene(-1, "Templates", Scene::Kind::Templates)) {
  activeScene_->serial_ = ++lastSceneSerial_;
  previous_ = gCurrent;
  gCurrent = this;
  Input::SetCurrent(input_.get());
  // Starting capacities, not limits.
  objects_.reserve(1024);
  updates_.reserve(1024);
  fixedUpdates_.reserve(256);
  startQueue_.reserve(256);
  destroyQueue_.reserve(256);
  delayedDestroys_.reserve(64);
  gPlaying = true;
}

// The order of teardown matters. Routines stop first so none resumes among half-freed objects, and
// scene objects go while the assets and systems they use still exist. gCurrent stays set until the
// end, so hooks and destructors can still reach the engine.
Engine::~Engine() {
  destroying_ = true;
  routines_->StopEverything();
  // Scene objects get their OnDisable / OnDestroy; templates are freed without hooks.
  for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    while (!scene->roots().empty()) DestroyObjectNow(*scene->roots().back());
  }
  // OnDisable and OnDestroy hooks may have queued more destruction.
  FlushDestroyQueue();
  while (!templates_->roots().empty()) {
    SceneObject* root = templates_->roots().back();
    // FreeHierarchy does not touch the root list, so the root is unlinked first; otherwise this
    // loop would meet a freed object.
    templates_->RemoveRoot(root);
    FreeHierarchy(*root);
  }
  objects_.clear();
  assets_.clear();
  // Systems outlive the objects, whose components may call into them while going away.
  MergePendingSystems();
  while (!systems_.empty()) systems_.pop_back();
  // Kept until now because tearing down a component calls StopAll on the scheduler.
  routines_.reset();
  errors_->FlushAll(clock_.realTime);
  gCurrent = previous_;
  Input::SetCurrent(previous_ ? &previous_->input() : nullptr);
  gPlaying = previous_ != nullptr;
}

// Throws when no engine runs; TryCurrent is for callers that can do without one.
Engine& Engine::Current() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}

Engine* Engine::TryCurrent() { return gCurrent; }

void Engine::MergePendingSystems() {
  for (auto& entry : pendingSystems_) {
    // Goes past entries of equal order, so systems with the same order keep the sequence in which
    // they were added: with 0 and 10 present, a new 0 lands between them.
    auto at = systems_.begin();
    while (at != systems_.end() && at->order <= entry.order) ++at;
    systems_.insert(at, std::move(entry));
  }
  pendingSystems_.clear();
}

size_t Engine::activeRoutineCount() const { return routines_->activeCount(); }

void Engine::SetInputBackend(InputBackend* backend) { input_->SetBackend(backend); }

// ---------------------------------------------------------------------------------------------
// Frame loop

void Engine::SetPaused(bool paused) {
  // Systems are told of real changes only, and paused_ already has its new value when they are.
  if (paused == paused_) return;
  paused_ = paused;
  ForEachSystem("PauseChanged", [&](EngineSystem& s) { s.PauseChanged(*this); });
}

// `dt` is real time in seconds; a negative or NaN value counts as zero. Rendering, destruction and
// scene loads go on while paused, but starts, updates and routines do not.
void Engine::Step(double dt) {
  // 1. window events (which may pause or resume), then the clock and input
  const double raw = dt > 0 ? dt : 0;
  clock_.realTime += raw;
  ++clock_.frameCount;
  ForEachSystem("BeginFrame", [&](EngineSystem& s) { s.BeginFrame(*this); });
  // Read once, after BeginFrame had its chance to pause or resume. A pause set later in the frame
  // takes effect in the next one, so the phases below stay consistent with the clock.
  const bool playing = !paused_;
  // Limits how far the game moves after a stall: with the default maximum of 1/3, a frame of 2 s
  // adds 2 to realTime but 0.333 to game time. The time scale applies after the cap.
  const double capped = std::min(raw, clock_.maximumDeltaTime);
  clock_.unscaledDeltaTime = playing ? capped : 0;
  clock_.deltaTime = playing ? capped * clock_.timeScale : 0;
  clock_.unscaledTime += clock_.unscaledDeltaTime;
  clock_.time += clock_.deltaTime;
  if (playing) {
    // Uses the uncapped time, so real-time waits do not stretch when a frame is slow.
    clock_.playingRealTime += raw;
    ++clock_.playingFrames;
  }
  input_->BeginFrame(static_cast<float>(clock_.unscaledDeltaTime));

  if (playing) {
    // 2. starts, then fixed steps
    RunStarts();
    RunFixedSteps();

    // 3. starts for components created since, updates, tweens, routines, constraints
    RunStarts();
    RunUpdates();
    ForEachSystem("Update", [&](EngineSystem& s) { s.Update(*this); });
    routines_->ResumeFrame();
    ForEachSystem("LateUpdate", [&](EngineSystem& s) { s.LateUpdate(*this); });
  }

  // 4. deferred destruction and scene loads
  FlushDestroyQueue();
  // Runs after the flush, so objects already queued for destruction go before the load starts.
  if (pendingScene_ >= 0) PerformSceneLoad();

  // 5. rendering and end of frame
  ForEachSystem("Render", [&](EngineSystem& s) { s.Render(*this); });
  if (playing) routines_->ResumeEndOfFrame();
  errors_->Flush(clock_.realTime);
}

// For example 0.3 / 0.1 comes out just under 3, and the small addition brings it back to 3 frames.
// A remainder shorter than dt is not run, and a quit request ends the run early.
void Engine::RunFor(double seconds, double dt) {
  if (dt <= 0) throw std::invalid_argument("Engine::RunFor: dt must be > 0");
  // Count frames up front so rounding in the sum never adds or drops one.
  auto frames = static_cast<int64_t>(seconds / dt + 1e-9);
  for (int64_t i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

void Engine::RunFrames(int frames, double dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

#ifdef __EMSCRIPTEN__
// The page owns the loop: the browser calls a frame at each display refresh (and none while the
// tab is hidden), and this call never returns; the caller's stack frame stays in place.
void Engine::RunRealClock(double maxSeconds) {
  struct Loop {
    Engine* engine;
    double last, start, maxSeconds;
  };
  // Static so that the callback's pointer stays valid between browser frames; a second call would
  // overwrite it.
  static Loop loop;
  loop = {this, emscripten_get_now(), emscripten_get_now(), maxSeconds};
  emscripten_set_main_loop_arg(
      [](void* arg) {
        Loop& l = *static_cast<Loop*>(arg);
        const double now = emscripten_get_now();
        // emscripten_get_now counts in milliseconds.
        const double dt = (now - l.last) / 1000.0;
        l.last = now;
        l.engine->Step(dt);
        // A negative maxSeconds means no limit. The test follows Step, so at least one frame runs.
        if (l.engine->quitRequested_ || (l.maxSeconds >= 0 && (now - l.start) / 1000.0 >= l.maxSeconds))
          emscripten_cancel_main_loop();
      },
      &loop, 0, 1);
}
#else
// Uses the steady clock, which never goes back when the system time is set. The first frame gets a
// delta close to zero.
void Engine::RunRealClock(double maxSeconds) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  const auto start = last;
  while (!quitRequested_) {
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    Step(dt);
    if (maxSeconds >= 0 && std::chrono::duration<double>(clock::now() - start).count() >= maxSeconds) break;
    // The deadline counts from the start of the frame, so the work done is part of it: at 60 fps a
    // frame that took 5 ms sleeps about 11.7 ms, and a late one does not sleep. Zero or less means
    // no limit.
    if (clock_.targetFrameRate > 0) {
      auto frameEnd = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / clock_.targetFrameRate));
      std::this_thread::sleep_until(frameEnd);
    }
  }
}
#endif

void Engine::RunStarts() {
  // Components queued by an OnStart in this pass wait for the next one. The index stays good even
  // when such a push moves the vector's storage.
  const size_t n = startQueue_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    if (c->started_ || c->destroying_) {
      c->startQueued_ = false;
      startQueue_[i] = nullptr;
      continue;
    }
    // The entry and its startQueued_ flag stay, so enabling the component again does not queue it
    // twice.
    if (!c->isActiveAndEnabled()) continue;  // waits until enabled again
    // Flags and slot are settled before the hook, so disabling and enabling from within OnStart
    // cannot queue a second start.
    c->started_ = true;
    c->startQueued_ = false;
    startQueue_[i] = nullptr;
    Guard(c, "OnStart", [c] { c->OnStart(); });
    // Routines held back for this component begin here, after OnStart, unless OnStart disabled it.
    if (c->isActiveAndEnabled()) routines_->ResumeStarting(*c);
  }
  // Nulls are removed only after the walk, as erasing earlier would shift the indices.
  startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), nullptr), startQueue_.end());
}

// Turns the variable frame time into whole steps of fixed length and carries the rest over: with a
// step of 0.02, a frame of 0.05 runs two steps and leaves 0.01. The cap on the frame delta also
// bounds this loop, to at most 17 such steps a frame at time scale 1.
void Engine::RunFixedSteps() {
  clock_.accumulator += clock_.deltaTime;
  // Read once, so a hook that changes the fixed delta affects the next frame, not the steps left
  // in this one.
  const double step = clock_.fixedDeltaTime;
  // The tolerance lets a step run when rounding left the sum a hair short. That can leave a tiny
  // negative rest, which is set to zero after the loop.
  while (clock_.accumulator >= step - 1e-9) {
    clock_.accumulator -= step;
    clock_.fixedTime += step;
    // While this is set, Time answers with the fixed delta and the fixed time.
    clock_.inFixedStep = true;
    const size_t n = fixedUpdates_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = fixedUpdates_[i];
      // The slot is null once its component is gone. enableCalled_ is false while the component is
      // disabled or its object inactive, and started_ holds updates back until OnStart has begun.
      if (c && c->started_ && c->enableCalled_ && !c->destroying_) Guard(c, "OnFixedUpdate", [c] { c->OnFixedUpdate(); });
    }
    ForEachSystem("FixedStep", [&](EngineSystem& s) { s.FixedStep(*this); });
    routines_->ResumeFixedStep();
    clock_.inFixedStep = false;
  }
  if (clock_.accumulator < 0) clock_.accumulator = 0;
}

void Engine::RunUpdates() {
  // Components attached during the walk fall outside `n` and have not started yet; they get their
  // first update after a later RunStarts.
  const size_t n = updates_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updates_[i];
    if (c && c->started_ && c->enableCalled_ && !c->destroying_) Guard(c, "OnUpdate", [c] { c->OnUpdate(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Objects and components

void Engine::Register(SceneObject* o, Scene* scene, Transform* parent) {
  // Links the object into exactly one list, its parent's children or the scene's roots. With a
  // parent, `scene` has to be the parent's own, since it is stored without a check.
  o->scene_ = scene;
  if (parent) {
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
  } else {
    scene->roots_.push_back(o);
  }
}

SceneObject* Engine::NewObject(std::string name, std::unique_ptr<Transform> transform, Scene* scene, Transform* parent) {
  // A null transform asks for a plain one. It gets its cloner here, as CreateWith sets one only on
  // the transforms it builds itself.
  if (!transform) {
    transform = std::make_unique<Transform>();
    detail::SetCloner(*transform, &detail::CloneComponent<Transform>);
  }
  auto o = std::make_unique<SceneObject>(SceneObject::Key{}, std::move(name), std::move(transform));
  SceneObject* raw = o.get();
  // The slot the object is about to take; FreeHierarchy relies on it to remove the object without
  // a search.
  raw->storeIndex_ = static_cast<int32_t>(objects_.size());
  objects_.push_back(std::move(o));
  Register(raw, scene, parent);
  raw->transform_->MarkDirty();
  // A root is active unless it lives in the template store, and a child follows its parent. The
  // flag is set directly, so no hook runs from here.
  const bool parentActive = parent ? parent->sceneObject().activeInHierarchy_ : !scene->isTemplateStore();
  raw->activeInHierarchy_ = parentActive && raw->activeSelf_;
  return raw;
}

SceneObject* Engine::CreateObject(std::string name, std::unique_ptr<Transform> transform) {
  return NewObject(std::move(name), std::move(transform), activeScene_.get(), nullptr);
}

SceneObject* Engine::CreateChild(Transform& parent, std::string name, std::unique_ptr<Transform> transform) {
  return NewObject(std::move(name), std::move(transform), parent.sceneObject().scene_, &parent);
}

SceneObject* Engine::CreateTemplate(std::string name) {
  // Objects in the template store are never active in the hierarchy, so their components stay
  // without hooks until a copy is placed in a scene.
  return NewObject(std::move(name), nullptr, templates_.get(), nullptr);
}

SceneObject* Engine::CreateSceneTemplate(std::string name) {
  SceneObject* t = CreateTemplate(std::move(name));
  // Ties the template to this one load of the scene: loading the same index again gives a new
  // serial, and the old scene's templates are released.
  t->ownerScene_ = activeScene_->serial_;
  return t;
}

size_t Engine::templateCount() const { return templates_->roots().size(); }

// Each component remembers its slot, so it can be taken out without a search.
void Engine::AddToTickLists(Component& c) {
  if (c.hooks_ & detail::kHookUpdate) {
    c.updateIndex_ = static_cast<int32_t>(updates_.size());
    updates_.push_back(&c);
  }
  if (c.hooks_ & detail::kHookFixedUpdate) {
    c.fixedIndex_ = static_cast<int32_t>(fixedUpdates_.size());
    fixedUpdates_.push_back(&c);
  }
}

void Engine::RemoveFromTickLists(Component& c) {
  if (c.updateIndex_ >= 0) {
    // Leaves a hole in place of erasing, because the list may be in the middle of a walk.
    // tickHoles_ tells CompactTickLists when cleaning up pays off.
    updates_[static_cast<size_t>(c.updateIndex_)] = nullptr;
    c.updateIndex_ = -1;
    ++tickHoles_;
  }
  if (c.fixedIndex_ >= 0) {
    fixedUpdates_[static_cast<size_t>(c.fixedIndex_)] = nullptr;
    c.fixedIndex_ = -1;
    ++tickHoles_;
  }
}

void Engine::OnComponentAttached(Component& c) {
  AddToTickLists(c);
  SceneObject& o = *c.owner_;
  // A component added to an object already on its way out gets no OnCreate or OnEnable and is
  // freed with it.
  if (o.destroying_) {
    c.destroying_ = true;
    return;
  }
  if (o.activeInHierarchy_) ActivateComponent(c);
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

void Engine::ActivateComponent(Component& c) {
  if (c.destroying_) return;
  // OnCreate runs once, when the object first becomes active, even if the component itself is
  // disabled.
  if (!c.created_) {
    c.created_ = true;
    Guard(&c, "OnCreate", [&c] { c.OnCreate(); });
  }
  // Checked again because OnCreate may have destroyed the component or switched its object off.
  if (c.destroying_ || !c.owner_->activeInHierarchy_) return;
  if (c.enabled_ && !c.enableCalled_) {
    // Set before the hook, so a component that disables itself in OnEnable still gets its
    // OnDisable.
    c.enableCalled_ = true;
    QueueStart(c);
    Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
  }
}

void Engine::DeactivateComponent(Component& c) {
  // Pairs each OnDisable with an earlier OnEnable; a component that was never enabled gets
  // neither.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  routines_->StopAll(c);
  Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
  c.enabled_ = enabled;
  // While the object is inactive or OnCreate has not run, only the wish is recorded;
  // ActivateComponent reads enabled_ later.
  if (!c.owner_->activeInHierarchy_ || !c.created_) {
    if (!enabled) routines_->StopAll(c);
    return;
  }
  if (enabled)
    ActivateComponent(c);
  else
    DeactivateComponent(c);
}

void Engine::SetObjectActive(SceneObject& o, bool active) {
  if (o.activeSelf_ == active) return;
  o.activeSelf_ = active;
  Transform* parent = o.transform_->parent_;
  RefreshActive(o, parent ? parent->sceneObject().activeInHierarchy_ : !o.isTemplate());
}

// Works out the effective state from the parent's and the object's own, then passes it down. An
// object whose state does not change ends the descent: a child switched off itself stays off, with
// its subtree, when the parent comes on.
void Engine::RefreshActive(SceneObject& o, bool parentActive) {
  const bool now = parentActive && o.activeSelf_ && !o.isTemplate() && !o.destroying_;
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  // Hooks may add components or children: walk by index and re-check the state each time.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    if (o.activeInHierarchy_ != now) return;  // a hook flipped it back; that call finished the job
    Component& c = *o.components_[i];
    if (now)
      ActivateComponent(c);
    else
      DeactivateComponent(c);
  }
  // Passes the current flag and not `now`: if the last component's hook flipped it, the nested
  // call has already handled the children and these calls find nothing to change.
  for (size_t i = 0; i < o.transform_->children_.size(); ++i)
    RefreshActive(o.transform_->children_[i]->sceneObject(), o.activeInHierarchy_);
}

void Engine::Destroy(Object* object, double delaySeconds) {
  if (!object) return;
  // Only the id and the due game time are kept. Until then the object is unmarked and runs
  // normally, and it may go away earlier by other means. The delay does not advance while the game
  // is paused or the time scale is 0.
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({object->id(), clock_.time + delaySeconds});
    return;
  }
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    if (o->destroying_) return;
    // Marks the whole subtree at once, which ends its updates and keeps pending starts from
    // running. Only the top object is queued, as its descendants are freed with it.
    MarkForDestroy(*o);
    destroyQueue_.push_back(o->id());
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    // A transform is a Component too, so it has to be singled out before the general case.
    if (dynamic_cast<Transform*>(c)) {
      log::Error("Destroy: the transform of '%s' cannot be destroyed; destroy the object instead",
                 c->sceneObject().name().c_str());
      return;
    }
    if (c->destroying_) return;
    c->destroying_ = true;
    destroyQueue_.push_back(c->id());
  } else {
    log::Error("Destroy: %s '%.*s' is an asset and lives as long as the engine (or the scene it was made for)",
               object->TypeName().c_str(),
               static_cast<int>(object->DisplayName().size()), object->DisplayName().data());
  }
}

void Engine::MarkForDestroy(SceneObject& o) {
  o.destroying_ = true;
  for (auto& c : o.components_) c->destroying_ = true;
  for (Transform* child : o.transform_->children_) MarkForDestroy(child->sceneObject());
}

void Engine::DestroyNow(Object* object) {
  if (!object) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    DestroyObjectNow(*o);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      log::Error("DestroyNow: the transform of '%s' cannot be destroyed", c->sceneObject().name().c_str());
      return;
    }
    DestroyComponentNow(*c);
  } else {
    Destroy(object);  // logs the refusal
  }
}

// Two passes, so each component of the object has had its OnDisable before the first OnDestroy
// runs. Parents go before their children.
void Engine::DestroyHierarchyHooks(SceneObject& o) {
  o.destroying_ = true;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    c.destroying_ = true;
    DeactivateComponent(c);
  }
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    // DeactivateComponent returns early for a component that was not enabled, so its routines are
    // stopped here.
    routines_->StopAll(c);
    if (c.created_) {
      c.created_ = false;  // OnDestroy once
      Guard(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
  }
  o.activeInHierarchy_ = false;
  for (size_t i = 0; i < o.transform_->children_.size(); ++i) DestroyHierarchyHooks(o.transform_->children_[i]->sceneObject());
}

void Engine::DestroyObjectNow(SceneObject& o) {
  // A hook may destroy this same object at once, which leaves `o` dangling. Only the id is used
  // after the hooks, to find out whether the object still exists.
  ObjectId id = o.id();
  DestroyHierarchyHooks(o);
  SceneObject* self = static_cast<SceneObject*>(detail::Resolve(id));
  if (!self) return;  // a hook already freed it
  Transform& t = *self->transform_;
  if (t.parent_) {
    auto& siblings = t.parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
    t.parent_ = nullptr;
  } else if (self->scene_) {
    self->scene_->RemoveRoot(self);
  }
  FreeHierarchy(*self);
}

// Frees an object and everything below it without running component hooks; systems are told
// instead. The caller has to unlink it from its parent or the scene's roots first, as the loop
// below does for each child. `o` is gone on return.
void Engine::FreeHierarchy(SceneObject& o) {
  while (!o.transform_->children_.empty()) {
    Transform* child = o.transform_->children_.back();
    o.transform_->children_.pop_back();
    child->parent_ = nullptr;
    FreeHierarchy(child->sceneObject());
  }
  for (auto& c : o.components_) {
    ForEachSystem("ComponentDestroyed", [&](EngineSystem& s) { s.ComponentDestroyed(*c); });
    RemoveFromTickLists(*c);
    // Otherwise RunStarts would reach a freed component through the queue.
    if (c->startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), c.get(), static_cast<Component*>(nullptr));
  }
  ForEachSystem("ObjectDestroyed", [&](EngineSystem& s) { s.ObjectDestroyed(o); });
  // Components go before the object, in reverse order of attachment, the transform last.
  while (o.components_.size() > 1) o.components_.pop_back();
  o.components_.clear();
  o.transform_ = nullptr;
  const auto index = static_cast<size_t>(o.storeIndex_);
  // The last object moves into the freed slot, which keeps the store dense: freeing slot 2 of 5
  // brings the object from slot 4 there and updates its index. The move assignment is what deletes
  // `o`; when `o` is itself the last, pop_back does.
  if (index != objects_.size() - 1) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->storeIndex_ = static_cast<int32_t>(index);
  }
  objects_.pop_back();
}

void Engine::DestroyComponentNow(Component& c) {
  // Taken first, since the erase at the end deletes `c`.
  SceneObject& o = *c.owner_;
  c.destroying_ = true;
  DeactivateComponent(c);
  routines_->StopAll(c);
  if (c.created_) {
    c.created_ = false;
    Guard(&c, "OnDestroy", [&c] { c.OnDestroy(); });
  }
  ForEachSystem("ComponentDestroyed", [&](EngineSystem& s) { s.ComponentDestroyed(c); });
  RemoveFromTickLists(c);
  if (c.startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), &c, static_cast<Component*>(nullptr));
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

// First turns expired delays into ordinary destruction, then works through the queue, so an object
// whose delay has just run out goes in this same flush.
void Engine::FlushDestroyQueue() {
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (clock_.time >= delayedDestroys_[i].atTime - 1e-9) {
      Object* target = detail::Resolve(delayedDestroys_[i].id);
      // The last entry takes this place and `i` stays put, so the moved entry is examined next.
      delayedDestroys_[i] = delayedDestroys_.back();
      delayedDestroys_.pop_back();
      Destroy(target);
    } else {
      ++i;
    }
  }
  // Hooks may queue more destruction; keep going until the queue is empty.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    // An id may no longer resolve, for example when a queued child was freed along with its
    // parent.
    Object* target = detail::Resolve(destroyQueue_[i]);
    if (!target) continue;
    if (auto* o = dynamic_cast<SceneObject*>(target))
      DestroyObjectNow(*o);
    else if (auto* c = dynamic_cast<Component*>(target))
      DestroyComponentNow(*c);
  }
  destroyQueue_.clear();
  CompactTickLists();
}

void Engine::CompactTickLists() {
  // Waits until there are 64 holes or a quarter of all slots are empty: 10 holes in 100 slots are
  // left alone, 25 are cleaned up.
  if (tickHoles_ == 0 || (tickHoles_ < 64 && tickHoles_ * 4 < updates_.size() + fixedUpdates_.size())) return;
  // Closes the gaps without changing the order, so components keep their update sequence, and
  // rewrites each stored index to match.
  auto compact = [](std::vector<Component*>& list, int32_t Component::*index) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (Component* c = list[r]) {
        c->*index = static_cast<int32_t>(w);
        list[w++] = c;
      }
    }
    list.resize(w);
  };
  compact(updates_, &Component::updateIndex_);
  compact(fixedUpdates_, &Component::fixedIndex_);
  tickHoles_ = 0;
}

void Engine::KeepAcrossLoads(SceneObject* object) {
  if (!object || object->isTemplate()) return;
  // The whole tree moves, because a scene load destroys the active scene root by root and would
  // take the child along with its parent.
  SceneObject& root = object->transform_->root().sceneObject();
  if (root.survivesSceneLoads()) return;
  if (root.scene_) root.scene_->RemoveRoot(&root);
  // Each descendant holds its own scene pointer, and one left behind would dangle after the next
  // load replaces the active scene.
  struct SetScene {
    static void Apply(SceneObject& o, Scene* s) {
      o.scene_ = s;
      for (Transform* c : o.transform().children()) Apply(c->sceneObject(), s);
    }
  };
  SetScene::Apply(root, persistentScene_.get());
  persistentScene_->roots_.push_back(&root);
}

// ---------------------------------------------------------------------------------------------
// Copies

namespace {
// Hands out the ids of all copies before any copy is made, so a reference to a part that is copied
// later can already be translated.
void ReserveIds(const SceneObject& o, detail::RemapTable& table) {
  table.Add(o.id(), detail::ReserveId());
  for (const auto& c : o.components()) table.Add(c->id(), detail::ReserveId());
  for (const Transform* child : o.transform().children()) ReserveIds(child->sceneObject(), table);
}
}  // namespace

SceneObject* Engine::CopyHierarchy(const SceneObject& original, Scene* scene, Transform* parent) {
  auto copy = std::make_unique<SceneObject>(SceneObject::Key{}, original);
  SceneObject* o = copy.get();
  o->storeIndex_ = static_cast<int32_t>(objects_.size());
  objects_.push_back(std::move(copy));
  for (const auto& c : original.components()) {
    // Null when the component has no cloner or its type cannot be copied.
    std::unique_ptr<Component> clone = c->cloner_ ? c->cloner_(*c) : nullptr;
    if (!clone) {
      if (dynamic_cast<const Transform*>(c.get())) {
        clone = std::make_unique<Transform>(static_cast<const Transform&>(*c));
        detail::SetCloner(*clone, &detail::CloneComponent<Transform>);
      } else {
        log::Error("Instantiate: %s on '%s' cannot be copied (not copy-constructible); the copy goes without it",
                   c->TypeName().c_str(), original.name().c_str());
        continue;
      }
    }
    clone->owner_ = o;
    // The first component is the transform, so the first clone becomes the copy's transform.
    if (!o->transform_) o->transform_ = static_cast<Transform*>(clone.get());
    Component* raw = clone.get();
    o->components_.push_back(std::move(clone));
    // The clone is listed now but gets no updates yet: it has not started, and no hook runs until
    // RefreshActive.
    AddToTickLists(*raw);
  }
  o->scene_ = scene;
  if (parent) {
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
  }
  for (const Transform* child : original.transform().children()) CopyHierarchy(child->sceneObject(), scene, o->transform_);
  return o;
}

// Builds a complete but still inactive copy, and returns null when the parent belongs to a
// template. Both Instantiate overloads place the copy and then activate it.
SceneObject* Engine::CopyInto(const SceneObject& original, Transform* parent) {
  if (parent && parent->sceneObject().isTemplate()) {
    log::Error("Instantiate: cannot place a copy under the template '%s'", parent->sceneObject().name().c_str());
    return nullptr;
  }
  detail::RemapTable table;
  ReserveIds(original, table);
  Scene* scene = parent ? parent->sceneObject().scene_ : activeScene_.get();
  SceneObject* copy;
  {
    detail::RemapScope scope(table);
    // The root is linked to its parent only after the whole tree is copied. If the parent is the
    // original itself, a copy linked earlier would be among the children being walked and would be
    // copied in turn.
    copy = CopyHierarchy(original, scene, nullptr);
  }
  for (auto& [from, to] : table.map) detail::ReleaseReservedId(to);  // ids no copy took
  if (parent) {
    copy->transform_->parent_ = parent;
    parent->children_.push_back(copy->transform_);
  } else {
    scene->roots_.push_back(copy);
  }
  copy->transform_->MarkDirty();
  return copy;
}

// A copy without a parent of a child original stands where the original stands in the world;
// under a parent it keeps the original's local values unless asked to keep its world pose.
SceneObject* Engine::Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  const Transform& from = original.transform();
  const Vec3 wp = from.position();
  const Quat wr = from.rotation();
  const Vec3 ws = from.lossyScale();
  SceneObject* copy = CopyInto(original, parent);
  if (!copy) return nullptr;
  if (parent ? worldPositionStays : from.parent() != nullptr) copy->transform_->PlaceInWorld(wp, wr, ws);
  // Last on purpose: the hooks of the copy start here, with its whole tree built and placed.
  RefreshActive(*copy, parent ? parent->sceneObject().activeInHierarchy_ : true);
  return copy;
}

// Placed before the copy's hooks run, so OnCreate sees its final pose. A parentless copy of a child
// takes the original's world scale, as the other overload does.
SceneObject* Engine::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                 Transform* parent) {
  const Vec3 ws = original.transform().lossyScale();
  SceneObject* copy = CopyInto(original, parent);
  if (!copy) return nullptr;
  // Set before the pose; under a parent the original's local scale is kept.
  if (!parent && original.transform().parent()) copy->transform_->SetLocalScale(ws);
  copy->transform_->SetPositionAndRotation(position, rotation);
  RefreshActive(*copy, parent ? parent->sceneObject().activeInHierarchy_ : true);
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::SetSceneList(std::vector<SceneEntry> list) { sceneList_ = std::move(list); }

// Only records the request; Step carries it out at the end of the frame. A later request replaces
// an earlier one, and an index outside the list leaves a pending one in place.
void Engine::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
    log::Error("LoadScene: no scene with index %d (the list has %zu)", index, sceneList_.size());
    return;
  }
  pendingScene_ = index;
}

void Engine::LoadScene(std::string_view name) {
  for (size_t i = 0; i < sceneList_.size(); ++i) {
    if (sceneList_[i].name == name) {
      pendingScene_ = static_cast<int>(i);
      return;
    }
  }
  log::Error("LoadScene: no scene named '%.*s'", static_cast<int>(name.size()), name.data());
}

void Engine::LoadSceneNow(int index) {
  LoadScene(index);
  if (pendingScene_ >= 0) PerformSceneLoad();
}

void Engine::PerformSceneLoad() {
  const int index = pendingScene_;
  // Cleared first, so a load requested by a hook or by the build function below is kept for later.
  pendingScene_ = -1;
  while (!activeScene_->roots().empty()) DestroyObjectNow(*activeScene_->roots().back());
  FlushDestroyQueue();
  // Comes after the old objects are gone, since their components may use the templates and assets
  // released here.
  ReleaseSceneOwned(activeScene_->serial_);
  activeScene_.reset(new Scene(index, sceneList_[static_cast<size_t>(index)].name, Scene::Kind::Regular));
  activeScene_->serial_ = ++lastSceneSerial_;
  // Systems hear of the new scene while it is still empty, before its build function adds objects.
  ForEachSystem("SceneLoaded", [&](EngineSystem& s) { s.SceneLoaded(*activeScene_); });
  if (const auto& build = sceneList_[static_cast<size_t>(index)].build) {
    // There is no object to name in a failure, so the label carries the scene's name.
    Guard(nullptr, ("building scene '" + activeScene_->name() + "'").c_str(), [&] { build(*activeScene_); });
  }
}

// Templates before assets: a template's renderers and emitters may use the scene's materials.
void Engine::ReleaseSceneOwned(uint64_t sceneSerial) {
  std::vector<SceneObject*>& roots = templates_->roots_;
  for (size_t i = roots.size(); i-- > 0;) {
    // The walk goes backwards because entries are removed on the way. The size is tested again
    // since systems, told of each freed object, may remove more roots.
    if (i >= roots.size() || roots[i]->ownerScene_ != sceneSerial) continue;
    SceneObject* root = roots[i];
    templates_->RemoveRoot(root);
    FreeHierarchy(*root);
  }
  // By index: a system told of a release may make assets of its own.
  bool any = false;
  for (size_t i = 0; i < assets_.size(); ++i) {
    if (assets_[i]->ownerScene_ != sceneSerial) continue;
    any = true;
    Asset& a = *assets_[i];
    ForEachSystem("AssetReleased", [&](EngineSystem& s) { s.AssetReleased(a); });
  }
  // Systems are told about all released assets before any is deleted, so each asset is still whole
  // while they drop their references.
  if (any)
    assets_.erase(std::remove_if(assets_.begin(), assets_.end(),
                                 [&](const std::unique_ptr<Asset>& a) { return a->ownerScene_ == sceneSerial; }),
                  assets_.end());
}

// ---------------------------------------------------------------------------------------------
// Free functions and static facades

SceneObject* Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  // These forwards go through Current, so they throw std::logic_error when no engine runs.
  return Engine::Current().Instantiate(original, parent, worldPositionStays);
}
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return Engine::Current().Instantiate(original, position, rotation, parent);
}
void Destroy(Object* object, double delaySeconds) { Engine::Current().Destroy(object, delaySeconds); }
void DestroyNow(Object* object) { Engine::Current().DestroyNow(object); }
void KeepAcrossLoads(SceneObject* object) { Engine::Current().KeepAcrossLoads(object); }

void Scenes::SetList(std::vector<SceneEntry> list) { Engine::Current().SetSceneList(std::move(list)); }
int Scenes::count() { return static_cast<int>(Engine::Current().sceneList().size()); }
// The view points into the scene list and is good only until the list is replaced. An index out of
// range gives an empty view.
std::string_view Scenes::NameOf(int index) {
  const auto& list = Engine::Current().sceneList();
  return index >= 0 && index < static_cast<int>(list.size()) ? std::string_view(list[static_cast<size_t>(index)].name)
                                                             : std::string_view{};
}
int Scenes::IndexOf(std::string_view name) {
  const auto& list = Engine::Current().sceneList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}
void Scenes::Load(int index) { Engine::Current().LoadScene(index); }
void Scenes::Load(std::string_view name) { Engine::Current().LoadScene(name); }
void Scenes::ReloadActive() {
  Engine& e = Engine::Current();
  // Queues the current index like any other load, so the scene is torn down and built again at the
  // end of the frame.
  e.LoadScene(e.activeScene().index());
}
int Scenes::activeIndex() { return Engine::Current().activeScene().index(); }
const std::string& Scenes::activeName() { return Engine::Current().activeScene().name(); }
Scene& Scenes::active() { return Engine::Current().activeScene(); }

namespace {
const Clock& C() { return Engine::Current().clock(); }
Clock& M() { return Engine::Current().clock(); }
}  // namespace

float Time::deltaTime() { return static_cast<float>(C().inFixedStep ? C().fixedDeltaTime : C().deltaTime); }
// Within a fixed step this is the plain fixed delta, whatever the time scale.
float Time::unscaledDeltaTime() { return static_cast<float>(C().inFixedStep ? C().fixedDeltaTime : C().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
// Unlike time(), this does not switch to a fixed value inside a fixed step.
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
double Time::unscaledTimeAsDouble() { return C().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realTime); }
double Time::realtimeSinceStartupAsDouble() { return C().realTime; }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::fixedDeltaTime() { return static_cast<float>(C().fixedDeltaTime); }
float Time::fixedUnscaledDeltaTime() { return static_cast<float>(C().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float seconds) {
  // Written as a negation so that NaN is refused too. With a step of zero RunFixedSteps would
  // never finish.
  if (!(seconds > 0)) throw std::invalid_argument("Time::SetFixedDeltaTime: the step must be > 0");
  M().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return static_cast<float>(C().maximumDeltaTime); }
// Zero, negative and NaN values leave the present maximum in place.
void Time::SetMaximumDeltaTime(float seconds) { M().maximumDeltaTime = seconds > 0 ? seconds : M().maximumDeltaTime; }
float Time::timeScale() { return static_cast<float>(C().timeScale); }
// Negative and NaN scales become 0, which freezes game time and adds no fixed steps, while updates
// go on with a delta of 0.
void Time::SetTimeScale(float scale) { M().timeScale = scale > 0 ? scale : 0; }
int64_t Time::frameCount() { return C().frameCount; }
int Time::targetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { M().targetFrameRate = fps; }
bool Time::inFixedStep() { return C().inFixedStep; }

// One flag for the process, not for each engine: it is set when an engine is built and cleared
// when the last one goes.
bool Application::isPlaying() { return gPlaying; }
void Application::SetPlaying(bool playing) { gPlaying = playing; }

}  // namespace korrin
